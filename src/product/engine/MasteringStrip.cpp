/*
 * Runs blocks of audio through a channel section (input trim, high-pass, oversampled drive, EQ,
 * high-band compressor) and then a master section (transformer, stereo image, output trim and
 * meters). applyParameter stores a value and either recomputes filter coefficients or sets the
 * target of a smoothed gain. Once per block the smoothed gains take a step, and a LaneSet carries
 * them through the stages for one channel or for two at once. The two lanes may be one stereo
 * strip or two separate strips, so state kept per strip, such as the drive activity, is advanced
 * per strip and not per lane.
 */
#include "product/engine/MasteringStrip.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/filters/Series.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Samples in one channel's block at the drive's raised rate.
constexpr int oversampledLength = MasteringStrip::driveFactor * blockSize;

// Corner positions 0..3 of the EQ bands, between the table's points; the last point repeats so that the top
// position reads no further.
float bandCornerHz(const float (&table)[5], float position)
{
    // For lowBandHz, position 1.5 gives i = 1 and f = 0.5, so half of 158 plus half of 250: 204
    // Hz. Position 3 gives f = 0 and reads the last real point.
    const int i = std::clamp(static_cast<int>(position), 0, 3);
    const float f = position - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

constexpr float lowBandHz[5] = {95, 158, 250, 410, 410};
constexpr float highBandHz[5] = {3300, 4800, 6300, 7800, 7800};

} // namespace

MasteringStrip::MasteringStrip() : TableEffect(rows)
{
    driveDb.setTargetLinear(0.0f);
    for (Oversampler& os : oversampler)
    {
        os.reset();
        os.factor = driveFactor;
    }
    for (PeakHoldMeter& meter : outputMeter)
        meter.init();

    compressor.init();
    // 10^(-2/n) multiplied by itself n times is 0.01. Here n is 44100 * 0.0005 = 22.05 samples for
    // the attack and 4410 for the release.
    compressor.attack = std::pow(10.0f, -2.0f / (44100.0f * 0.0005f));
    compressor.release = std::pow(10.0f, -2.0f / (44100.0f * 0.1f));
    compressor.slope = -3.8f;
    compressor.cornerHz = 110.0f;
    compressor.updateFilter();
    compressor.setLinearGain(0);
    compressor.outputFilterL.setIdentity();
    compressor.outputFilterR.setIdentity();
    compressor.threshold = decibelsToGain(-9.0f);

    // Prepare computes every filter from the members' initial values, so the strip has valid
    // coefficients before the first outside call to prepare. Reset then empties the filter
    // memories.
    MasteringStrip::prepare(2, -1, 44100.0f);
    MasteringStrip::reset();
}

// Clears signal history and the held read-outs but leaves parameter values, filter coefficients
// and the targets of the smoothed gains as they are, so no parameter has to be sent again.
void MasteringStrip::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        for (BiquadSection* s : {&highPassBiquad[c], &lowShelf[c], &highShelf[c], &lowBoost[c], &lowCut[c]})
            s->clear();
        for (OnePoleSection* s : {&highPassOnePole[c], &preEmphasis[c], &deEmphasis[c], &driveDcBlocker[c],
                                  &splitFilter[c], &transformerHighPass[c], &shineShelf[c], &topCut[c]})
            s->clear();
        oversampler[c].reset();
    }
    imageLowPass.clear();
    compressor.reset();
    heldGainReductionDb = 0.0f;
    driveActivity = 0.0f;
    heldDriveIndicator = 0.0f;
}

// The rates must be stored before the coefficients are computed, since a corner in Hz only has
// meaning against a rate. The update methods at the end rebuild whatever depends on both the rate
// and the current parameters.
void MasteringStrip::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (int c = 0; c < 2; ++c)
    {
        for (BiquadSection* s : {&highPassBiquad[c], &lowShelf[c], &highShelf[c], &lowBoost[c], &lowCut[c]})
            s->sampleRate = rate;
        for (OnePoleSection* s :
             {&highPassOnePole[c], &splitFilter[c], &transformerHighPass[c], &shineShelf[c], &topCut[c]})
            s->sampleRate = rate;
        // These three run between the upsampler and the downsampler. With the plain rate their
        // corners would land about driveFactor times too high.
        for (OnePoleSection* s : {&preEmphasis[c], &deEmphasis[c], &driveDcBlocker[c]})
            s->sampleRate = static_cast<float>(driveFactor) * rate;
    }
    imageLowPass.sampleRate = rate;
    compressor.prepare(channels, -1, rate);

    transformerClipper.setup(ClipCurve::quadraticKnee, 2.0f, -2.0f, 0.9f, -0.9f);
    // The same shelf with opposite gains: the lows go into the transformer's knee 12 dB louder and
    // come back down after it, so the knee bends them more than the rest.
    lowBoost[0].setLowShelf(12.0f, 80.0f, 0.55f, 0.55f);
    lowCut[0].setLowShelf(-12.0f, 80.0f, 0.55f, 0.55f);
    transformerHighPass[0].setHighPass(22.0f);
    // The second channel takes the first one's coefficients and keeps its own memory, so both
    // channels filter alike.
    lowBoost[1].copyCoefficientsFrom(lowBoost[0]);
    lowCut[1].copyCoefficientsFrom(lowCut[0]);
    transformerHighPass[1].copyCoefficientsFrom(transformerHighPass[0]);

    updateHighPass();
    updateDrive();
    updateEq();
    updateShuffle();
    updateHfSmoother();
    updateShine();
}

