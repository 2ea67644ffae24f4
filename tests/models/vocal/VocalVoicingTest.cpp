#include "VocalHarness.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>

// Every voicing of every module, soloed and set to work, keeps its output finite and does what the module is
// for; the equaliser's voicings stay stable at the ends of their ranges and their curve matches the audio.

namespace
{

using namespace qor::test;

constexpr double rate = 44100.0;

bool finite(const std::vector<float>& x)
{
    for (float s : x)
        if (!std::isfinite(s))
            return false;
    return true;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    return gainToDb(rms(std::span<const float>(x).subspan(from, to - from)));
}

// The second half of a run, after the chain has settled. The chain runs whole blocks, so a run may be a little
// shorter than its input.
std::span<const float> settledHalf(const std::vector<float>& x)
{
    return std::span<const float>(x).last(x.size() / 2);
}

std::vector<float> mixed(std::vector<float> a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

struct ModuleJob
{
    const char* module;
    Vocal::Module solo;
    Vocal::Row model;
    int voicings;
    std::vector<std::pair<Vocal::Row, float>> settings;
    // Runs the soloed chain and returns what the job's measure shows; the check compares it with its bound.
    std::function<double(Vocal&)> measure;
    double atLeast;
    const char* measureName;
};

// Harmonics a stage adds to a 200 Hz tone, in dBc (the louder of the second and third).
double addedHarmonicsDbc(Vocal& chain)
{
    const std::vector<float> out = runChain(chain, {sine(200.0, rate, 32768, 0.5)}, 1)[0];
    EXPECT_TRUE(finite(out));
    const std::span<const float> settled = settledHalf(out);
    return std::max(harmonicDbc(settled, 200.0, 2, rate), harmonicDbc(settled, 200.0, 3, rate));
}

// How much a stage takes off a boxy 500 Hz tone and a 9 kHz sibilant together, in dB (the lesser of the two).
double bandCutDb(Vocal& chain)
{
    const std::vector<float> in = mixed(sine(500.0, rate, 44100, 0.4), sine(9000.0, rate, 44100, 0.2));
    const std::vector<float> out = runChain(chain, {in}, 1)[0];
    EXPECT_TRUE(finite(out));
    const std::span<const float> settled = settledHalf(out);
    const std::span<const float> input = std::span<const float>(in).first(out.size()).last(settled.size());
    return std::min(levelDbAt(input, 500.0, rate) - levelDbAt(settled, 500.0, rate),
                    levelDbAt(input, 9000.0, rate) - levelDbAt(settled, 9000.0, rate));
}

// Gain of a loud 1 kHz tone less the gain of one 30 dB quieter: what the compressor took off.
double compressionDb(Vocal& chain)
{
    auto gainAt = [&chain](double amplitude)
    {
        chain.reset();
        const std::vector<float> out = runChain(chain, {sine(1000.0, rate, 88200, amplitude)}, 1)[0];
        EXPECT_TRUE(finite(out));
        return levelDbAt(std::span<const float>(out).last(22050), 1000.0, rate) - gainToDb(amplitude);
    };
    return gainAt(0.0158) - gainAt(0.5);
}

// The largest change of the steady gain at 100 Hz, 1 kHz and 8 kHz, in dB.
double toneChangeDb(Vocal& chain)
{
    double largest = 0.0;
    for (double hz : {100.0, 1000.0, 8000.0})
    {
        chain.reset();
        const std::vector<float> out = runChain(chain, {sine(hz, rate, 22050, 0.1)}, 1)[0];
        EXPECT_TRUE(finite(out));
        largest = std::max(largest, std::fabs(levelDbAt(settledHalf(out), hz, rate) - gainToDb(0.1)));
    }
    return largest;
}

// The loudest of what an impulse leaves from 10 ms after it on, relative to the impulse, in dB. The impulse comes
// after a fifth of a second of silence, once the echo's drum runs.
double tailDb(Vocal& chain)
{
    std::vector<float> in(static_cast<size_t>(1.5 * rate), 0.0f);
    in[static_cast<size_t>(0.2 * rate)] = 1.0f;
    const std::vector<float> out = runChain(chain, {in}, 1)[0];
    EXPECT_TRUE(finite(out));
    return gainToDb(peak(std::span<const float>(out).subspan(static_cast<size_t>(0.21 * rate))));
}

// How far the output moved from the input on noise, relative to the input, in dB.
double changeDb(Vocal& chain)
{
    const std::vector<float> in = noise(44100, 0.3);
    const std::vector<float> out = runChain(chain, {in}, 1)[0];
    EXPECT_TRUE(finite(out));
    std::vector<float> difference(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        difference[i] = out[i] - in[i];
    return rmsDb(difference, out.size() / 2, out.size()) - rmsDb(in, out.size() / 2, out.size());
}

TEST(VocalVoicings, EveryVoicingOfEveryModuleDoesItsJob)
{
    const ModuleJob jobs[] = {
        {"mic pre",
         Vocal::micPreModule,
         Vocal::micPreModel,
         5,
         {{Vocal::micGain, 15.0f}},
         addedHarmonicsDbc,
         -60.0,
         "harmonics dBc"},
        {"tape",
         Vocal::tapeModule,
         Vocal::tapeModel,
         10,
         {{Vocal::tapeAmount, 18.0f}},
         addedHarmonicsDbc,
         -30.0,
         "harmonics dBc"},
        {"enhancer",
         Vocal::enhancerModule,
         Vocal::enhancerModel,
         5,
         {{Vocal::enhancerAmount, 10.0f}},
         changeDb,
         -30.0,
         "change dB"},
        {"multiband",
         Vocal::multibandModule,
         Vocal::multibandModel,
         6,
         {{Vocal::deBoxAmount, 15.0f}, {Vocal::deEsserAmount, 15.0f}},
         bandCutDb,
         3.0,
         "cut dB"},
        {"compressor",
         Vocal::compressorModule,
         Vocal::compressorModel,
         5,
         {{Vocal::compressorAmount, 24.0f}},
         compressionDb,
         6.0,
         "compression dB"},
        {"equaliser",
         Vocal::equaliserModule,
         Vocal::eqModel,
         7,
         {{Vocal::eqLowGain, 15.0f}, {Vocal::eqMidGain, -15.0f}, {Vocal::eqHighGain, 15.0f}},
         toneChangeDb,
         6.0,
         "largest change dB"},
        {"space", Vocal::spaceModule, Vocal::spaceModel, 25, {{Vocal::spaceAmount, 10.0f}}, tailDb, -40.0, "tail dB"},
        {"delay", Vocal::delayModule, Vocal::delayModel, 7, {{Vocal::delayAmount, 10.0f}}, tailDb, -40.0, "tail dB"},
    };
    for (const ModuleJob& job : jobs)
        for (int voicing = 0; voicing < job.voicings; ++voicing)
        {
            SCOPED_TRACE(testing::Message() << job.module << " voicing " << voicing);
            Vocal chain;
            soloOnly(chain, job.solo);
            set(chain, job.model, static_cast<float>(voicing));
            for (const auto& [row, value] : job.settings)
                set(chain, row, value);
            const double measured = job.measure(chain);
            // The mic pre's voicing 0 runs no stage: a clean gain.
            if (job.solo == Vocal::micPreModule && voicing == 0)
                EXPECT_LT(measured, -100.0) << job.measureName;
            else
                EXPECT_GE(measured, job.atLeast) << job.measureName;
        }
}

TEST(VocalVoicings, EqualiserVoicingsStayStableAtTheEndsOfTheirRanges)
{
    for (float sampleRate : {11025.0f, 192000.0f})
        for (int voicing = 0; voicing < 7; ++voicing)
            for (float gain : {-15.0f, 15.0f})
                for (bool lowEnds : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << sampleRate << " Hz, voicing " << voicing << ", gains " << gain
                                                    << (lowEnds ? ", lowest" : ", highest") << " frequencies");
                    Vocal chain;
                    chain.prepare(1, 1, sampleRate);
                    soloOnly(chain, Vocal::equaliserModule);
                    set(chain, Vocal::eqModel, static_cast<float>(voicing));
                    set(chain, Vocal::eqLowCutOn, 1.0f);
                    for (Vocal::Row row : {Vocal::eqLowGain, Vocal::eqMidGain, Vocal::eqHighGain})
                        set(chain, row, gain);
                    for (Vocal::Row row : {Vocal::eqLowCut, Vocal::eqLowFreq, Vocal::eqMidFreq, Vocal::eqHighFreq})
                        chain.setParameterNormalised(row, false, lowEnds ? 0.0f : 1.0f);
                    const std::vector<float> out = runChain(chain, {impulse(1.0, sampleRate)}, 1)[0];
                    ASSERT_TRUE(finite(out));
                    // A stable response has died away by the last tenth of a second.
                    const auto tenth = static_cast<size_t>(sampleRate / 10.0f);
                    EXPECT_LT(peak(std::span<const float>(out).last(tenth)), 1e-4);
                }
}

TEST(VocalVoicings, StagesAtRestOrFullyDryPassTheSignal)
{
    const std::vector<float> in = mixed(noise(8192, 0.3), sine(9000.0, rate, 8192, 0.3));
    {
        // No amount: the de-box threshold is full scale and the de-esser's bell has no depth.
        Vocal chain;
        soloOnly(chain, Vocal::multibandModule);
        const std::vector<float> out = runChain(chain, {in}, 1)[0];
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], in[i], 1e-6) << i;
    }
    {
        // Tape Blend 0 leaves only the level, however hard the saturator is driven.
        Vocal chain;
        soloOnly(chain, Vocal::tapeModule);
        set(chain, Vocal::tapeModel, 8.0f);
        set(chain, Vocal::tapeAmount, 24.0f);
        set(chain, Vocal::tapeBlend, 0.0f);
        set(chain, Vocal::tapeLevel, 6.0f);
        const std::vector<float> out = runChain(chain, {in}, 1)[0];
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], in[i] * dbToGain(6.0), 1e-6) << i;
    }
}

