#include "models/vocal/VocalEnhancer.h"

namespace
{

struct EnhancerVoicing
{
    float model = 0.0f;
    float vocalMod = 0.0f;
    float compression = 0.0f;
};

constexpr EnhancerVoicing voicings[] = {
    {0, 0, 50}, {0, 1, 50}, {1, 0, 50}, {0, 1, 20}, {0, 1, 80},
};

} // namespace

VocalEnhancer::VocalEnhancer()
{
    setVoicing(0);
    enhancer.setParameter(QorSorvane::dry, false, 90.0f);
    enhancer.setParameter(QorSorvane::wet, false, 10.0f);
    enhancer.setParameter(QorSorvane::level, false, 0.0f);
}

void VocalEnhancer::setVoicing(int voicing)
{
    const EnhancerVoicing& v = voicings[voicing >= 1 && voicing <= 4 ? voicing : 0];
    enhancer.setParameter(QorSorvane::model, false, v.model);
    enhancer.setParameter(QorSorvane::vocalMod, false, v.vocalMod);
    enhancer.setParameter(QorSorvane::compression, false, v.compression);
}

void VocalEnhancer::setAmount(float position)
{
    enhancer.setParameter(QorSorvane::dry, false, (1.0f - 0.3f * position) * 100.0f);
    enhancer.setParameter(QorSorvane::wet, false, 100.0f * position);
}

void VocalEnhancer::process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    enhancer.process(outputs, inputs, 0);
    peaks.take(outputs, channels);
}
