#include "product/engine/MasteringStrip.h"

#include "dsp/block/BlockOps.h"
#include "dsp/filters/Series.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr int oversampledLength = 4 * blockSize;

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// Corner positions 0..3 of the EQ bands, between the table's points; the last point repeats so that the top
// position reads no further.
float bandCornerHz(const float (&table)[5], float position)
{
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
        os.factor = 4;
    }
    for (PeakHoldMeter& meter : outputMeter)
        meter.init();

    compressor.init();
    compressor.attack = std::pow(10.0f, -2.0f / (44100.0f * 0.0005f));
    compressor.release = std::pow(10.0f, -2.0f / (44100.0f * 0.1f));
    compressor.slope = -3.8f;
    compressor.cornerHz = 110.0f;
    compressor.updateFilter();
    compressor.setLinearGain(0);
    compressor.outputFilterL.setIdentity();
    compressor.outputFilterR.setIdentity();
    compressor.threshold = std::pow(10.0f, -0.45f); // -9 dB

    MasteringStrip::prepare(2, -1, 44100.0f);
    MasteringStrip::reset();
}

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
        for (OnePoleSection* s : {&preEmphasis[c], &deEmphasis[c], &driveDcBlocker[c]})
            s->sampleRate = 4.0f * rate;
    }
    imageLowPass.sampleRate = rate;
    compressor.prepare(channels, -1, rate);

    transformerClipper.setup(ClipCurve::quadraticKnee, 2.0f, -2.0f, 0.9f, -0.9f);
    lowBoost[0].setLowShelf(12.0f, 80.0f, 0.55f, 0.55f);
    lowCut[0].setLowShelf(-12.0f, 80.0f, 0.55f, 0.55f);
    transformerHighPass[0].setHighPass(22.0f);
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