// Value is in the row's own unit, and normalised is the same setting as a position on the control.
// Filter settings take effect at once through an update method; gains and mixes only get a new
// target, which the block processing approaches step by step.
void MasteringStrip::applyParameter(int index, float value, float normalised)
{
    const bool on = value > 0.5f;
    switch (static_cast<Row>(index))
    {
    case inputTrim:
        inputGain.setTargetDb(value);
        break;
    case highPass:
        highPassPosition = static_cast<int>(value);
        updateHighPass();
        break;
    case fat:
        fatOn = on;
        updateHighPass();
        break;
    case driveOn:
        driveEnabled = on;
        // These filters do not run while the drive is off, and old memory would be heard when it
        // comes back. The oversampler is not cleared, because its dry path keeps running.
        if (!on)
            for (int c = 0; c < 2; ++c)
            {
                preEmphasis[c].clear();
                deEmphasis[c].clear();
                driveDcBlocker[c].clear();
            }
        break;
    case drive:
        driveDb.setTargetLinear(normalised * 14.0f); // Drive 1..11 is 0..14 dB
        break;
    case density:
        densityAmount = normalised;
        updateDrive();
        break;
    case driveMix:
        driveMixAmount.setTargetLinear(normalised);
        break;
    case eqOn:
        eqEnabled = on;
        // The shelves are skipped while the EQ is off, so they must start from silence when it
        // returns.
        if (!on)
            for (int c = 0; c < 2; ++c)
            {
                lowShelf[c].clear();
                highShelf[c].clear();
            }
        break;
    case lowFreq:
        lowPosition = value;
        updateEq();
        break;
    case lowGain:
        lowGainDb = value;
        updateEq();
        break;
    case highFreq:
        highPosition = value;
        updateEq();
        break;
    case highGain:
        highGainDb = value;
        updateEq();
        break;
    case hfSmootherOn:
        hfSmootherEnabled = on;
        break;
    case threshold:
        thresholdDb = value;
        updateHfSmoother();
        break;
    case crossover:
        crossoverHz = value;
        updateHfSmoother();
        break;
    case stereoOn:
        stereoImageEnabled = on;
        if (!on)
            imageLowPass.clear();
        break;
    case shuffle:
        shuffleHz = value;
        updateShuffle();
        break;
    case space:
        spaceDb = value;
        updateShuffle();
        break;
    case width:
        widthDb = value;
        break;
    case transformerOn:
        transformerEnabled = on;
        break;
    case outputTrim:
        outputGain.setTargetDb(value);
        break;
    case lfExtend:
        lfExtendOn = on;
        break;
    case shine:
        shineAmount = value / 100.0f;
        updateShine();
        break;
    case amount:
        // The amount is kept twice: the plain value sets the shine filters, which are recomputed
        // only when a parameter or the rate changes, and the smoothed one sets the drive gain
        // block by block.
        transformerAmount = value / 100.0f;
        smoothedAmount.setTargetLinear(value / 100.0f);
        updateShine();
        break;
    case transformerMix:
        transformerMixAmount.setTargetLinear(normalised);
        break;
    case rowCount:
        break;
    }
}

// Sets a biquad and a one-pole in series for positions 1 to 3, and a pass-through for any other
// position.
void MasteringStrip::updateHighPass()
{
    if (highPassPosition >= 1 && highPassPosition <= 3)
    {
        // Positions 1, 2 and 3 give 24, 34 and 44 Hz, with the one-pole at 21.6, 30.6 and 39.6 Hz.
        // Fat changes only the biquad's second argument, not a corner.
        const float cornerHz = 24.0f + 10.0f * static_cast<float>(highPassPosition - 1);
        highPassBiquad[0].setHighPass(cornerHz, fatOn ? 0.5263158f : 1.4285715f);
        highPassOnePole[0].setHighPass(cornerHz * 0.9f);
    }
    else
    {
        // runChannelSection skips the filters at position 0 only, so the identity keeps any other
        // position outside 1 to 3 neutral. Clearing stops old low end from sounding when a corner
        // is chosen again.
        highPassBiquad[0].setIdentity();
        highPassOnePole[0].setIdentity();
        for (int c = 0; c < 2; ++c)
        {
            highPassBiquad[c].clear();
            highPassOnePole[c].clear();
        }
    }
    highPassBiquad[1].copyCoefficientsFrom(highPassBiquad[0]);
    highPassOnePole[1].copyCoefficientsFrom(highPassOnePole[0]);
}

