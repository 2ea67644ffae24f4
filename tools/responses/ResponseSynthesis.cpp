/*
 * Builds stereo noise-based responses that come out identical for the same seed. Data flows one
 * way: a fixed table of kinds and lengths becomes designs, with numbers drawn inside each kind's
 * ranges, and synthesis turns a design into samples by shaping noise into a tail, adding discrete
 * taps, then scaling, fading and limiting. Randomness comes from seeded generators passed along by
 * reference, so the order and number of draws are part of the result: one extra draw changes
 * everything drawn after it.
 */
#include "ResponseSynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace
{

// A private generator, so that the responses come out the same on every machine and library.
class Random
{
public:
    // Any seed works, zero included, because the state is stepped before it is mixed.
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        // SplitMix64.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    double between(double low, double high) { return low + (high - low) * uniform(); }

    // Box-Muller transform. Each call takes exactly two draws and leaves the sine partner unused,
    // so nothing is carried over between calls.
    double gaussian()
    {
        // uniform() can return 0, whose logarithm is minus infinity; the floor keeps the result
        // finite.
        const double u = std::max(uniform(), 1e-300);
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    std::uint64_t state;
};

// The two-element arrays are low and high ends for a random draw, the four-element ones are
// factors per band from lowest to highest. traitsOf() fills this by position, so reordering
// members would silently reassign its numbers.
struct KindTraits
{
    double preDelayMs[2];
    double buildUpMs[2];
    int reflections[2];
    double reflectionSpanMs[2];
    std::array<double, 4> bandDecay;
    std::array<double, 4> bandGain;
    double decayCurve;
    double firstReflection; // peak of the strongest early reflection
};

KindTraits traitsOf(SpaceKind kind)
{
    switch (kind)
    {
    case SpaceKind::room:
        return {{1.0, 4.0},           {3.0, 6.0}, {14, 20}, {25.0, 40.0}, {1.0, 0.8, 0.55, 0.35},
                {1.0, 1.0, 0.8, 0.5}, 1.5,        0.42};
    case SpaceKind::ambience:
        return {{0.5, 2.0}, {1.0, 3.0}, {8, 12}, {10.0, 20.0}, {1.0, 0.85, 0.6, 0.4}, {0.9, 1.0, 0.9, 0.6}, 1.8, 0.4};
    case SpaceKind::chamber:
        return {{3.0, 6.0},           {6.0, 10.0},           {12, 16}, {30.0, 50.0},
                {1.0, 0.9, 0.7, 0.5}, {1.0, 1.0, 0.85, 0.6}, 1.4,      0.38};
    case SpaceKind::hall:
        return {{12.0, 25.0},           {25.0, 45.0},         {8, 12}, {60.0, 100.0},
                {1.0, 0.85, 0.55, 0.3}, {1.1, 1.0, 0.7, 0.4}, 1.0,     0.42};
    case SpaceKind::plate:
        return {{0.0, 1.0}, {1.0, 2.0}, {3, 4}, {2.0, 4.0}, {1.0, 0.9, 0.7, 0.5}, {0.7, 1.0, 1.0, 0.9}, 1.0, 0.4};
    case SpaceKind::cathedral:
        return {{25.0, 40.0},          {50.0, 80.0},         {6, 10}, {100.0, 150.0},
                {1.0, 0.8, 0.5, 0.25}, {1.2, 1.0, 0.6, 0.3}, 1.0,     0.4};
    }
    // Reached only for a value outside the enumerators. The recursion ends at once, since room
    // returns from the switch.
    return traitsOf(SpaceKind::room);
}

SpaceDesign design(SpaceKind kind, int length, std::uint64_t seed)
{
    // Scrambled so that this stream starts elsewhere than the one in synthesise(), which uses the
    // seed itself: 1000 gives 7919017 here.
    Random random(seed * 7919u + 17u);
    const KindTraits traits = traitsOf(kind);
    SpaceDesign d;
    d.kind = kind;
    d.length = length;
    d.preDelayMs = random.between(traits.preDelayMs[0], traits.preDelayMs[1]);
    d.buildUpMs = random.between(traits.buildUpMs[0], traits.buildUpMs[1]);
    // The + 1 makes the upper end reachable: for 14 to 20, uniform() * 7 truncates to 0 to 6.
    d.reflections = traits.reflections[0] +
                    static_cast<int>(random.uniform() * (traits.reflections[1] - traits.reflections[0] + 1));
    d.reflectionSpanMs = random.between(traits.reflectionSpanMs[0], traits.reflectionSpanMs[1]);
    // The lowest band keeps its decay exactly, as the reference for the others, and takes no draw
    // for it.
    for (size_t b = 0; b < 4; ++b)
    {
        d.bandDecay[b] = traits.bandDecay[b] * (b == 0 ? 1.0 : random.between(0.9, 1.1));
        d.bandGain[b] = traits.bandGain[b] * random.between(0.85, 1.15);
    }
    d.width = random.between(0.96, 1.0);
    d.decayCurve = traits.decayCurve;
    d.norm = random.between(3.3, 4.6);
    d.seed = seed;
    return d;
}

// Splits a signal into four bands that sum back to it: each low-pass takes its band off the rest. The low-passes
// are four one-pole sections, steep enough that a slowly decaying band leaks no treble into the late tail.
std::array<std::vector<double>, 4> splitBands(const std::vector<double>& x)
{
    constexpr std::array<double, 3> cornersHz{500.0, 2000.0, 6000.0};
    std::array<std::vector<double>, 4> bands;
    std::vector<double> rest = x;
    for (size_t b = 0; b < cornersHz.size(); ++b)
    {
        // One-pole coefficient for the corner: 500 Hz at 44100 Hz gives about 0.931. The 1 - a
        // factor below keeps the gain at 1 for a constant signal.
        const double a = std::exp(-2.0 * std::numbers::pi * cornersHz[b] / responseRate);
        bands[b].resize(x.size());
        std::array<double, 4> y{};
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Read before the subtraction below alters it. The next, higher corner then filters
            // only what this band left over.
            double v = rest[i];
            for (auto& section : y)
                v = section = (1.0 - a) * v + a * section;
            bands[b][i] = v;
            rest[i] -= v;
        }
    }
    bands[3] = rest;
    return bands;
}

// Discrete reflections: sparse taps, each smeared a little more the later it comes, with different times and gains
// on the two channels.
void addReflections(const SpaceDesign& d, double firstPeak, Random& random, std::vector<double>& left,
                    std::vector<double>& right)
{
    const double start = d.preDelayMs * 0.001 * responseRate;
    const double span = d.reflectionSpanMs * 0.001 * responseRate;
    for (int r = 0; r < d.reflections; ++r)
    {
        // The exponent crowds the taps towards the start: halfway through the count, 0.5 becomes
        // about 0.41. A single reflection is handled apart, as it would divide zero by zero.
        const double position = d.reflections == 1 ? 0.0 : std::pow(static_cast<double>(r) / (d.reflections - 1), 1.3);
        const double gain = firstPeak * (r == 0 ? 1.0 : random.between(0.45, 0.9) * (1.0 - 0.5 * position));
        for (auto* channel : {&left, &right})
        {
            // The first tap is only ever moved later, so its centre never precedes the pre-delay;
            // the others shift up to 20 samples either way, about 0.45 ms.
            const double jitter = r == 0 ? random.between(0.0, 8.0) : random.between(-20.0, 20.0);
            const auto at = static_cast<long>(start + position * span + jitter);
            const double sign = random.uniform() < 0.5 ? -1.0 : 1.0;
            const double channelGain = gain * random.between(0.8, 1.0) * sign;
            // Widens from 1 at the first tap (weights 0.5, 1, 0.5) to 4 at the last.
            const int halfWidth = 1 + static_cast<int>(3.0 * position);
            for (int k = -halfWidth; k <= halfWidth; ++k)
            {
                const long i = at + k;
                // A tap centred on sample 0 reaches back to -1, and late ones may pass the end;
                // those parts are dropped.
                if (i >= 0 && i < static_cast<long>(channel->size()))
                    (*channel)[static_cast<size_t>(i)] +=
                        channelGain * (1.0 - std::abs(k) / static_cast<double>(halfWidth + 1));
            }
        }
    }
}

// The dense tail: band-split noise, each band decaying at its own rate, after a rise.
std::vector<double> tail(const SpaceDesign& d, const std::vector<double>& noise)
{
    const auto bands = splitBands(noise);
    const double start = d.preDelayMs * 0.001 * responseRate;
    const double rise = std::max(1.0, d.buildUpMs * 0.001 * responseRate);
    std::vector<double> out(noise.size(), 0.0);
    for (size_t b = 0; b < 4; ++b)
    {
        // The sample at which this band is down 60 dB: length 8820 with a factor of 0.5 gives
        // 4410.
        const double bandLength = d.length * d.bandDecay[b];
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = static_cast<double>(i);
            if (t < start)
                continue;
            // Time counts from sample 0, not from the pre-delay, so the end point stays put. With
            // a curve of 1.5, halfway is about -21 dB instead of -30.
            const double decayDb = -60.0 * std::pow(t / bandLength, d.decayCurve);
            const double envelope = std::pow(10.0, decayDb / 20.0) * (1.0 - std::exp(-(t - start) / rise));
            out[i] += d.bandGain[b] * envelope * bands[b][i];
        }
    }
    return out;
}

