#include "models/vocal/VocalDelay.h"

#include "dsp/block/BlockOps.h"

#include <array>
#include <cmath>

namespace
{

using Echo = BinsonEchorec;

// Each echo row with its value in voicings 0 to 6. The heads' rows follow their first one: play1Top + 1 is the
// second play head of the top drum.
struct VoicedRow
{
    int row = 0;
    std::array<float, 7> values{};
};

constexpr VoicedRow voicings[] = {
    {Echo::feedbackTop, {3, 4.5f, 5, 0, 4, 1, 2.5f}},
    {Echo::selectorTop, {1, 1, 0, 0, 1, 1, 2}},
    {Echo::play1Top, {0, 0, 0, 1, 1, 0, 0}},
    {Echo::play1Top + 1, {0, 0, 1, 0, 0, 1, 0}},
    {Echo::play1Top + 2, {0, 0, 0, 0, 1, 0, 0}},
    {Echo::play1Top + 3, {1, 1, 0, 0, 1, 0, 1}},
    {Echo::rec1Top, {0, 0, 0, 1, 0, 0, 0}},
    {Echo::rec1Top + 1, {0, 0, 1, 0, 0, 0, 0}},
    {Echo::rec1Top + 2, {0, 0, 0, 0, 1, 0, 0}},
    {Echo::rec1Top + 3, {1, 1, 0, 0, 0, 1, 1}},
    {Echo::timeMultiplier, {1, 1.15f, 1, 1.12f, 1, 1, 1.06f}},
    {Echo::feedbackBottom, {3, 4.5f, 5, 0, 3.8f, 1, 2.5f}},
    {Echo::selectorBottom, {1, 1, 0, 0, 1, 1, 2}},
    {Echo::play1Bottom, {0, 0, 0, 1, 0, 0, 0}},
    {Echo::play1Bottom + 1, {0, 0, 1, 0, 0, 0, 0}},
    {Echo::play1Bottom + 2, {0, 0, 0, 0, 0, 0, 0}},
    {Echo::play1Bottom + 3, {1, 1, 0, 0, 1, 1, 1}},
    {Echo::rec1Bottom, {0, 0, 0, 1, 0, 0, 0}},
    {Echo::rec1Bottom + 1, {0, 0, 1, 0, 0, 0, 0}},
    {Echo::rec1Bottom + 2, {0, 0, 0, 0, 0, 0, 0}},
    {Echo::rec1Bottom + 3, {1, 1, 0, 0, 1, 1, 1}},
    {Echo::tone, {0, 0, 0, 0, 10, 0, -2}},
    {Echo::stereoMode, {0, 1, 2, 0, 1, 1, 1}},
    {Echo::wow, {0, 1, 4, 7, 10, 1, 1}},
    {Echo::eqOn, {0, 1, 1, 0, 1, 0, 0}},
    {Echo::eq1Gain, {0, 0, 0, 0, 2, 0, 0}},
    {Echo::eq1Freq, {190, 210, 190, 200, 524, 190, 190}},
    // Q 50 lies above the row's range: the echo's setter brings it in.
    {Echo::eq1Q, {1, 50, 50, 50, 50, 1, 1}},
    {Echo::eq2Gain, {0, 0, 0, 0, -1.7f, 0, 0}},
    {Echo::eq2Freq, {2000, 2000, 7000, 2000, 750, 2000, 2000}},
    {Echo::eq2Q, {1, 1, 50, 1, 5.2f, 1, 1}},
    {Echo::bottomRow, {0, 1, 0, 1, 0, 1, 1}},
    {Echo::noise, {0, 0, 0, 0, 0, 0, 0}},
};

} // namespace

VocalDelay::VocalDelay()
{
    setVoicing(0);
    writeNeutralRows();
}

void VocalDelay::writeNeutralRows()
{
    // A new chain starts with single echoes and no feedback, until a voicing is chosen.
    auto set = [this](int row, float value) { echo.setParameter(row, false, value); };
    set(Echo::inLevel, 0.0f);
    set(Echo::mix, 4.0f);
    set(Echo::outLevel, 0.0f);
    set(Echo::delayTime, 0.33f);
    set(Echo::syncSpeed, 5.0f);
    set(Echo::syncOnOff, 0.0f);
    // Each drum row: feedback and selector 0, and only the fourth play and record heads.
    for (const auto& [feedback, play1, rec1] : {std::array<int, 3>{Echo::feedbackTop, Echo::play1Top, Echo::rec1Top},
                                                {Echo::feedbackBottom, Echo::play1Bottom, Echo::rec1Bottom}})
    {
        for (int row = feedback; row < play1; ++row)
            set(row, 0.0f);
        for (int head = 0; head < 4; ++head)
        {
            set(play1 + head, head == 3 ? 1.0f : 0.0f);
            set(rec1 + head, head == 3 ? 1.0f : 0.0f);
        }
    }
    set(Echo::timeMultiplier, 1.0f);
    for (int row = Echo::tone; row <= Echo::eq1Gain; ++row)
        set(row, 0.0f);
    set(Echo::eq1Freq, 300.0f);
    set(Echo::eq1Q, 1.0f);
    set(Echo::eq2Gain, 0.0f);
    set(Echo::eq2Freq, 2000.0f);
    set(Echo::eq2Q, 1.0f);
    set(Echo::bottomRow, 0.0f);
    set(Echo::noise, 0.0f);
}

void VocalDelay::setVoicing(int voicing)
{
    const auto column = static_cast<size_t>(voicing >= 1 && voicing <= 6 ? voicing : 0);
    for (const VoicedRow& v : voicings)
        echo.setParameter(v.row, false, v.values[column]);
}

void VocalDelay::setAmount(float position)
{
    echo.setParameterNormalised(Echo::mix, false, position);
    makeUp.setTargetDb(4.0f * position);
}

void VocalDelay::process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    echo.process(outputs, inputs, 0);
    const float gain = makeUp.step();
    for (int c = 0; c < channels; ++c)
        blockScaleInPlace(outputs[c].data, gain);
    peaks.take(outputs, channels);
}