// Turns density into the clipper's shape and the emphasis around it. The drive gain is not
// involved; that is smoothed per block.
void MasteringStrip::updateDrive()
{
    const float d = densityAmount;
    // At density 0, k is 0.8 and lower is -0.56, which gives 0.7, -0.56, 0.56 and -0.448. At
    // density 1, k is 0.1 and lower is -0.7, which gives 0.7, -0.7, 0.07 and -0.07. So more
    // density makes the curve symmetric and pulls its last two points toward zero. The square root
    // makes most of that move happen early: k is already 0.45 at a density of 0.25.
    const float k = 0.8f - 0.7f * std::sqrt(d);
    const float lower = -0.7f * (0.8f + 0.2f * d);
    driveClipper.setup(ClipCurve::quadraticKnee, 0.7f, lower, 0.7f * k, k * lower);
    // The lift before the clipper goes from 0 to 0.5 dB and the cut after it from -0.5 to -1.1 dB,
    // so the pair does not cancel: it leaves -0.5 dB of treble at density 0 and -0.6 dB at 1.
    preEmphasis[0].setHighShelf(8000.0f, decibelsToGain(d / 10.0f * 5.0f));
    deEmphasis[0].setHighShelf(8000.0f, decibelsToGain(d / 10.0f * -6.0f - 0.5f));
    // The uneven clipping limits and the shaper's squared term both shift the mean of the signal;
    // this takes the shift out again.
    driveDcBlocker[0].setHighPass(18.0f);
    preEmphasis[1].copyCoefficientsFrom(preEmphasis[0]);
    deEmphasis[1].copyCoefficientsFrom(deEmphasis[0]);
    driveDcBlocker[1].copyCoefficientsFrom(driveDcBlocker[0]);
}

// Recomputes both shelves whenever a frequency or gain changes, since each corner depends on both.
// The absolute gain is used, so a boost and a cut of the same size share one corner. Low position
// 0 is 95 * 0.355 = 33.7 Hz at 0 dB and about 67 Hz at 6 dB.
void MasteringStrip::updateEq()
{
    // The corner moves away from the band edge as the gain grows.
    lowShelf[0].setLowShelf(
        lowGainDb, bandCornerHz(lowBandHz, lowPosition) * 0.355f * decibelsToGain(std::fabs(lowGainDb)), 0.5f, 0.5f);
    // Here the corner moves down instead: high position 0 is 3300 * 2.82 = 9306 Hz at 0 dB and
    // about 4664 Hz at 6 dB.
    highShelf[0].setHighShelf(
        highGainDb, bandCornerHz(highBandHz, highPosition) * 2.82f / decibelsToGain(std::fabs(highGainDb)), 0.5f, 0.5f);
    lowShelf[1].copyCoefficientsFrom(lowShelf[0]);
    highShelf[1].copyCoefficientsFrom(highShelf[0]);
}

// The corner drops by half of the space gain in dB: a shuffle of 600 Hz with 6 dB of space gives
// about 425 Hz. It must be recomputed when either value changes.
void MasteringStrip::updateShuffle()
{
    imageLowPass.setLowPass(shuffleHz / decibelsToGain(spaceDb * 0.5f));
}

// A threshold of 0 gives an offset of -14.5 dB: 14.5 dB up before the compressor and 14.5 dB down
// after it. The two cancel, so moving the threshold alone does not change the level of an
// uncompressed band.
void MasteringStrip::updateHfSmoother()
{
    splitFilter[0].setHighPass(crossoverHz * 0.4f);
    splitFilter[1].copyCoefficientsFrom(splitFilter[0]);
    // The compressor detects against a fixed threshold: the knob moves the level fed to it and the make-up after it
    // by the same amount.
    const float offsetDb = thresholdDb - 1.5f - 10.0f - 3.0f;
    compressor.inputGain.setTargetLinear(decibelsToGain(-offsetDb));
    compressor.makeupGain.setTargetLinear(decibelsToGain(offsetDb));
}

