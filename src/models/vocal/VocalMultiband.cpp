/*
 * Runs the block through the de-box stage, the de-esser and the level, and takes the peaks last.
 * The voicing sets only the stages' timing, ratio and divisor, so amounts and frequencies survive
 * a change of voicing.
 */
#include "models/vocal/VocalMultiband.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"

#include <cmath>

namespace
{

struct MultibandVoicing
{
    float deBoxRatio = 3.4f;
    float deBoxAttack = 0.02f; // seconds
    float deBoxRelease = 0.5f;
    float bandDivisor = 0.4f;
    float deEsserAttack = 0.001f;
    float deEsserRelease = 0.1f;
};

constexpr MultibandVoicing voicings[] = {
    {3.4f, 0.02f, 0.5f, 0.4f, 0.001f, 0.1f},  {3.4f, 0.02f, 0.5f, 1.0f, 0.001f, 0.1f},
    {2.0f, 0.04f, 1.0f, 0.4f, 0.004f, 0.3f},  {3.4f, 0.08f, 0.5f, 0.4f, 0.015f, 0.1f},
    {5.0f, 0.015f, 0.5f, 0.4f, 0.001f, 0.1f}, {3.4f, 0.005f, 0.2f, 0.4f, 0.001f, 0.05f},
};

} // namespace

VocalMultiband::VocalMultiband()
{
    applyVoicing();
}

void VocalMultiband::prepare(int channels, float rate)
{
    deBox.prepare(channels, rate);
    deEsser.prepare(channels, rate);
}

void VocalMultiband::reset()
{
    deBox.reset();
    deEsser.reset();
}

void VocalMultiband::setVoicing(int newVoicing)
{
    voicing = newVoicing;
    applyVoicing();
}

void VocalMultiband::applyVoicing()
{
    // A voicing outside 1 to 5 uses row 0.
    const MultibandVoicing& v = voicings[voicing >= 1 && voicing <= 5 ? voicing : 0];
    deBox.setTiming(v.deBoxRatio, v.deBoxAttack, v.deBoxRelease, v.bandDivisor);
    deEsser.setFollowerTimes(v.deEsserAttack, v.deEsserRelease);
}

void VocalMultiband::setDeBoxAmountDb(float db)
{
    // A larger amount lowers the threshold by 1.5 dB per dB: 12 gives -18 dB.
    deBox.setThreshold(decibelsToGain(-1.5f * db));
}

void VocalMultiband::setDeEsserAmountDb(float db)
{
    // Depth is the gain beyond unity, so 0 dB gives 0 and 6 dB about 1.
    deEsser.setDepth(decibelsToGain(db) - 1.0f);
}

void VocalMultiband::process(BlockBuffer* io, BlockBuffer* work, int channels)
{
    // The first stage writes to work and the second back to io, so the result lands in io without
    // a copy.
    deBox.process(work, io);
    deEsser.process(io, work);
    const float gain = level.step();
    for (int c = 0; c < channels; ++c)
        blockScaleInPlace(io[c].data, gain);
    peaks.take(io, channels);
}
