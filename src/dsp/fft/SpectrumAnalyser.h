#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/fft/RealFft.h"

#include <array>
#include <memory>
#include <vector>

// Level per band on a logarithmic frequency axis, for a display. It keeps the last fftSize input samples of one or
// two channels (decimated above 48 kHz); every hop it windows and transforms them and turns the power of selected
// bins into dB. One analysis is spread over the blocks after a hop, at most one transform per block: channel 0 in
// the 4th block, channel 1 in the 8th, the levels in the 12th.
class SpectrumAnalyser
{
public:
    static constexpr float noLevelDb = -1000.0f;

    // fftSize is a power of two; the hop is fftSize / hopDivisor samples. Allocates.
    SpectrumAnalyser(int fftSize, int lowestBin, int maxBands, int hopDivisor, float highestHz);

    // Decimates by 2 or 4 above 48 kHz. The band map stays on a 44100 Hz axis whatever the rate.
    void prepare(int channels, float sampleRate);
    void reset();

    // One block of each channel.
    void process(const BlockBuffer* in);

    [[nodiscard]] int bandCount() const { return bands; }
    [[nodiscard]] int bandPosition(int band) const { return positions[static_cast<size_t>(band)]; }
    [[nodiscard]] int bandBin(int band) const { return bins[static_cast<size_t>(band)]; }
    [[nodiscard]] float bandLevelDb(int band) const { return levels[static_cast<size_t>(band)]; }

    // Set whenever the levels were updated; the owner clears it after reading them.
    [[nodiscard]] bool levelsReady() const { return ready; }
    void markLevelsRead() { ready = false; }

    // On (the default), a level falls by 1.4 dB per update instead of jumping down.
    void setFallMode(bool falling) { fallMode = falling; }

    [[nodiscard]] int decimationFactor() const { return decimation; }
    [[nodiscard]] float analysisRate() const { return sampleRate; }

private:
    static constexpr int idle = 1000;

    void buildBandMap();
    void updateLevels();

    int channels = 2;
    float sampleRate = 44100.0f;
    int n = 0;
    int lowestBin = 1;
    float highestHz = 20000.0f;
    int maxBands = 0;
    int bands = 0;
    int ringMask = 0;
    int writeIndex = 0;
    int hopMask = 0;
    int hopCounter = 0;
    std::unique_ptr<RealFft> fft;
    std::array<std::vector<float>, 2> ring;
    std::array<std::vector<float>, 2> work;
    std::vector<float> window;
    int decimation = 1;
    int phase = idle; // blocks since the last hop boundary
    std::vector<int> positions;
    std::vector<float> levels;
    std::vector<int> bins;
    bool ready = false;
    bool fallMode = true;
};