// Depends on shine, amount and the sample rate, so a change of any of them must come through here.
void MasteringStrip::updateShine()
{
    // At the cap of 2.8 the shelf reaches 7 dB and the top cut -3.5 dB; at 1 they are 2.5 dB and
    // -1.25 dB.
    const float c = std::min(2.8f, shineAmount * transformerAmount);
    shineShelf[0].setHighShelf(15100.0f, decibelsToGain(2.5f * c));

    // Top cut d·(s + wc) / (s + d·wc), its corner placed so that it sits at fc after the bilinear transform.
    const double d = decibelsToGain(-1.25f * c);
    const double fs = sampleRate;
    // Stays below half the sample rate, where the tangent below would run to infinity. At 44100 Hz
    // the 19000 Hz applies; at 32000 Hz the limit is 15840 Hz.
    const double fc = std::min(0.495 * fs, 19000.0);
    // The bilinear transform squeezes high frequencies, so the analogue corner is set higher to
    // land on fc. The result is in radians per second, close to 2 * fs * tan(pi * fc / fs).
    const double wc = std::tan(fc * std::numbers::pi / fs) * (fs / std::numbers::pi) * 6.283;
    const double h = 2.0 * fs;
    const double l = d * wc;
    const double m = 1.0 / (h + l);
    // Putting s = h(1 - z^-1) / (1 + z^-1) into the formula and dividing by h + l gives these
    // three. a1 carries the opposite sign of the denominator's term, so it is meant to be added in
    // the recursion. The gain is 1 at 0 Hz and d at half the sample rate. When c is 0, d is 1 and
    // the filter passes its input unchanged.
    topCut[0].b0 = static_cast<float>(m * (l + d * h));
    topCut[0].b1 = static_cast<float>(m * (l - d * h));
    topCut[0].a1 = static_cast<float>(m * (h - l));
    shineShelf[1].copyCoefficientsFrom(shineShelf[0]);
    topCut[1].copyCoefficientsFrom(topCut[0]);
}

// The drive's waveshaping between its emphasis filters, four samples at a time: the drive gain, the knee, the
// loudest clipped sample so far, a small even-order term, then the gain compensation of three quarters of the
// drive.
template <typename Knee>
auto driveShaper(Lanes preGain, Lanes postGain, const Knee& knee, Lanes& largest)
{
    // The knee and the running maximum are held by reference, so both must outlive the returned
    // shaper.
    return [preGain, postGain, &knee, &largest](Lanes x)
    {
        x = knee(x * preGain);
        // The square stands in for the absolute value, so largest holds squared levels: a peak of
        // 0.5 is recorded as 0.25.
        largest = x * x > largest ? x * x : largest;
        return (x - 0.02f * x * x) * postGain;
    };
}

// One channel of one strip, and the block that it works on.
struct MasteringStrip::Lane
{
    MasteringStrip* strip = nullptr;
    int channel = 0;
    BlockBuffer* block = nullptr;
    // Read by the first stage only; later stages work in place on block. The transformer pass
    // leaves both this and gains null, so its stages must not touch them.
    const BlockBuffer* input = nullptr;
    const ChannelGains* gains = nullptr;
};

// The channels that one pass runs at once: one channel (float samples) or two side by side (Lanes), either the two
// channels of one strip or the one channel each of two strips. Every stage is written once over it; each lane gives
// the samples it would give alone.
template <int N>
struct MasteringStrip::LaneSet
{
    static_assert(N == 1 || N == 2);
    using Value = std::conditional_t<N == 1, float, Lanes>;

    std::array<Lane, N> lane;

    void runChannelSection() const;
    void drive() const;
    void smoothHighBand() const;
    void colourWithTransformer(float drv) const;

    // Runs a stage over every lane at once when it is on in each; otherwise lane by lane, on or off.
    template <typename On, typename RunOn, typename RunOff>
    void together(On on, RunOn runOn, RunOff runOff) const
    {
        if (std::all_of(lane.begin(), lane.end(), on))
        {
            runOn(*this);
            return;
        }
        // Two channels of one strip share their switches, so this is reached only by lanes of two
        // strips, say with the EQ on in one and off in the other. The off branch is always handed
        // a single lane, which is why the callers' off functions read lane[0] alone.
        for (const Lane& l : lane)
        {
            const LaneSet<1> alone{{l}};
            if (on(l))
                runOn(alone);
            else
                runOff(alone);
        }
    }

    // Once for each strip that the lanes belong to.
    template <typename Run>
    void forEachStrip(Run run) const
    {
        run(*lane[0].strip);
        // A stereo strip fills both lanes but is visited once; a second visit would make its held
        // values decay twice per block. The index N - 1 keeps the line valid when there is one
        // lane.
        if (N == 2 && lane[N - 1].strip != lane[0].strip)
            run(*lane[N - 1].strip);
    }

    // A loop over a block of each lane: out and in give a lane's samples.
    template <typename Out, typename In>
    auto io(Out out, In in) const
    {
        if constexpr (N == 1)
            return series::OneChannel{out(lane[0]), in(lane[0])};
        else
            return series::TwoChannels{out(lane[0]), in(lane[0]), out(lane[1]), in(lane[1])};
    }

    // A loop over N lanes held interleaved, as the oversampler hands them over.
    static auto interleaved(float* samples)
    {
        if constexpr (N == 1)
            return series::OneChannel{samples, samples};
        else
            return series::InterleavedPairs{samples, samples};
    }

    // The lanes' sections of one stage of the path: one section, or a pair.
    template <typename Section>
    decltype(auto) sections(std::array<Section, 2> MasteringStrip::*stage) const
    {
        // Returns a reference, and decltype(auto) passes it on, so the stage runs on the strip's
        // own filter. A copy would lose the filter's memory at the end of each block.
        const auto of = [stage](const Lane& l) -> Section&
        { return (l.strip->*stage)[static_cast<size_t>(l.channel)]; };
        if constexpr (N == 1)
            return of(lane[0]);
        else
            return series::pairOf(of(lane[0]), of(lane[1]));
    }

