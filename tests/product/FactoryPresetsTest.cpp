/*
 * Checks the factory presets through a real core: the shape of the bank and its database file,
 * that a loaded preset carries nothing over from the one before it, and that the presets leave the
 * level of pink noise nearly unchanged. The fixture gives each test a fresh data folder and core,
 * and takes the factory manager from the shared PluginResources once the core exists. For the
 * level test, pinkNoise builds the signal and passes it through highPass20Hz before scaling it.
 */
#include "ProductTestEnvironment.h"

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "product/Setup.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using qor::test::presetStateText;

constexpr double sampleRate = 44100;
constexpr int blockSize = 512;

class FactoryPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owned = environment.createCore();
        core = owned.get();
        ASSERT_NE(core, nullptr);
        factory = qx::PluginResources::getInstance()->getFactoryPresetManager();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use core and
        // factory without checking them again.
        ASSERT_TRUE(factory != nullptr && factory->isOpen());
    }

    [[nodiscard]] int presetCount() const { return factory->getNumPresets(0); }

    // ASSERT_TRUE returns from this helper only: a failed load marks the test as failed, but the
    // calling loop goes on.
    void load(int preset) { ASSERT_TRUE(core->loadPreset(*factory, 0, preset).wasOk()) << preset; }

    // Declared before owned, so it is destroyed after it: the core is gone before its data folder
    // is deleted.
    qor::test::ProductEnvironment environment;
    std::unique_ptr<Core> owned;
    Core* core = nullptr;
    qx::PresetManager* factory = nullptr;
};

// A fourth-order high-pass at 20 Hz (two Butterworth sections in series), so that the test noise covers the audio
// band as a measurement signal does, not the subsonic octaves that a pink filter on white noise also fills.
void highPass20Hz(std::vector<float>& signal)
{
    const double w = 2 * juce::MathConstants<double>::pi * 20 / sampleRate;
    // The divisor is 2Q with Q = 0.707, which puts each section 3 dB down at 20 Hz, and the two
    // passes together 6 dB down.
    const double alpha = std::sin(w) / (2 * std::sqrt(0.5));
    const double a0 = 1 + alpha;
    // The three b coefficients add up to zero, so a constant offset is removed completely.
    // Dividing by a0 here spares the loop a division.
    const double b0 = (1 + std::cos(w)) / 2 / a0, b1 = -(1 + std::cos(w)) / a0, b2 = b0;
    const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from silence and filters in place, so the second works on the output of
        // the first. The history stays in double because the poles lie very close to 1 at so low a
        // frequency.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& sample : signal)
        {
            const double x = sample;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            sample = static_cast<float>(y);
        }
    }
}

// Pink noise (-3 dB per octave) by Paul Kellet's filter on white noise, from 20 Hz up, scaled to the given RMS.
std::vector<float> pinkNoise(int length, double rmsLevel)
{
    const auto white = qor::test::noise(length, 1.0, 7);
    std::vector<float> pink(white.size());
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (size_t i = 0; i < white.size(); ++i)
    {
        const double w = white[i];
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        pink[i] = static_cast<float>(b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        // Set after the sum, so the next sample adds this one's white noise: b6 is a delay of one
        // sample.
        b6 = w * 0.115926;
    }
    highPass20Hz(pink);
    // Measured after the high-pass, so the level counts only what is left in the signal.
    const double scale = rmsLevel / qor::test::rms(pink);
    for (auto& sample : pink)
        sample = static_cast<float>(sample * scale);
    return pink;
}

TEST_F(FactoryPresetsTest, OneBankOfWholeUniquelyNamedPresets)
{
    ASSERT_EQ(factory->getNumBanks(), 1);
    EXPECT_EQ(factory->getBankName(0), "Presets");
    EXPECT_EQ(factory->getUserVersion(), 65538);
    EXPECT_GE(presetCount(), 18);

    std::set<juce::String> names;
    for (int p = 0; p < presetCount(); ++p)
    {
        // The second member is false when the name is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(factory->getPresetName(0, p)).second) << factory->getPresetName(0, p);
        juce::MemoryBlock content;
        ASSERT_TRUE(factory->getPresetContent(0, p, content));
        const auto xml = juce::AudioProcessor::getXmlFromBinary(content.getData(), static_cast<int>(content.getSize()));
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getChildByName("effect")->getChildByName("parameters")->getNumChildElements(), 43)
            << factory->getPresetName(0, p);
    }

    // Not in write-ahead mode: bytes 18 and 19 of the header are 1 for the rollback journal, 2 for WAL.
    juce::MemoryBlock header;
    ASSERT_TRUE(factory->getDatabaseFile().loadFileAsData(header));
    EXPECT_EQ(static_cast<int>(header[18]), 1);
    EXPECT_EQ(static_cast<int>(header[19]), 1);
}