double energy(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return sum;
}

// Rounds off the few tail peaks above the knee, so that a dense short room stays inside the peak range.
double limitPeak(double x, double knee, double ceiling)
{
    const double magnitude = std::abs(x);
    if (magnitude <= knee)
        return x;
    // Leaves the knee with slope 1, so there is no kink, and approaches the ceiling without
    // passing it: with 0.4 and 0.49, an input of 0.49 becomes about 0.469. The ceiling must lie
    // above the knee.
    const double limited = knee + (ceiling - knee) * std::tanh((magnitude - knee) / (ceiling - knee));
    return std::copysign(limited, x);
}

} // namespace

std::vector<SpaceDesign> builtInDesigns()
{
    using enum SpaceKind;
    struct Entry
    {
        SpaceKind kind;
        int length;
    };
    // The position sets the seed, so inserting or moving an entry changes the responses that
    // follow as well.
    constexpr std::array<Entry, 25> entries{{
        {room, 8378},        {ambience, 5956}, {chamber, 8891},  {room, 8091},     {ambience, 6834},
        {chamber, 9102},     {room, 9529},     {chamber, 9755},  {ambience, 7114}, {room, 7225},
        {ambience, 7463},    {room, 8360},     {chamber, 6987},  {ambience, 4677}, {ambience, 4377},
        {hall, 176401},      {plate, 99831},   {hall, 176401},   {plate, 14314},   {cathedral, 264600},
        {cathedral, 321087}, {plate, 174597},  {chamber, 97020}, {hall, 176400},   {plate, 123480},
    }};
    std::vector<SpaceDesign> designs;
    for (size_t i = 0; i < entries.size(); ++i)
        designs.push_back(design(entries[i].kind, entries[i].length, 1000 + i));
    return designs;
}