    // A value per lane, as one sample of the lanes.
    template <typename Of>
    Value perLane(Of of) const
    {
        if constexpr (N == 1)
            return of(lane[0]);
        else
            return lanes(of(lane[0]), of(lane[1]));
    }

    // The same in every slot of a four-sample step over interleaved lanes.
    template <typename Of>
    Lanes fourAtATime(Of of) const
    {
        // For one lane the four slots are four successive samples. For two they are two successive
        // samples of each, with lane 0 in slots 0 and 2 and lane 1 in slots 1 and 3.
        if constexpr (N == 1)
            return twice(of(lane[0]), of(lane[0]));
        else
            return twice(of(lane[0]), of(lane[1]));
    }

    // Works by address, so l must be an element of this set's own array and not a copy of one.
    [[nodiscard]] int indexOf(const Lane& l) const { return static_cast<int>(&l - lane.data()); }

    static Oversampler& oversamplerOf(const Lane& l) { return l.strip->oversampler[static_cast<size_t>(l.channel)]; }
};

// Takes the lanes through the channel stages in signal order. The first stage reads input and
// writes block, so it must run in some form even with the high-pass off; all later stages change
// block in place.
template <int N>
void MasteringStrip::LaneSet<N>::runChannelSection() const
{
    const auto samples = [](const auto& l) { return l.block->data; };

    together([](const Lane& l) { return l.strip->highPassPosition != 0; },
             [samples](const auto& set)
             {
                 // The input trim and the step up to the operating level share one factor, applied
                 // in the same loop as the filters.
                 const auto level = set.perLane([](const auto& l) { return l.gains->input * operatingLevel; });
                 const auto toLevel = [level](auto x) { return x * level; };
                 series::run(set.io(samples, [](const auto& l) { return l.input->data; }), blockSize, toLevel,
                             set.sections(&MasteringStrip::highPassBiquad),
                             set.sections(&MasteringStrip::highPassOnePole));
             },
             [](const auto& set)
             {
                 const auto& l = set.lane[0];
                 blockScale(l.block->data, l.input->data, l.gains->input * operatingLevel);
             });

    // Off, the drive is its latency alone, so that switching is seamless.
    together([](const Lane& l) { return l.strip->driveEnabled; }, [](const auto& set) { set.drive(); },
             [](const auto& set)
             {
                 const auto& l = set.lane[0];
                 set.oversamplerOf(l).delayDry(l.block, l.block);
             });
    // Runs with the drive on or off, so the indicator still falls after the drive is switched off.
    forEachStrip([](MasteringStrip& s) { s.decayDriveActivity(); });

    together([](const Lane& l) { return l.strip->eqEnabled; },
             [samples](const auto& set)
             {
                 series::run(set.io(samples, samples), blockSize, set.sections(&MasteringStrip::lowShelf),
                             set.sections(&MasteringStrip::highShelf));
             },
             [](const auto&) {});

    together([](const Lane& l) { return l.strip->hfSmootherEnabled; }, [](const auto& set) { set.smoothHighBand(); },
             [](const auto&) {});

    for (const Lane& l : lane)
        if (l.strip->outputInChannelSection)
        {
            blockScaleInPlace(l.block->data, l.gains->output);
            // The block stays at the operating level here; only the meter's reading is scaled
            // back.
            l.strip->outputMeter[static_cast<size_t>(l.channel)].process(l.block, 1.0f / operatingLevel);
        }
}