TEST(VocalVoicings, TheOptoVoicingsAreSilentUntilTheAmountIsSet)
{
    // The opto compressor starts with its gain at 0; the amount row gives it one.
    for (int voicing : {3, 4})
    {
        SCOPED_TRACE(voicing);
        Vocal chain;
        soloOnly(chain, Vocal::compressorModule);
        set(chain, Vocal::compressorModel, static_cast<float>(voicing));
        const std::vector<float> in = sine(1000.0, rate, 8192, 0.3);
        EXPECT_LT(peak(runChain(chain, {in}, 1)[0]), 1e-6);
        set(chain, Vocal::compressorAmount, 0.0f);
        EXPECT_GT(peak(runChain(chain, {in}, 1)[0]), 0.01);
    }
}

// |H| of an analogue bell (s² + A·(w/q)·s + w²) / (s² + (w/q)·s + w²) mapped by the bilinear transform without
// prewarping, at the digital frequency hz.
double bilinearBellDb(double gainDb, double centreHz, double q, double hz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * centreHz;
    const double a = std::pow(10.0, std::fabs(gainDb) / 20.0);
    const std::complex<double> s(0.0, 2.0 * sampleRate * std::tan(std::numbers::pi * hz / sampleRate));
    const std::complex<double> narrow = s * s + (w / q) * s + w * w;
    const std::complex<double> wide = s * s + a * (w / q) * s + w * w;
    return gainToDb(gainDb > 0.0 ? std::abs(wide / narrow) : std::abs(narrow / wide));
}