StereoResponse synthesise(const SpaceDesign& d)
{
    Random random(d.seed);
    const auto n = static_cast<size_t>(d.length);

    std::vector<double> noiseA(n), noiseB(n);
    for (size_t i = 0; i < n; ++i)
    {
        noiseA[i] = random.gaussian();
        noiseB[i] = random.gaussian();
    }
    // Mostly independent channels: the right one shares a little of the left one's noise.
    const double shared = std::sqrt(1.0 - d.width * d.width);
    // The two weights have squares summing to 1, so the noise keeps its variance: a width of 0.96
    // mixes in 0.28 of the left.
    for (size_t i = 0; i < n; ++i)
        noiseB[i] = d.width * noiseB[i] + shared * noiseA[i];

    auto tailLeft = tail(d, noiseA);
    auto tailRight = tail(d, noiseB);

    std::vector<double> left(n, 0.0), right(n, 0.0);
    addReflections(d, traitsOf(d.kind).firstReflection, random, left, right);

    // The reflections keep their level; the tail makes up the rest of the energy.
    const double targetEnergy = d.norm * d.norm;
    // Averaged over both channels because one tail gain serves both, which preserves the level
    // difference between them.
    const double reflectionEnergy = 0.5 * (energy(left) + energy(right));
    const double tailEnergy = 0.5 * (energy(tailLeft) + energy(tailRight));
    if (reflectionEnergy >= targetEnergy)
        throw std::logic_error("early reflections carry more than the whole response's energy");
    // Energies are added as if taps and tail were uncorrelated: a norm of 4 asks for 16, so
    // reflections holding 6 leave 10 for the tail. The check above keeps the root real.
    const double tailGain = std::sqrt((targetEnergy - reflectionEnergy) / tailEnergy);

    // A short fade to silence at the end.
    const auto fade = static_cast<double>(std::max<size_t>(256, n / 12));
    StereoResponse out;
    out.left.resize(n);
    out.right.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Runs from n down to 1, so the last sample is close to zero but not exactly zero.
        const double toEnd = static_cast<double>(n - i);
        const double fadeGain =
            toEnd >= fade ? 1.0 : std::pow(std::sin(0.5 * std::numbers::pi * toEnd / (fade + 1.0)), 2.0);
        out.left[i] = static_cast<float>(limitPeak((left[i] + tailGain * tailLeft[i]) * fadeGain, 0.4, 0.49));
        out.right[i] = static_cast<float>(limitPeak((right[i] + tailGain * tailRight[i]) * fadeGain, 0.4, 0.49));
    }
    return out;
}