// Upsamples, emphasises, clips, de-emphasises, blends with the dry signal and downsamples into the
// same block. The dry path has to take its samples first, before the downsampler overwrites the
// block.
template <int N>
void MasteringStrip::LaneSet<N>::drive() const
{
    constexpr int length = N * oversampledLength;
    // Carried on every drive block, so that switching the drive off carries on seamlessly.
    for (const Lane& l : lane)
        oversamplerOf(l).carryDry(l.block);

    // The lanes stay interleaved from the upsampler to the downsampler.
    alignas(16) float wet[length];
    alignas(16) float dry[length];
    if constexpr (N == 1)
        oversamplerOf(lane[0]).upsample(wet, lane[0].block->data);
    else
        Oversampler::upsamplePair(oversamplerOf(lane[0]), oversamplerOf(lane[1]), wet, lane[0].block->data,
                                  lane[1].block->data);

    // A lane that does not blend keeps all of its wet signal: a mix of 1 leaves it exactly as it is.
    std::array<float, N> mix{};
    bool blend = false;
    for (int k = 0; k < N; ++k)
    {
        const float m = lane[static_cast<size_t>(k)].gains->drive.mix;
        mix[static_cast<size_t>(k)] = m < 0.9999f ? m : 1.0f;
        // One blending lane is enough to need the dry copy for the whole interleaved buffer.
        blend = blend || m < 0.9999f;
    }
    // Copied after the upsampling and before the emphasis, so both sides of the blend pass through
    // the same resampling and stay in time with each other.
    if (blend)
        std::copy(std::begin(wet), std::end(wet), dry);

    series::run(interleaved(wet), oversampledLength, sections(&MasteringStrip::preEmphasis));
    // The shaper has no memory: it takes four samples at once.
    Lanes largest = twice(0.0f, 0.0f);
    const auto clipperOf = [](const Lane& l) -> const Clipper& { return l.strip->driveClipper; };
    // With one lane, N - 1 is 0 and the same clipper fills both halves of the pair.
    const KneePair knee = KneePair(clipperOf(lane[0]), clipperOf(lane[N - 1])).twice();
    applyFourAtATime(wet, length,
                     driveShaper(fourAtATime([](const Lane& l) { return l.gains->drive.pre; }),
                                 fourAtATime([](const Lane& l) { return l.gains->drive.post; }), knee, largest));
    series::run(interleaved(wet), oversampledLength, sections(&MasteringStrip::deEmphasis),
                sections(&MasteringStrip::driveDcBlocker));
    for (int k = 0; k < N; ++k)
    {
        const Lane& l = lane[static_cast<size_t>(k)];
        // Gathers the slots that belong to lane k: 0 to 3 for a single lane, k and k + 2 for two.
        float loudest = largest[k];
        for (int slot = k + N; slot < 4; slot += N)
            loudest = std::max(loudest, largest[slot]);
        // Only a strip's first channel feeds its indicator. Each of two paired strips runs as
        // channel 0, so both are counted.
        if (l.channel == 0)
            l.strip->driveActivity += 0.1f * loudest;
    }

    if (blend)
        for (int n = 0; n < length; n += N)
            for (int k = 0; k < N; ++k)
            {
                const float m = mix[static_cast<size_t>(k)];
                wet[n + k] = wet[n + k] * m + dry[n + k] * (1.0f - m);
            }

    if constexpr (N == 1)
        oversamplerOf(lane[0]).downsample(lane[0].block->data, wet);
    else
        Oversampler::downsamplePair(oversamplerOf(lane[0]), oversamplerOf(lane[1]), lane[0].block->data,
                                    lane[1].block->data, wet);
}

// Splits off the high band, compresses it and adds it back. The low part is the block minus the
// band, not a second filter, so an unchanged band would add up to the original signal again.
template <int N>
void MasteringStrip::LaneSet<N>::smoothHighBand() const
{
    BlockBuffer band[N], compressed[N];
    const auto bandOf = [this, &band](const Lane& l) { return band[indexOf(l)].data; };
    series::run(io(bandOf, [](const Lane& l) { return l.block->data; }), blockSize,
                sections(&MasteringStrip::splitFilter));
    for (int k = 0; k < N; ++k)
        blockSubtractInPlace(lane[static_cast<size_t>(k)].block->data, band[k].data);

    MasteringStrip& first = *lane[0].strip;
    // Separate strips keep separate compressors, each detecting on its own band.
    if (N == 2 && lane[N - 1].strip != &first)
        SideChainCompressor::processPair(first.compressor, &compressed[0], &band[0], lane[N - 1].strip->compressor,
                                         &compressed[N - 1], &band[N - 1]);
    else
        first.compressor.process(compressed, band, 0); // the strip's channels, linked

    // Holds the deepest reduction and relaxes toward 0.
    forEachStrip(
        [](MasteringStrip& s)
        {
            // Reductions are negative, so the minimum is the deeper one. A held -6 dB relaxes to
            // -5.976 dB in a block and stays there if the compressor now reads -2 dB, but jumps to
            // -8 dB if it reads that.
            s.heldGainReductionDb *= 1.0f - 0.004f;
            s.heldGainReductionDb = std::min(s.heldGainReductionDb, s.compressor.getGainReductionDb());
        });
    for (int k = 0; k < N; ++k)
        blockAddInPlace(lane[static_cast<size_t>(k)].block->data, compressed[k].data);
}

