/*
 * Runs the same noise or impulse through two in-place transforms of a RealFft, the staged rdft and
 * the platform pair, and checks each against a direct double-precision DFT, against the other, or
 * by going back to the signal. Both must use one packed layout, since a spectrum from one is
 * handed to the other's inverse. Because the transforms overwrite their input, every run starts
 * from a fresh copy of the signal. Only the staged inverse needs scale() applied afterwards.
 */
#include "dsp/fft/RealFft.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// The layout by its definition: DC, Nyquist, then per bin the cosine sum and the sine sum.
std::vector<double> naiveSpectrum(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> cosines(static_cast<size_t>(n));
    std::vector<double> sines(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        cosines[static_cast<size_t>(i)] = std::cos(2.0 * std::numbers::pi * i / n);
        sines[static_cast<size_t>(i)] = std::sin(2.0 * std::numbers::pi * i / n);
    }
    std::vector<double> out(static_cast<size_t>(n));
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j)
        {
            // Cosine and sine repeat every n steps, so the product reduced modulo n indexes a
            // table of one period: for n = 8, j = 5, k = 3 the index is 15 % 8 = 7.
            const auto index = static_cast<size_t>((static_cast<long>(j) * k) % n);
            re += x[static_cast<size_t>(j)] * cosines[index];
            // The sine sum is added with a plus sign, so the stored value is the negative of the
            // imaginary part under the usual exp(-i...) convention.
            im += x[static_cast<size_t>(j)] * sines[index];
        }
        // The sine sums of bins 0 and n/2 are zero, which lets their cosine sums share the first
        // two slots. With n = 8, bins 1 to 3 then fill slots 2 to 7; with n = 2 no pair is
        // written.
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else
        {
            out[static_cast<size_t>(2 * k)] = re;
            out[static_cast<size_t>(2 * k + 1)] = im;
        }
    }
    return out;
}

// The length of a sets the range, so b must be at least as long.
double largestDifference(const std::vector<float>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Widening to double is exact and selects the overload above, so this does not call itself.
    return largestDifference(a, std::vector<double>(b.begin(), b.end()));
}

void stagedForward(RealFft& fft, std::vector<float>& data)
{
    fft.rdft(FftDirection::forward, data.data());
}

} // namespace

TEST(RealFft, BothEnginesMatchANaiveDft)
{
    for (int n : {2, 4, 8, 16, 32, 128, 1024, 4096, 8192})
    {
        const auto signal = qor::test::noise(n, 1.0, static_cast<unsigned>(n));
        const auto expected = naiveSpectrum(signal);
        // Single precision: a few parts in ten million of the largest bin.
        double largest = 0.0;
        for (double v : expected)
            largest = std::max(largest, std::abs(v));
        // Rounding error follows the size of the largest bin, not of the bin being compared, so
        // one absolute limit serves the whole spectrum: a largest bin of 100 allows 2e-4.
        const double tolerance = 2e-6 * largest;

        RealFft fft(n);
        auto staged = signal;
        stagedForward(fft, staged);
        EXPECT_LT(largestDifference(staged, expected), tolerance) << n << " points, staged";

        auto whole = signal;
        platformForwardTransform(fft, whole.data());
        EXPECT_LT(largestDifference(whole, expected), tolerance) << n << " points, whole";
    }
}

TEST(RealFft, InversesReturnTheSignal)
{
    for (int n : {2, 16, 512, 4096, 65536})
    {
        const auto signal = qor::test::noise(n, 1.0, 7);
        RealFft fft(n);

        auto staged = signal;
        fft.rdft(FftDirection::forward, staged.data());
        fft.rdft(FftDirection::inverse, staged.data());
        // The staged round trip comes back multiplied by a constant, which scale() removes. The
        // platform round trip below is compared without this step.
        for (auto& v : staged)
            v *= fft.scale();
        EXPECT_LT(largestDifference(staged, signal), 1e-5) << n << " points, staged";

        auto whole = signal;
        platformForwardTransform(fft, whole.data());
        platformInverseTransform(fft, whole.data());
        EXPECT_LT(largestDifference(whole, signal), 1e-5) << n << " points, whole";
    }
}

TEST(RealFft, StagedInverseOfAWholeSpectrumMatches)
{
    // Spectra made by one engine are undone by the other: the convolver mixes them.
    const int n = 8192;
    const auto signal = qor::test::noise(n, 1.0, 3);
    RealFft fft(n);
    auto data = signal;
    platformForwardTransform(fft, data.data());
    // The staged inverse decides the scaling, so scale() is needed although the forward transform
    // was the platform's.
    fft.rdft(FftDirection::inverse, data.data());
    for (auto& v : data)
        v *= fft.scale();
    EXPECT_LT(largestDifference(data, signal), 1e-5);
}

TEST(RealFft, LargeSizesAgreeBetweenEngines)
{
    for (int n : {16384, 32768, 65536})
    {
        const auto signal = qor::test::noise(n, 1.0, 11);
        RealFft fft(n);
        auto staged = signal;
        fft.rdft(FftDirection::forward, staged.data());
        auto whole = signal;
        platformForwardTransform(fft, whole.data());
        // Noise bins grow with the square root of n, and the limit grows with them: 2e-6 * 128 * 8
        // = 0.002 at 16384 points, twice that at 65536.
        EXPECT_LT(largestDifference(staged, whole), 2e-6 * std::sqrt(n) * 8) << n;
    }
}

TEST(RealFft, PassCountsAndCompletionFlag)
{
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type.
    for (const auto& [n, passes] : {std::pair{4096, 6}, {8192, 6}, {16384, 7}, {32768, 7}, {65536, 8}})
    {
        RealFft fft(n);
        // A wrong count ends the test here, before the loop relies on it.
        ASSERT_EQ(fft.passCount(), passes) << n;

        const auto signal = qor::test::noise(n, 1.0, 5);
        auto staged = signal;
        for (int pass = 0; pass < passes; ++pass)
            EXPECT_EQ(fft.rdftStaged(FftDirection::forward, staged.data(), pass), pass == passes - 1 ? 1 : 0)
                << n << " pass " << pass;
        auto whole = signal;
        fft.rdft(FftDirection::forward, whole.data());
        // The comparison is exact: running the passes in order on one buffer must give the same
        // floats as a single rdft call.
        EXPECT_EQ(staged, whole) << n;
    }
}

TEST(RealFft, UnitImpulseHasAFlatRealSpectrum)
{
    const int n = 256;
    RealFft fft(n);
    std::vector<float> staged(n, 0.0f), whole(n, 0.0f);
    staged[0] = whole[0] = 1.0f;
    fft.rdft(FftDirection::forward, staged.data());
    platformForwardTransform(fft, whole.data());
    for (int i = 0; i < n; ++i)
    {
        // An impulse at sample 0 makes every cosine sum 1 and every sine sum 0. Slots 0 and 1 are
        // both cosine sums, so the odd slots are zero only from 3 on.
        const float expected = (i < 2 || i % 2 == 0) ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(staged[static_cast<size_t>(i)], expected) << i;
        EXPECT_FLOAT_EQ(whole[static_cast<size_t>(i)], expected) << i;
    }
}
