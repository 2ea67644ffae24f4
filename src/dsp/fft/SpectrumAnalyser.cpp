/*
 * Turns a running signal into display levels on a logarithmic frequency axis. process writes
 * thinned-out samples into a ring per channel and, once per hop, copies the rings to work buffers.
 * The following blocks window and transform those copies, one channel at a time, and updateLevels
 * then reads the bins chosen by buildBandMap. The phase counter drives this sequence, and idle
 * means that no analysis is under way.
 */
#include "dsp/fft/SpectrumAnalyser.h"

#include <algorithm>
#include <cassert>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser(int fftSize, int lowest, int bandLimit, int hopDivisor, float topHz)
    : n(fftSize)
    , lowestBin(lowest)
    , highestHz(topHz)
    , maxBands(bandLimit)
    , ringMask(fftSize - 1)
    , hopMask(fftSize / hopDivisor - 1)
    , fft(std::make_unique<RealFft>(fftSize))
    , window(static_cast<size_t>(fftSize))
    , positions(static_cast<size_t>(bandLimit))
    , levels(static_cast<size_t>(bandLimit), noLevelDb)
    , bins(static_cast<size_t>(bandLimit))
{
    // The ring and hop masks wrap correctly only for powers of two, so fftSize / hopDivisor must
    // be one as well: 4096 with a divisor of 4 gives a hop of 1024 and a mask of 1023.
    assert(fftSize >= 64 && (fftSize & (fftSize - 1)) == 0 && lowest >= 1);
    for (auto& buffer : ring)
        buffer.assign(static_cast<size_t>(n), 0.0f);
    for (auto& buffer : work)
        buffer.assign(static_cast<size_t>(n), 0.0f);

    // A raised cosine centred on the buffer (3.1415 rather than π, so the ends stay a hair above zero).
    const int half = n / 2;
    // Writing each value to both sides makes the window symmetric about the gap between two
    // samples: for n = 64, i = 0 puts 1.0 at 31 and 32.
    for (int i = 0; i < half; ++i)
    {
        const auto v = static_cast<float>((std::cos(i * 3.1415 / half) + 1.0) * 0.5);
        window[static_cast<size_t>(half + i)] = v;
        window[static_cast<size_t>(half - 1 - i)] = v;
    }
    buildBandMap();
    reset();
}

void SpectrumAnalyser::prepare(int channelCount, float rate)
{
    channels = channelCount;
    // At 96000 Hz this ends at 2 and process keeps 16 of a block's 32 samples; at 192000 Hz it
    // ends at 4 and keeps 8.
    decimation = 1;
    // More than 4 would leave a block too few samples to keep the hop whole.
    while (rate > 48000.0f && decimation < 4)
    {
        decimation *= 2;
        rate *= 0.5f;
    }
    sampleRate = 44100.0f;
    buildBandMap();
}

void SpectrumAnalyser::reset()
{
    for (auto& buffer : ring)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    hopCounter = 0;
    // An analysis under way is dropped. The work buffers need no clearing, because the next hop
    // overwrites them completely.
    phase = idle;
    ready = false;
    std::fill(levels.begin(), levels.end(), noLevelDb);
}

// Low bins each get a band of their own while they lie at least two display points apart; above that, one band
// every two points reads the bin under it.
void SpectrumAnalyser::buildBandMap()
{
    const double binHz = sampleRate / static_cast<float>(n);
    const double lowestHz = lowestBin * binHz;
    const double span = std::log(highestHz / lowestHz);
    // Equal frequency ratios take equal distances: from 20 Hz to 20 kHz over 300 points, 200 Hz
    // belongs at point 100. Rounding could put it just below and truncate to 99, which the 0.001
    // Hz added by the callers prevents.
    const auto pointOf = [&](double hz) { return static_cast<int>(std::log(hz / lowestHz) * maxBands / span); };
    // The last bin whose real and imaginary elements, n - 2 and n - 1, still lie inside the
    // buffer.
    const int topBin = n / 2 - 1;

    bands = 0;
    int point = pointOf(0.001 + lowestHz);
    for (int i = 0; bands < maxBands; ++i)
    {
        positions[static_cast<size_t>(bands)] = point;
        bins[static_cast<size_t>(bands)] = std::min(lowestBin + i, topBin);
        ++bands;
        const int next = pointOf((lowestBin + i + 1) * binHz + 0.001);
        if (next - point <= 1)
            break;
        point = next;
    }
    for (int j = positions[static_cast<size_t>(bands - 1)] + 2; j < maxBands && bands < maxBands; j += 2)
    {
        positions[static_cast<size_t>(bands)] = j;
        const double hz = std::pow(highestHz / lowestHz, static_cast<double>(j) / maxBands) * lowestHz;
        bins[static_cast<size_t>(bands)] = std::min(static_cast<int>(hz / binHz), topBin);
        ++bands;
    }
}