template <int N>
void MasteringStrip::LaneSet<N>::colourWithTransformer(float drv) const
{
    // Every setting is taken from the first lane's strip, so all lanes must be channels of the
    // same strip.
    const MasteringStrip& strip = *lane[0].strip;
    // The knee has no memory: it runs between the recursive stages, four samples at a time.
    const KneePair knee = KneePair(strip.transformerClipper, strip.transformerClipper).twice();
    const auto byDrive = [drv](auto x) { return x * drv; };
    const auto samples = [](const Lane& l) { return l.block->data; };
    const auto applyKnee = [](float* const(&blocks)[N], auto shape)
    {
        for (float* block : blocks)
            applyFourAtATime(block, blockSize, shape);
    };

    if (strip.lfExtendOn)
    {
        // Only the distortion residue is shaped; the clean low end is untouched.
        BlockBuffer residue[N];
        const auto residueOf = [this, &residue](const Lane& l) { return residue[indexOf(l)].data; };
        // The drive gain has to go in first and in place, because the residue is then built from
        // the driven samples.
        series::run(io(samples, samples), blockSize, byDrive);
        series::run(io(residueOf, samples), blockSize, sections(&MasteringStrip::lowBoost));
        float* residues[N];
        for (int k = 0; k < N; ++k)
            residues[k] = residue[k].data;
        // Zero wherever the knee leaves the sample as it is, so a quiet signal adds no residue.
        applyKnee(residues, [&knee](Lanes t) { return knee(t) - t; });
        series::run(io(residueOf, residueOf), blockSize, sections(&MasteringStrip::transformerHighPass),
                    sections(&MasteringStrip::lowCut));
        for (int k = 0; k < N; ++k)
            blockAddInPlace(lane[static_cast<size_t>(k)].block->data, residue[k].data);
        series::run(io(samples, samples), blockSize, sections(&MasteringStrip::shineShelf),
                    sections(&MasteringStrip::topCut));
    }
    else
    {
        // Here the whole signal goes through the boost, the knee, the cut and the 22 Hz high-pass,
        // so the deepest lows are thinned as well.
        series::run(io(samples, samples), blockSize, byDrive, sections(&MasteringStrip::lowBoost));
        float* blocks[N];
        for (int k = 0; k < N; ++k)
            blocks[k] = lane[static_cast<size_t>(k)].block->data;
        applyKnee(blocks, knee);
        series::run(io(samples, samples), blockSize, sections(&MasteringStrip::lowCut),
                    sections(&MasteringStrip::transformerHighPass), sections(&MasteringStrip::shineShelf),
                    sections(&MasteringStrip::topCut));
    }
}

MasteringStrip::DriveGains MasteringStrip::stepDriveGains()
{
    const float db = driveDb.step();
    // The compensation gives back three quarters of the drive: 8 dB goes in and 6 dB comes off,
    // which leaves 2 dB.
    DriveGains gains{decibelsToGain(db), decibelsToGain(-0.75f * db), driveMixAmount.current};
    // While the drive is off the mix is not stepped; it moves on from where it stood once the
    // drive returns.
    if (driveEnabled)
        gains.mix = driveMixAmount.step();
    return gains;
}

// Advances the smoothed gains, so it must run exactly once per strip and block; a second call
// would make them glide twice as fast.
MasteringStrip::ChannelGains MasteringStrip::stepChannelGains()
{
    ChannelGains gains;
    gains.input = inputGain.step();
    gains.drive = stepDriveGains();
    // The output trim is stepped either here or in processMasterSection, depending on this flag,
    // and never in both.
    if (outputInChannelSection)
        gains.output = outputGain.step();
    return gains;
}

void MasteringStrip::decayDriveActivity()
{
    // With a steady squared peak p the activity settles near 9.9 * p, since each block adds 0.1 *
    // p and keeps 99 percent.
    driveActivity *= 0.99f;
    // Cuts off the endless decay before it reaches denormal numbers, which can be slow to compute
    // with.
    if (driveActivity < 1e-8f)
        driveActivity = 0.0f;
}

void MasteringStrip::processChannelSection(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    // Both lanes point to this one set of gains, so the two channels move together. It lives only
    // as long as the call.
    const ChannelGains gains = stepChannelGains();
    if (channels == 2)
        LaneSet<2>{{{{this, 0, &outputs[0], &inputs[0], &gains}, {this, 1, &outputs[1], &inputs[1], &gains}}}}
            .runChannelSection();
    else
        LaneSet<1>{{{{this, 0, &outputs[0], &inputs[0], &gains}}}}.runChannelSection();
}

// Runs the first channel of two strips side by side. They must be different objects: with the same
// strip twice, its gains would step twice and both lanes would share one set of filter memories.
void MasteringStrip::processChannelSections(MasteringStrip& a, BlockBuffer& outA, const BlockBuffer& inA,
                                            MasteringStrip& b, BlockBuffer& outB, const BlockBuffer& inB)
{
    const ChannelGains gainsA = a.stepChannelGains();
    const ChannelGains gainsB = b.stepChannelGains();
    LaneSet<2>{{{{&a, 0, &outA, &inA, &gainsA}, {&b, 0, &outB, &inB, &gainsB}}}}.runChannelSection();
}