void MasteringStrip::updateHighPass()
{
    if (highPassPosition >= 1 && highPassPosition <= 3)
    {
        const float cornerHz = 24.0f + 10.0f * static_cast<float>(highPassPosition - 1);
        highPassBiquad[0].setHighPass(cornerHz, fatOn ? 0.5263158f : 1.4285715f);
        highPassOnePole[0].setHighPass(cornerHz * 0.9f);
    }
    else
    {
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

void MasteringStrip::updateDrive()
{
    const float d = densityAmount;
    const float k = 0.8f - 0.7f * std::sqrt(d);
    const float lower = -0.7f * (0.8f + 0.2f * d);
    driveClipper.setup(ClipCurve::quadraticKnee, 0.7f, lower, 0.7f * k, k * lower);
    preEmphasis[0].setHighShelf(8000.0f, dbToGain(d / 10.0f * 5.0f));
    deEmphasis[0].setHighShelf(8000.0f, dbToGain(d / 10.0f * -6.0f - 0.5f));
    driveDcBlocker[0].setHighPass(18.0f);
    preEmphasis[1].copyCoefficientsFrom(preEmphasis[0]);
    deEmphasis[1].copyCoefficientsFrom(deEmphasis[0]);
    driveDcBlocker[1].copyCoefficientsFrom(driveDcBlocker[0]);
}

void MasteringStrip::updateEq()
{
    // The corner moves away from the band edge as the gain grows.
    lowShelf[0].setLowShelf(lowGainDb, bandCornerHz(lowBandHz, lowPosition) * 0.355f * dbToGain(std::fabs(lowGainDb)),
                            0.5f, 0.5f);
    highShelf[0].setHighShelf(
        highGainDb, bandCornerHz(highBandHz, highPosition) * 2.82f / dbToGain(std::fabs(highGainDb)), 0.5f, 0.5f);
    lowShelf[1].copyCoefficientsFrom(lowShelf[0]);
    highShelf[1].copyCoefficientsFrom(highShelf[0]);
}

void MasteringStrip::updateShuffle()
{
    imageLowPass.setLowPass(shuffleHz / dbToGain(spaceDb * 0.5f));
}

void MasteringStrip::updateHfSmoother()
{
    splitFilter[0].setHighPass(crossoverHz * 0.4f);
    splitFilter[1].copyCoefficientsFrom(splitFilter[0]);
    // The compressor detects against a fixed threshold: the knob moves the level fed to it and the make-up after it
    // by the same amount.
    const float offsetDb = thresholdDb - 1.5f - 10.0f - 3.0f;
    compressor.inputGain.setTargetLinear(dbToGain(-offsetDb));
    compressor.makeupGain.setTargetLinear(dbToGain(offsetDb));
}

void MasteringStrip::updateShine()
{
    const float c = std::min(2.8f, shineAmount * transformerAmount);
    shineShelf[0].setHighShelf(15100.0f, dbToGain(2.5f * c));

    // Top cut d·(s + wc) / (s + d·wc), its corner placed so that it sits at fc after the bilinear transform.
    const double d = dbToGain(-1.25f * c);
    const double fs = sampleRate;
    const double fc = std::min(0.495 * fs, 19000.0);
    const double wc = std::tan(fc * std::numbers::pi / fs) * (fs / std::numbers::pi) * 6.283;
    const double h = 2.0 * fs;
    const double l = d * wc;
    const double m = 1.0 / (h + l);
    topCut[0].b0 = static_cast<float>(m * (l + d * h));
    topCut[0].b1 = static_cast<float>(m * (l - d * h));
    topCut[0].a1 = static_cast<float>(m * (h - l));
    shineShelf[1].copyCoefficientsFrom(shineShelf[0]);
    topCut[1].copyCoefficientsFrom(topCut[0]);
}

// The drive's waveshaping between its emphasis filters, for one sample or for a pair side by side: the drive gain,
// the knee, the loudest clipped sample so far, a small even-order term, then the gain compensation of three
// quarters of the drive.
template <typename Value, typename Knee>
auto driveShaper(Value preGain, Value postGain, const Knee& knee, Value& largest)
{
    return [preGain, postGain, &knee, &largest](Value x)
    {
        x = knee(x * preGain);
        largest = x * x > largest ? x * x : largest;
        return (x - 0.02f * x * x) * postGain;
    };
}

MasteringStrip::DriveGains MasteringStrip::stepDriveGains()
{
    const float db = driveDb.step();
    DriveGains gains{dbToGain(db), dbToGain(-0.75f * db), driveMixAmount.current};
    if (driveEnabled)
        gains.mix = driveMixAmount.step();
    return gains;
}

void MasteringStrip::decayDriveActivity()
{
    driveActivity *= 0.99f;
    if (driveActivity < 1e-8f)
        driveActivity = 0.0f;
}

void MasteringStrip::blendDry(float* wet, const float* dry, float mix)
{
    for (int i = 0; i < oversampledLength; ++i)
        wet[i] = wet[i] * mix + dry[i] * (1.0f - mix);
}

void MasteringStrip::blendDryPairs(float* wetPairs, const float* dryPairs, float mixA, float mixB)
{
    for (int n = 0; n < oversampledLength; ++n)
    {
        wetPairs[2 * n] = wetPairs[2 * n] * mixA + dryPairs[2 * n] * (1.0f - mixA);
        wetPairs[2 * n + 1] = wetPairs[2 * n + 1] * mixB + dryPairs[2 * n + 1] * (1.0f - mixB);
    }
}

void MasteringStrip::driveOrDelay(int channel, BlockBuffer& block, const DriveGains& gains)
{
    const auto c = static_cast<size_t>(channel);
    Oversampler& os = oversampler[c];
    if (!driveEnabled)
    {
        // The same latency as the oversampled path, so switching is seamless.
        os.delayDry(&block, &block);
        return;
    }

    // Carried on every drive block, so that switching the drive off carries on seamlessly.
    os.carryDry(&block);
    alignas(16) float wet[oversampledLength];
    alignas(16) float dry[oversampledLength];
    os.upsample(wet, block.data);
    const bool blend = gains.mix < 0.9999f;
    if (blend)
        std::copy(wet, wet + oversampledLength, dry);

    float largest = 0.0f;
    const auto knee = [this](float x) { return driveClipper.quadraticKnee(x); };
    processInSeries(wet, wet, oversampledLength, preEmphasis[c], driveShaper(gains.pre, gains.post, knee, largest),
                    deEmphasis[c], driveDcBlocker[c]);
    if (channel == 0)
        driveActivity += 0.1f * largest;

    if (blend)
        blendDry(wet, dry, gains.mix);
    os.downsample(block.data, wet);
}

void MasteringStrip::drivePair(const DriveLane& a, const DriveLane& b)
{
    MasteringStrip& sa = a.strip;
    MasteringStrip& sb = b.strip;
    const auto ca = static_cast<size_t>(a.channel);
    const auto cb = static_cast<size_t>(b.channel);
    Oversampler& osA = sa.oversampler[ca];
    Oversampler& osB = sb.oversampler[cb];

    osA.carryDry(&a.block);
    osB.carryDry(&b.block);
    // The two lanes stay interleaved from the upsampler to the downsampler.
    alignas(16) float wet[2 * oversampledLength];
    alignas(16) float dry[2 * oversampledLength];
    Oversampler::upsamplePair(osA, osB, wet, a.block.data, b.block.data);
    const bool blendA = a.gains.mix < 0.9999f;
    const bool blendB = b.gains.mix < 0.9999f;
    if (blendA || blendB)
        std::copy(std::begin(wet), std::end(wet), dry);

    processPairsInSeries(wet, wet, oversampledLength, series::pairOf(sa.preEmphasis[ca], sb.preEmphasis[cb]));
    // The shaper has no memory: it takes two samples of each channel at once.
    Lanes largest = twice(0.0f, 0.0f);
    const KneePair knee = KneePair(sa.driveClipper, sb.driveClipper).twice();
    applyFourAtATime(wet, 2 * oversampledLength,
                     driveShaper(twice(a.gains.pre, b.gains.pre), twice(a.gains.post, b.gains.post), knee, largest));
    processPairsInSeries(wet, wet, oversampledLength, series::pairOf(sa.deEmphasis[ca], sb.deEmphasis[cb]),
                         series::pairOf(sa.driveDcBlocker[ca], sb.driveDcBlocker[cb]));
    if (a.channel == 0)
        sa.driveActivity += 0.1f * std::max(largest[0], largest[2]);
    if (b.channel == 0)
        sb.driveActivity += 0.1f * std::max(largest[1], largest[3]);

    // A lane that does not blend keeps all of its wet signal: a mix of 1 leaves it exactly as it is.
    if (blendA || blendB)
        blendDryPairs(wet, dry, blendA ? a.gains.mix : 1.0f, blendB ? b.gains.mix : 1.0f);
    Oversampler::downsamplePair(osA, osB, a.block.data, b.block.data, wet);
}

void MasteringStrip::processChannelInput(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    const float inputLevel = inputGain.step() * operatingLevel;
    const auto toLevel = [inputLevel](auto x) { return x * inputLevel; };
    if (highPassPosition == 0)
    {
        for (int c = 0; c < channels; ++c)
            blockScale(outputs[c].data, inputs[c].data, inputLevel);
    }
    else if (channels == 2)
    {
        processInSeries(outputs[0].data, inputs[0].data, outputs[1].data, inputs[1].data, blockSize, toLevel,
                        series::pairOf(highPassBiquad[0], highPassBiquad[1]),
                        series::pairOf(highPassOnePole[0], highPassOnePole[1]));
    }
    else
    {
        processInSeries(outputs[0].data, inputs[0].data, blockSize, toLevel, highPassBiquad[0], highPassOnePole[0]);
    }
}

void MasteringStrip::processChannelInputs(MasteringStrip& a, BlockBuffer& outA, const BlockBuffer& inA,
                                          MasteringStrip& b, BlockBuffer& outB, const BlockBuffer& inB)
{
    if (a.highPassPosition == 0 || b.highPassPosition == 0)
    {
        a.processChannelInput(&outA, &inA);
        b.processChannelInput(&outB, &inB);
        return;
    }
    const Lanes inputLevel = lanes(a.inputGain.step() * operatingLevel, b.inputGain.step() * operatingLevel);
    const auto toLevel = [inputLevel](Lanes x) { return x * inputLevel; };
    processInSeries(outA.data, inA.data, outB.data, inB.data, blockSize, toLevel,
                    series::pairOf(a.highPassBiquad[0], b.highPassBiquad[0]),
                    series::pairOf(a.highPassOnePole[0], b.highPassOnePole[0]));
}

void MasteringStrip::processDrive(BlockBuffer* buffers)
{
    const DriveGains gains = stepDriveGains();
    if (driveEnabled && channels == 2)
        drivePair({*this, 0, buffers[0], gains}, {*this, 1, buffers[1], gains});
    else
        for (int c = 0; c < channels; ++c)
            driveOrDelay(c, buffers[c], gains);
    decayDriveActivity();
}

void MasteringStrip::processDrives(MasteringStrip& a, BlockBuffer& blockA, MasteringStrip& b, BlockBuffer& blockB)
{
    const DriveGains gainsA = a.stepDriveGains();
    const DriveGains gainsB = b.stepDriveGains();
    if (a.driveEnabled && b.driveEnabled)
    {
        drivePair({a, 0, blockA, gainsA}, {b, 0, blockB, gainsB});
    }
    else
    {
        a.driveOrDelay(0, blockA, gainsA);
        b.driveOrDelay(0, blockB, gainsB);
    }
    a.decayDriveActivity();
    b.decayDriveActivity();
}

void MasteringStrip::processEq(BlockBuffer* buffers)
{
    if (!eqEnabled)
        return;
    if (channels == 2)
        processInSeries(buffers[0].data, buffers[0].data, buffers[1].data, buffers[1].data, blockSize,
                        series::pairOf(lowShelf[0], lowShelf[1]), series::pairOf(highShelf[0], highShelf[1]));
    else
        processInSeries(buffers[0].data, buffers[0].data, blockSize, lowShelf[0], highShelf[0]);
}

void MasteringStrip::splitHighBand(BlockBuffer* buffers, BlockBuffer* band)
{
    if (channels == 2)
        processInSeries(band[0].data, buffers[0].data, band[1].data, buffers[1].data, blockSize,
                        series::pairOf(splitFilter[0], splitFilter[1]));
    else
        splitFilter[0].process(band[0].data, buffers[0].data);
    for (int c = 0; c < channels; ++c)
        blockSubtractInPlace(buffers[c].data, band[c].data);
}

void MasteringStrip::mergeHighBand(BlockBuffer* buffers, const BlockBuffer* compressed)
{
    // Holds the deepest reduction and relaxes toward 0.
    heldGainReductionDb *= 1.0f - 0.004f;
    heldGainReductionDb = std::min(heldGainReductionDb, compressor.getGainReductionDb());
    for (int c = 0; c < channels; ++c)
        blockAddInPlace(buffers[c].data, compressed[c].data);
}

void MasteringStrip::processOutput(BlockBuffer* buffers)
{
    if (!outputInChannelSection)
        return;
    const float trim = outputGain.step();
    for (int c = 0; c < channels; ++c)
    {
        blockScaleInPlace(buffers[c].data, trim);
        outputMeter[static_cast<size_t>(c)].process(&buffers[c], 1.0f / operatingLevel);
    }
}

void MasteringStrip::smoothHighBand(BlockBuffer* buffers)
{
    if (!hfSmootherEnabled)
        return;
    BlockBuffer band[2], compressed[2];
    splitHighBand(buffers, band);
    compressor.process(compressed, band, 0);
    mergeHighBand(buffers, compressed);
}

void MasteringStrip::processChannelOutput(BlockBuffer* buffers)
{
    processEq(buffers);
    smoothHighBand(buffers);
    processOutput(buffers);
}

void MasteringStrip::processChannelOutputs(MasteringStrip& a, BlockBuffer& blockA, MasteringStrip& b,
                                           BlockBuffer& blockB)
{
    if (a.eqEnabled && b.eqEnabled)
    {
        processInSeries(blockA.data, blockA.data, blockB.data, blockB.data, blockSize,
                        series::pairOf(a.lowShelf[0], b.lowShelf[0]), series::pairOf(a.highShelf[0], b.highShelf[0]));
    }
    else
    {
        a.processEq(&blockA);
        b.processEq(&blockB);
    }

    if (a.hfSmootherEnabled && b.hfSmootherEnabled)
    {
        BlockBuffer bandA, bandB, compressedA, compressedB;
        processInSeries(bandA.data, blockA.data, bandB.data, blockB.data, blockSize,
                        series::pairOf(a.splitFilter[0], b.splitFilter[0]));
        blockSubtractInPlace(blockA.data, bandA.data);
        blockSubtractInPlace(blockB.data, bandB.data);
        SideChainCompressor::processPair(a.compressor, &compressedA, &bandA, b.compressor, &compressedB, &bandB);
        a.mergeHighBand(&blockA, &compressedA);
        b.mergeHighBand(&blockB, &compressedB);
    }
    else
    {
        a.smoothHighBand(&blockA);
        b.smoothHighBand(&blockB);
    }
    a.processOutput(&blockA);
    b.processOutput(&blockB);
}

void MasteringStrip::processChannelSection(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    processChannelInput(outputs, inputs);
    processDrive(outputs);
    processChannelOutput(outputs);
}

template <typename Run, typename Pick>
void MasteringStrip::runTransformer(Run run, Pick pick, BlockBuffer* buffers, float drv)
{
    // The knee has no memory: it runs between the recursive stages, four samples at a time.
    const KneePair knee = KneePair(transformerClipper, transformerClipper).twice();
    const auto applyKnee = [this](BlockBuffer* blocks, auto shape)
    {
        for (int c = 0; c < channels; ++c)
            applyFourAtATime(blocks[c].data, blockSize, shape);
    };
    const auto byDrive = [drv](auto x) { return x * drv; };
    if (lfExtendOn)
    {
        // Only the distortion residue is shaped; the clean low end is untouched.
        BlockBuffer residue[2];
        run(buffers, buffers, byDrive);
        run(residue, buffers, pick(lowBoost));
        applyKnee(residue, [&knee](Lanes t) { return knee(t) - t; });
        run(residue, residue, pick(transformerHighPass), pick(lowCut));
        for (int c = 0; c < channels; ++c)
            blockAddInPlace(buffers[c].data, residue[c].data);
        run(buffers, buffers, pick(shineShelf), pick(topCut));
    }
    else
    {
        run(buffers, buffers, byDrive, pick(lowBoost));
        applyKnee(buffers, knee);
        run(buffers, buffers, pick(lowCut), pick(transformerHighPass), pick(shineShelf), pick(topCut));
    }
}

void MasteringStrip::colourWithTransformer(BlockBuffer* buffers, float drv, float mix)
{
    const int count = channels;
    alignas(16) float dry[2][blockSize];
    for (int c = 0; c < count; ++c)
        std::copy(buffers[c].data, buffers[c].data + blockSize, dry[c]);

    if (count == 2)
    {
        runTransformer([](BlockBuffer* out, const BlockBuffer* in, auto&&... stages)
                       { processInSeries(out[0].data, in[0].data, out[1].data, in[1].data, blockSize, stages...); },
                       [](auto& perChannel) { return series::pairOf(perChannel[0], perChannel[1]); }, buffers, drv);
    }
    else
    {
        runTransformer([](BlockBuffer* out, const BlockBuffer* in, auto&&... stages)
                       { processInSeries(out[0].data, in[0].data, blockSize, stages...); },
                       [](auto& perChannel) -> auto& { return perChannel[0]; }, buffers, drv);
    }

    for (int c = 0; c < count; ++c)
    {
        blockScaleInPlace(buffers[c].data, mix / drv);
        blockMultiplyAdd(buffers[c].data, dry[c], 1.0f - mix);
    }
}

void MasteringStrip::processMasterSection(BlockBuffer* buffers)
{
    const float amountNow = smoothedAmount.step();
    const float mix = transformerMixAmount.step();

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
        blockScaleInPlace(shuffled, dbToGain(spaceDb) - 1.0f);
        const float widthGain = dbToGain(widthDb);
        for (int i = 0; i < blockSize; ++i)
            side[i] = side[i] * widthGain + shuffled[i];
        blockAdd(left, mid, side);
        blockSubtract(right, mid, side);
        baseGain = 0.5f;
    }

    if (!outputInChannelSection)
    {
        const float gain = baseGain * outputGain.step() / operatingLevel;
        for (int c = 0; c < channels; ++c)
        {
            blockScaleInPlace(buffers[c].data, gain);
            outputMeter[static_cast<size_t>(c)].process(&buffers[c], 1.0f);
        }
    }
}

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

float MasteringStrip::readGainReduction()
{
    const float v = heldGainReductionDb;
    heldGainReductionDb = v - 0.04f * v;
    return std::min(0.0f, v + 0.2f); // readings above -0.2 dB show 0
}

float MasteringStrip::readDriveIndicator()
{
    const float a = std::min(1.0f, 3.0f * std::max(0.0f, driveActivity - 0.2f));
    heldDriveIndicator = std::max(a * a, 0.75f * heldDriveIndicator);
    return heldDriveIndicator;
}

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