void SpectrumAnalyser::process(const BlockBuffer* in)
{
    const int count = blockSize / decimation;
    for (int c = 0; c < channels; ++c)
    {
        float* target = ring[static_cast<size_t>(c)].data();
        for (int i = 0; i < count; ++i)
            target[(writeIndex + i) & ringMask] = in[c].data[i * decimation];
    }
    writeIndex = (writeIndex + count) & ringMask;
    // The count per block must divide the hop, or the counter would step over zero and the
    // analysis would start late or never.
    hopCounter = (hopCounter + count) & hopMask;

    if (hopCounter == 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto& source = ring[static_cast<size_t>(c)];
            auto& target = work[static_cast<size_t>(c)];
            // writeIndex now points at the oldest sample, so the two copies lay the ring out in
            // time order. With writeIndex at 96, elements from 96 on go first and 0 to 95 fill the
            // end.
            std::copy(source.begin() + writeIndex, source.end(), target.begin());
            std::copy(source.begin(), source.begin() + writeIndex, target.end() - writeIndex);
        }
        phase = 0;
        return;
    }
    if (phase >= idle)
        return;

    // The steps at 3, 7 and 11 keep the two transforms and the level update in separate blocks,
    // which spreads the load. The next hop must come more than 12 blocks after the last, or it
    // restarts phase before the levels are updated.
    const int blocksSinceHop = phase++;
    const auto transform = [&](int c)
    {
        auto& buffer = work[static_cast<size_t>(c)];
        for (int i = 0; i < n; ++i)
            buffer[static_cast<size_t>(i)] *= window[static_cast<size_t>(i)];
        platformForwardTransform(*fft, buffer.data());
    };
    if (blocksSinceHop == 3)
        transform(0);
    else if (blocksSinceHop == 7 && channels > 1)
        transform(1);
    else if (blocksSinceHop == 11)
    {
        updateLevels();
        phase = idle;
    }
}

void SpectrumAnalyser::updateLevels()
{
    // Squaring makes the negated imaginary part harmless. Bins start at 1 or above, so the DC and
    // Nyquist values in elements 0 and 1 are never taken for a bin.
    const auto power = [&](int c, int bin)
    {
        const auto& spectrum = work[static_cast<size_t>(c)];
        const float re = spectrum[static_cast<size_t>(2 * bin)];
        const float im = spectrum[static_cast<size_t>(2 * bin + 1)];
        return re * re + im * im;
    };
    for (int k = 0; k < bands; ++k)
    {
        const int bin = bins[static_cast<size_t>(k)];
        float p = power(0, bin);
        if (channels > 1)
            p += power(1, bin);
        // Silence floors at the no-data level instead of minus infinity.
        const float level = p > 0.0f ? std::max(10.0f * std::log10(p) - 16.0f, noLevelDb) : noLevelDb;
        auto& shown = levels[static_cast<size_t>(k)];
        // In fall mode a rise shows at once but a drop is limited to 1.4 dB per update: from -30
        // with a new level of -50, the display goes to -31.4.
        shown = fallMode ? std::max(level, shown - 1.4f) : level;
        shown = std::max(shown, noLevelDb);
    }
    ready = true;
}