TEST(VocalVoicings, TheCurveOfVoicingFourShowsItsLowBellAndTheAudioAgrees)
{
    Vocal chain;
    soloOnly(chain, Vocal::equaliserModule);
    set(chain, Vocal::eqModel, 4.0f);
    set(chain, Vocal::eqLowFreq, 100.0f);
    set(chain, Vocal::eqLowGain, 15.0f);

    // Point 72 of the display axis, and the bell there: 14 dB at 100 Hz, Q 0.9 + 0.7.
    const double hz = 22.0 * std::pow(20000.0 / 22.0, 72.0 / 325.0);
    const double bellDb = bilinearBellDb(14.0, 100.0, 1.6, hz, rate);
    float curve[325];
    ASSERT_EQ(chain.getDisplayData(Vocal::equaliserCurve, curve, 325), 325);
    EXPECT_NEAR(curve[72], 14.0, 0.1);
    EXPECT_NEAR(curve[72], bellDb, 0.01);

    // The audio has the voicing's own colour too: a 12 Hz first-order high-pass and a -0.5 dB bell at 1.8 kHz.
    const double k = 2.0 * rate * std::tan(std::numbers::pi * hz / rate);
    const double w12 = 2.0 * std::numbers::pi * 12.0;
    const double highPassDb = gainToDb(k / std::hypot(k, w12));
    const double expectedDb = bellDb + highPassDb + bilinearBellDb(-0.5, 1800.0, 0.4, hz, rate);
    const std::vector<float> out = runChain(chain, {sine(hz, rate, 88200, 0.1)}, 1)[0];
    EXPECT_NEAR(levelDbAt(settledHalf(out), hz, rate) - gainToDb(0.1), expectedDb, 0.05);
}