TEST_F(FactoryPresetsTest, EveryPresetLoadsTheSameWhateverCameBefore)
{
    std::vector<juce::String> loaded;
    for (int p = 0; p < presetCount(); ++p)
    {
        // The reference states: preset 0 is loaded into a fresh core, each later one after its
        // predecessor.
        load(p);
        loaded.push_back(presetStateText(*core));
    }
    // Every ordered pair, a preset after itself included: 18 presets make 324 pairs.
    for (int before = 0; before < presetCount(); ++before)
        for (int p = 0; p < presetCount(); ++p)
        {
            load(before);
            load(p);
            EXPECT_EQ(presetStateText(*core), loaded[static_cast<size_t>(p)])
                << factory->getPresetName(0, p) << " after " << factory->getPresetName(0, before);
        }
}

TEST_F(FactoryPresetsTest, EachKeepsPinkNoiseAtMinus18WithinOneAndAHalfDecibels)
{
    core->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    core->prepareToPlay(sampleRate, blockSize);
    const int length = static_cast<int>(sampleRate) * 4;
    // -18 dB as an amplitude, about 0.126.
    const double inputRms = std::pow(10.0, -18.0 / 20.0);
    const auto left = pinkNoise(length, inputRms);
    auto right = pinkNoise(length + 977, inputRms); // a different stretch, so the channels are not identical
    right.erase(right.begin(), right.begin() + 977);

    for (int p = 0; p < presetCount(); ++p)
    {
        load(p);
        core->reset();
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        double inEnergy = 0, outEnergy = 0;
        // Whole blocks only: 176400 samples hold 344 blocks, and the last 272 samples are not
        // played.
        for (int start = 0; start + blockSize <= length; start += blockSize)
        {
            buffer.copyFrom(0, 0, left.data() + start, blockSize);
            buffer.copyFrom(1, 0, right.data() + start, blockSize);
            // Works in place and overwrites the input, so the input energy below is read from left
            // and right.
            core->processBlock(buffer, midi);
            // The first second lets the smoothing and the detectors settle.
            if (start < static_cast<int>(sampleRate))
                continue;
            // Measuring starts with the block at 44544, the first to begin after one second, which
            // leaves 257 of the 344 blocks.
            for (int i = 0; i < blockSize; ++i)
            {
                inEnergy += left[static_cast<size_t>(start + i)] * left[static_cast<size_t>(start + i)] +
                            right[static_cast<size_t>(start + i)] * right[static_cast<size_t>(start + i)];
                outEnergy +=
                    buffer.getSample(0, i) * buffer.getSample(0, i) + buffer.getSample(1, i) * buffer.getSample(1, i);
            }
        }
        // The factor is 10, not 20, because these are energies. The limit of 1.5 dB allows ratios
        // from about 0.71 to 1.41.
        const double changeDb = 10 * std::log10(outEnergy / inEnergy);
        EXPECT_LE(std::abs(changeDb), 1.5) << factory->getPresetName(0, p) << ": " << changeDb << " dB";
    }
}

} // namespace