void MasteringStrip::colourWithTransformer(BlockBuffer* buffers, float drv, float mix)
{
    const int count = channels;
    alignas(16) float dry[2][blockSize];
    // The stages overwrite the buffers, so the dry signal for the blend has to be saved first.
    for (int c = 0; c < count; ++c)
        std::copy(buffers[c].data, buffers[c].data + blockSize, dry[c]);

    if (count == 2)
        LaneSet<2>{{{{this, 0, &buffers[0]}, {this, 1, &buffers[1]}}}}.colourWithTransformer(drv);
    else
        LaneSet<1>{{{{this, 0, &buffers[0]}}}}.colourWithTransformer(drv);

    for (int c = 0; c < count; ++c)
    {
        // Dividing by drv undoes the drive gain, so more drive changes the colour more than the
        // level. The result is mix times the wet signal plus 1 - mix times the dry one.
        blockScaleInPlace(buffers[c].data, mix / drv);
        blockMultiplyAdd(buffers[c].data, dry[c], 1.0f - mix);
    }
}

void MasteringStrip::processMasterSection(BlockBuffer* buffers)
{
    // Both are stepped even with the transformer off, so they are up to date when it is switched
    // on.
    const float amountNow = smoothedAmount.step();
    const float mix = transformerMixAmount.step();

    // The drive runs from 0.1 at amount 0 to 1 at amount 1; the floor keeps the division by it
    // finite.
    if (transformerEnabled)
        colourWithTransformer(buffers, amountNow * 0.9f + 0.1f, mix);

    float baseGain = 1.0f;
    if (stereoImageEnabled && channels >= 2)
    {
        float* left = buffers[0].data;
        float* right = buffers[1].data;
        alignas(16) float mid[blockSize], side[blockSize], shuffled[blockSize];
        blockAdd(mid, left, right);
        blockSubtract(side, left, right);
        imageLowPass.process(shuffled, side);
        // Only the extra part is added to the side signal: 0 dB of space adds nothing, and about 6
        // dB adds the low side once more, which doubles it.
        blockScaleInPlace(shuffled, decibelsToGain(spaceDb) - 1.0f);
        const float widthGain = decibelsToGain(widthDb);
        for (int i = 0; i < blockSize; ++i)
            side[i] = side[i] * widthGain + shuffled[i];
        blockAdd(left, mid, side);
        blockSubtract(right, mid, side);
        // Mid and side are plain sums, so the way back doubles the level. Left 1 and right 0.5
        // give mid 1.5 and side 0.5, then 2 and 1, and half of that is the original.
        baseGain = 0.5f;
    }

    if (!outputInChannelSection)
    {
        // The halving, the output trim and the return from the operating level go into one
        // multiplication, so the meter below needs no scaling of its own.
        const float gain = baseGain * outputGain.step() / operatingLevel;
        for (int c = 0; c < channels; ++c)
        {
            blockScaleInPlace(buffers[c].data, gain);
            outputMeter[static_cast<size_t>(c)].process(&buffers[c], 1.0f);
        }
    }
}

// Sends the input through the oversampler's dry delay, so a bypassed strip keeps the latency of a
// running one, and lets the channel's meter fall since nothing feeds it.
void MasteringStrip::bypassChannel(int channel, BlockBuffer* out, const BlockBuffer* in)
{
    outputMeter[static_cast<size_t>(channel)].fall();
    oversampler[static_cast<size_t>(channel)].delayDry(out, in);
}

void MasteringStrip::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    if (active)
    {
        processChannelSection(outputs, inputs);
        processMasterSection(outputs);
        return;
    }
    for (int c = 0; c < channels; ++c)
        bypassChannel(c, &outputs[c], &inputs[c]);
}

float MasteringStrip::outputMeterDb(int channel) const
{
    return outputMeter[static_cast<size_t>(std::clamp(channel, 0, 1))].getDb();
}

void MasteringStrip::fallOutputMeters()
{
    for (PeakHoldMeter& meter : outputMeter)
        meter.fall();
}

// Reading changes the value: each call lets the held reduction relax by 4 percent, so the fall on
// screen depends on how often it is called. A held -10 dB returns -9.8 dB and leaves -9.6 dB
// behind.
float MasteringStrip::readGainReduction()
{
    const float v = heldGainReductionDb;
    heldGainReductionDb = v - 0.04f * v;
    return std::min(0.0f, v + 0.2f); // readings above -0.2 dB show 0
}

float MasteringStrip::readDriveIndicator()
{
    // Activity up to 0.2 shows nothing and about 0.53 shows full scale. An activity of 0.4 gives
    // 0.6, which is squared to 0.36.
    const float a = std::min(1.0f, 3.0f * std::max(0.0f, driveActivity - 0.2f));
    // Rises at once and falls to three quarters per reading, so this too should be read once per
    // refresh.
    heldDriveIndicator = std::max(a * a, 0.75f * heldDriveIndicator);
    return heldDriveIndicator;
}

// Indices 1 and 3 advance their held values when read, while 0 and 2 only look. An unknown index
// reads 0.
float MasteringStrip::getMeter(int index)
{
    switch (index)
    {
    case 0:
        return outputMeterDb(0);
    case 1:
        return readGainReduction();
    case 2:
        return outputMeterDb(1);
    case 3:
        return readDriveIndicator();
    default:
        return 0.0f;
    }
}