// The own tape saturator below its knee is its filters alone: the drive, two shelves around a 35 Hz high-pass.
// Each is the bilinear image of its analogue prototype, so |H| at hz is the prototype's at the warped frequency.
TEST(VocalVoicings, TheOwnTapeSaturatorsShapeAQuietToneWithTheirShelves)
{
    using Complex = std::complex<double>;
    const auto twoPi = 2.0 * std::numbers::pi;
    auto highPass = [twoPi](Complex s, double hz) { return s / (s + twoPi * hz); };
    // Second-order shelf of gainDb below hz, with the boost and cut forms of the shelving design.
    auto lowShelf = [twoPi](Complex s, double gainDb, double hz, double q)
    {
        const double a = std::pow(10.0, gainDb / 40.0), w = twoPi * hz;
        if (a > 1.0)
            return (s * s + (a * w / q) * s + a * a * w * w) / (s * s + (w / q) * s + w * w);
        return a * a * (s * s + (w / q) * s + w * w) / (a * a * s * s + (a * w / q) * s + w * w);
    };
    // First-order shelves with linear gains: the low one sets the gain at DC, the high one above hz.
    auto lowShelf1 = [twoPi](Complex s, double hz, double gain)
    {
        const double w = twoPi * hz;
        return gain > 1.0 ? (s + w * gain) / (s + w) : (gain * s + w * gain) / (gain * s + w);
    };
    auto highShelf1 = [twoPi](Complex s, double hz, double gain)
    {
        const double w = gain > 1.0 ? twoPi * hz : twoPi * hz * gain;
        return (gain * s + w) / (s + w);
    };
    auto dbGain = [](double db) { return std::pow(10.0, db / 20.0); };

    struct Case
    {
        int voicing;
        float amount;
    };
    for (const auto& [voicing, amount] : {Case{9, 0.0f}, Case{9, 6.0f}, Case{8, 6.0f}})
        for (double hz : {60.0, 200.0, 1000.0, 5000.0})
        {
            SCOPED_TRACE(testing::Message() << "voicing " << voicing << ", amount " << amount << ", " << hz << " Hz");
            const Complex s(0.0, 2.0 * rate * std::tan(std::numbers::pi * hz / rate));
            const double d = amount / 15.0;
            const Complex expected = voicing == 9 ? dbGain(amount) * lowShelf(s, 3.0, 400.0, 1.42) * highPass(s, 35.0) *
                                                        lowShelf(s, -4.0, 400.0, 1.42)
                                                  : dbGain(8.0 * d + amount) * lowShelf1(s, 500.0, dbGain(-10.0 * d)) *
                                                        highShelf1(s, 3000.0, dbGain(-6.0 * d)) * highPass(s, 35.0) *
                                                        lowShelf1(s, 500.0, dbGain(5.0 * d)) *
                                                        highShelf1(s, 7000.0, dbGain(-4.0 * d));

            Vocal chain;
            soloOnly(chain, Vocal::tapeModule);
            set(chain, Vocal::tapeModel, static_cast<float>(voicing));
            set(chain, Vocal::tapeAmount, amount);
            const std::vector<float> out = runChain(chain, {sine(hz, rate, 4 * 44100, 0.02)}, 1)[0];
            EXPECT_NEAR(levelDbAt(settledHalf(out), hz, rate) - gainToDb(0.02), gainToDb(std::abs(expected)), 0.01);
        }
}

// The analogue prototypes of the equaliser's plain designs, each mapped by the bilinear transform without
// prewarping, so that the digital |H| at hz is the prototype's at the warped frequency s.
namespace prototype
{

using Complex = std::complex<double>;
constexpr double twoPi = 2.0 * std::numbers::pi;

Complex peak(Complex s, double gainDb, double hz, double q)
{
    const double a = std::pow(10.0, std::fabs(gainDb) / 20.0), w = twoPi * hz;
    const Complex narrow = s * s + (w / q) * s + w * w, wide = s * s + a * (w / q) * s + w * w;
    return gainDb > 0.0 ? wide / narrow : narrow / wide;
}

Complex lowShelf(Complex s, double gainDb, double hz, double q1, double q2)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = twoPi * hz;
    if (a > 1.0)
        return (s * s + (a * w / q1) * s + a * a * w * w) / (s * s + (w / q2) * s + w * w);
    return a * a * (s * s + (w / q2) * s + w * w) / (a * a * s * s + (a * w / q1) * s + w * w);
}

// First-order low shelf (gain1 at DC) times first-order high shelf (gain2 at the top), linear gains.
Complex doubleShelf(Complex s, double hz1, double gain1, double hz2, double gain2)
{
    const double w1 = twoPi * hz1, w2 = twoPi * hz2;
    const Complex low = gain1 > 1.0 ? (s + w1 * gain1) / (s + w1) : (gain1 * s + w1 * gain1) / (gain1 * s + w1);
    const double p2 = gain2 > 1.0 ? w2 : w2 * gain2;
    return low * (gain2 * s + p2) / (s + p2);
}

Complex highPass(Complex s, double hz, double damping)
{
    const double w = twoPi * hz;
    return s * s / (s * s + damping * w * s + w * w);
}

Complex lowPass(Complex s, double hz, double damping)
{
    const double w = twoPi * hz;
    return w * w / (s * s + damping * w * s + w * w);
}

// Voicing 2's passive low network.
Complex passiveLow(Complex s, double g, double hz)
{
    const double t = 4.7e-6 / hz, m = std::fabs(g);
    const double r = (37000.0 - 24000.0 * m) / (m + 0.3) - 2800.0;
    const double b = g > 0.0 ? r : 1e6, c = g < 0.0 ? r : 1e6;
    const Complex numerator =
        6.724e9 * t * t * c * b * s * s + (6.724e9 * t * c + 164000.0 * t * c * b) * s + (82000.0 * c + b * c);
    const Complex denominator = (1.47928e12 * t * t * b + 6.724e9 * t * t * c * b) * s * s +
                                (6.76008e9 * t * b + 164000.0 * t * c * b) * s + (82220.0 * b + b * c);
    return numerator / denominator;
}

} // namespace prototype

TEST(VocalVoicings, TheEqualiserCurveFollowsEachVoicingsBandLaws)
{
    using prototype::Complex;
    auto db = [](double x) { return std::pow(10.0, x / 20.0); };
    struct Case
    {
        int voicing;
        double low, mid, high; // the gain rows as -1..1
        double lowHz, midHz, highHz;
        double lowCutHz; // 0: off
        // The curve's sections: low, mid, high and the low cut, at the warped frequency.
        std::function<Complex(Complex)> expected;
    };
    // Only cases whose matched designs sit at 0 dB, where they are identities.
    const Case cases[] = {
        {0, 1.0, 0, 0, 100, 700, 4000, 0,
         [](Complex s) { return prototype::lowShelf(s, 14.5, 1.43 * 100, 0.44, 0.44); }},
        {0, -0.6, 0, 0, 300, 700, 4000, 60,
         [](Complex s)
         {
             const double q = 0.51 - 0.07 * 0.6;
             return prototype::lowShelf(s, -14.5 * 0.6, (1.0 + 0.43 * 0.6) * 300, q, q) *
                    prototype::highPass(s, 0.96 * 60, 1.7);
         }},
        {1, 0.5, 0, 0, 200, 700, 4000, 0, [](Complex s) { return prototype::peak(s, 8.0, 200, 1.6 + 0.72727 * 0.5); }},
        {1, -1.0, 0, 0, 80, 700, 4000, 60,
         [](Complex s) { return prototype::peak(s, -16.0, 80, 2.0) * prototype::highPass(s, 0.96 * 60, 1.7); }},
        {2, 1.0, 0, -1.0, 100, 700, 3000, 0,
         [](Complex s)
         {
             return prototype::passiveLow(s, 1.0, 100) *
                    prototype::doubleShelf(s, 400, 0.98, 3000 * std::pow(2.5, -1.0), std::pow(10.0, -14.0 / 20.0));
         }},
        {2, -0.5, 0, 0, 150, 700, 4000, 60,
         [](Complex s) { return prototype::passiveLow(s, -0.5, 150) * prototype::highPass(s, 1.1 * 60, 2.2); }},
        {3, 1.0, 0, 0, 100, 700, 4000, 0,
         [](Complex s) { return prototype::lowShelf(s, 16.0, 0.65 * 100, 0.51 * 1.3, 0.51 * 0.6); }},
        {3, -1.0, 0, 0, 200, 700, 4000, 60,
         [](Complex s) {
             return prototype::lowShelf(s, -16.0, 0.65 * 200, 0.51 * 1.3, 0.51 * 0.6) * prototype::highPass(s, 60, 1.4);
         }},
        {4, -0.4, 0, 0, 250, 700, 4000, 60,
         [](Complex s)
         { return prototype::peak(s, -14.0 * 0.4, 250, 0.9 + 0.7 * 0.4) * prototype::highPass(s, 60, 1.4); }},
        {5, 1.0, 0, -1.0, 100, 700, 6000, 60,
         [db](Complex s)
         {
             return prototype::doubleShelf(s, 1.1 * 100 * db(12.0 - 13.0), db(13.0), 14000, 0.97) *
                    prototype::doubleShelf(s, 1200, 0.98, 6000 / (1.2 * db(12.0 - 13.0)), db(-13.0)) *
                    prototype::highPass(s, 60, 1.7);
         }},
        {6, 1.0, -1.0, 0.5, 100, 1000, 8000, 60,
         [](Complex s)
         {
             // No low cut, though it is switched on; the gain rows set the damping of a high-pass and a low-pass.
             return prototype::highPass(s, 15.0 * std::pow(100.0, 0.7), 1.0 / 3.0) *
                    prototype::peak(s, -15.0, 1000, 0.8) *
                    prototype::lowPass(s, 4.0 * std::pow(8000.0, 0.7), 1.0 / 2.5);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "voicing " << c.voicing << ", gains " << c.low << ", " << c.mid << ", "
                                        << c.high);
        Vocal chain;
        set(chain, Vocal::eqModel, static_cast<float>(c.voicing));
        set(chain, Vocal::eqLowFreq, static_cast<float>(c.lowHz));
        set(chain, Vocal::eqMidFreq, static_cast<float>(c.midHz));
        set(chain, Vocal::eqHighFreq, static_cast<float>(c.highHz));
        set(chain, Vocal::eqLowGain, static_cast<float>(15.0 * c.low));
        set(chain, Vocal::eqMidGain, static_cast<float>(15.0 * c.mid));
        set(chain, Vocal::eqHighGain, static_cast<float>(15.0 * c.high));
        if (c.lowCutHz > 0.0)
        {
            set(chain, Vocal::eqLowCut, static_cast<float>(c.lowCutHz));
            set(chain, Vocal::eqLowCutOn, 1.0f);
        }
        float curve[325];
        ASSERT_EQ(chain.getDisplayData(Vocal::equaliserCurve, curve, 325), 325);
        for (int p = 0; p < 325; ++p)
        {
            const double hz = 22.0 * std::pow(20000.0 / 22.0, p / 325.0);
            const Complex s(0.0, 2.0 * rate * std::tan(std::numbers::pi * hz / rate));
            ASSERT_NEAR(curve[p], gainToDb(std::abs(c.expected(s))), 0.05) << "point " << p << ", " << hz << " Hz";
        }
    }
}

// The matched designs come close to their analogue prototypes at the true frequency, well below the top.
TEST(VocalVoicings, TheMatchedBandsFollowTheirPrototypesBelowEightKilohertz)
{
    using prototype::Complex;
    using prototype::twoPi;
    auto highShelf = [](Complex s, double gainDb, double hz, double q1, double q2)
    {
        const double a = std::pow(10.0, gainDb / 40.0), w = twoPi * hz;
        if (a > 1.0)
            return (a * a * s * s + (a * w / q1) * s + w * w) / (s * s + (w / q2) * s + w * w);
        return a * a * (s * s + (w / q2) * s + w * w) / (s * s + (a * w / q1) * s + a * a * w * w);
    };
    auto baseBandwidth = [](double hz)
    { return hz < 350.0 ? 0.2 : (hz < 4800.0 ? 0.2 + 0.1 * (hz - 350.0) / 4450.0 : 6.25e-5 * hz); };
    auto narrowing = [](double hz, double m) { return 9.4574 / std::pow(hz, 0.25) * (0.49 + 0.31 * m); };
    struct Case
    {
        int voicing;
        Vocal::Row gainRow, frequencyRow;
        double g, hz;
        // The matched band at the true frequency s; the other bands, if not identities, at the warped one.
        std::function<Complex(Complex, Complex)> expected;
    };
    const Case cases[] = {
        {0, Vocal::eqMidGain, Vocal::eqMidFreq, 1.0, 1000,
         [&](Complex s, Complex) { return prototype::peak(s, 16.0, 1000, narrowing(1000, 1.0)); }},
        {2, Vocal::eqMidGain, Vocal::eqMidFreq, 1.0, 300,
         [](Complex s, Complex) { return prototype::peak(s, 14.0, 300, 0.46 + 0.26); }},
        {3, Vocal::eqMidGain, Vocal::eqMidFreq, 1.0, 1000,
         [&](Complex s, Complex) { return prototype::peak(s, 14.0, 1000, 3.0 * baseBandwidth(1000)); }},
        {5, Vocal::eqMidGain, Vocal::eqMidFreq, -0.5, 1000,
         [](Complex s, Complex warped)
         {
             // Voicing 5's low band at 0 dB still has its top shelf to 0.97.
             return prototype::peak(s, -6.5, 1000, 0.21 + 0.92 * std::pow(0.5, 1.3)) *
                    prototype::doubleShelf(warped, 1.1 * 100 * std::pow(10.0, 0.6), 1.0, 14000, 0.97);
         }},
        {0, Vocal::eqHighGain, Vocal::eqHighFreq, -0.5, 3000,
         [&](Complex s, Complex) { return highShelf(s, -8.0, 1500, 0.5, 0.5); }},
        {1, Vocal::eqHighGain, Vocal::eqHighFreq, 1.0, 1500,
         [&](Complex s, Complex) { return prototype::peak(s, 16.0, 1500, narrowing(1500, 1.0)); }},
        {2, Vocal::eqHighGain, Vocal::eqHighFreq, 1.0, 1500,
         [](Complex s, Complex) { return prototype::peak(s, 14.0, 2.0 * 1500 * 0.6, 0.43); }},
        {3, Vocal::eqHighGain, Vocal::eqHighFreq, 1.0, 3000,
         [&](Complex s, Complex)
         {
             const double c = 8000.0 / 11000.0;
             return highShelf(s, 16.0, 0.08 * 3000 * 2.18, c * 1.3, c * 0.45);
         }},
        {4, Vocal::eqHighGain, Vocal::eqHighFreq, -0.5, 1500,
         [&](Complex s, Complex) { return prototype::peak(s, -6.5, 1500, 1.5 * std::min(0.75, baseBandwidth(1500))); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "voicing " << c.voicing << ", row " << c.gainRow << " at " << c.g);
        Vocal chain;
        set(chain, Vocal::eqModel, static_cast<float>(c.voicing));
        set(chain, c.frequencyRow, static_cast<float>(c.hz));
        set(chain, c.gainRow, static_cast<float>(15.0 * c.g));
        float curve[325];
        ASSERT_EQ(chain.getDisplayData(Vocal::equaliserCurve, curve, 325), 325);
        for (int p = 0; p < 325; ++p)
        {
            const double hz = 22.0 * std::pow(20000.0 / 22.0, p / 325.0);
            if (hz > 8000.0)
                break;
            const Complex s(0.0, twoPi * hz), warped(0.0, 2.0 * rate * std::tan(std::numbers::pi * hz / rate));
            ASSERT_NEAR(curve[p], gainToDb(std::abs(c.expected(s, warped))), 0.25)
                << "point " << p << ", " << hz << " Hz";
        }
    }
}

} // namespace
