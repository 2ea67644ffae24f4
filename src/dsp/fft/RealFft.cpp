#include "dsp/fft/RealFft.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

struct RealFft::Library
{
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
    std::vector<kiss_fft_cpx> bins;

    ~Library()
    {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
};

RealFft::RealFft(int size) : n(size), half(size / 2)
{
    assert(size >= 2 && (size & (size - 1)) == 0);

    for (int i = 0, j = 0; i < half; ++i)
    {
        if (i < j)
        {
            swapPairs.push_back(i);
            swapPairs.push_back(j);
        }
        int bit = half >> 1;
        while (bit > 0 && (j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }

    cosTable.resize(static_cast<size_t>(half));
    sinTable.resize(static_cast<size_t>(half));
    for (int k = 0; k < half; ++k)
    {
        const double angle = 2.0 * std::numbers::pi * k / n;
        cosTable[static_cast<size_t>(k)] = static_cast<float>(std::cos(angle));
        sinTable[static_cast<size_t>(k)] = static_cast<float>(std::sin(angle));
    }

    // Radix-4 stages while a whole one fits below the final stage, then one radix-4 or radix-2 stage to finish.
    int span = 1;
    while (4 * span < half)
    {
        spans.push_back(span);
        span *= 4;
    }
    if (4 * span == half)
        spans.push_back(span);
    else if (2 * span == half)
    {
        spans.push_back(span);
        lastStageIsRadix2 = true;
    }
    passes = std::max(1, static_cast<int>(spans.size()));

    library = std::make_unique<Library>();
    library->forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    library->inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    library->bins.resize(static_cast<size_t>(half + 1));
    if (library->forward == nullptr || library->inverse == nullptr)
        throw std::bad_alloc();
}

RealFft::~RealFft() = default;

int RealFft::rdftStaged(FftDirection direction, float* data, int pass)
{
    const bool last = pass == passes - 1;
    const bool hasStage = pass < static_cast<int>(spans.size());
    if (direction == FftDirection::forward)
    {
        if (pass == 0)
            bitReverse(data);
        if (hasStage)
            runStage(data, pass, 1.0f);
        if (last)
            splitSpectrum(data);
    }
    else
    {
        if (pass == 0)
        {
            joinSpectrum(data);
            bitReverse(data);
        }
        if (hasStage)
            runStage(data, pass, -1.0f);
    }
    return last ? 1 : 0;
}

void RealFft::rdft(FftDirection direction, float* data)
{
    for (int pass = 0; pass < passes; ++pass)
        rdftStaged(direction, data, pass);
}

void RealFft::bitReverse(float* data) const
{
    for (size_t p = 0; p < swapPairs.size(); p += 2)
    {
        const int a = 2 * swapPairs[p];
        const int b = 2 * swapPairs[p + 1];
        std::swap(data[a], data[b]);
        std::swap(data[a + 1], data[b + 1]);
    }
}

void RealFft::runStage(float* data, int stage, float sign) const
{
    const int span = spans[static_cast<size_t>(stage)];
    const bool isLast = stage == static_cast<int>(spans.size()) - 1;
    if (isLast && lastStageIsRadix2)
        radix2Stage(data, span, sign);
    else
        radix4Stage(data, span, sign);
}

// One decimation-in-time level on bit-reversed data: butterflies between points span apart, with the twiddle
// e^(sign·iπj/span). The table holds e^(2πik/N), so that twiddle sits at k = j·N/(2·span).
void RealFft::radix2Stage(float* data, int span, float sign) const
{
    const int stride = n / (2 * span);
    for (int group = 0; group < half; group += 2 * span)
    {
        for (int j = 0; j < span; ++j)
        {
            const float wr = cosTable[static_cast<size_t>(j * stride)];
            const float wi = sign * sinTable[static_cast<size_t>(j * stride)];
            float* a = data + 2 * (group + j);
            float* b = a + 2 * span;
            const float tr = wr * b[0] - wi * b[1];
            const float ti = wr * b[1] + wi * b[0];
            b[0] = a[0] - tr;
            b[1] = a[1] - ti;
            a[0] += tr;
            a[1] += ti;
        }
    }
}

// Two decimation-in-time levels (span and 2·span) in one sweep over groups of four points.
void RealFft::radix4Stage(float* data, int span, float sign) const
{
    const int stride = n / (4 * span);
    for (int group = 0; group < half; group += 4 * span)
    {
        for (int j = 0; j < span; ++j)
        {
            // w1 = e^(sign·iπj/span) for the inner level, w2 = e^(sign·iπj/(2·span)) for the outer one.
            const float w1r = cosTable[static_cast<size_t>(2 * j * stride)];
            const float w1i = sign * sinTable[static_cast<size_t>(2 * j * stride)];
            const float w2r = cosTable[static_cast<size_t>(j * stride)];
            const float w2i = sign * sinTable[static_cast<size_t>(j * stride)];

            float* p0 = data + 2 * (group + j);
            float* p1 = p0 + 2 * span;
            float* p2 = p1 + 2 * span;
            float* p3 = p2 + 2 * span;

            const float t1r = w1r * p1[0] - w1i * p1[1];
            const float t1i = w1r * p1[1] + w1i * p1[0];
            const float t3r = w1r * p3[0] - w1i * p3[1];
            const float t3i = w1r * p3[1] + w1i * p3[0];

            const float b0r = p0[0] + t1r, b0i = p0[1] + t1i;
            const float b1r = p0[0] - t1r, b1i = p0[1] - t1i;
            const float b2r = p2[0] + t3r, b2i = p2[1] + t3i;
            const float b3r = p2[0] - t3r, b3i = p2[1] - t3i;

            // The odd outer pair's twiddle is w2 turned by a quarter: sign·i·w2.
            const float u2r = w2r * b2r - w2i * b2i;
            const float u2i = w2r * b2i + w2i * b2r;
            const float v3r = w2r * b3r - w2i * b3i;
            const float v3i = w2r * b3i + w2i * b3r;
            const float u3r = -sign * v3i;
            const float u3i = sign * v3r;

            p0[0] = b0r + u2r;
            p0[1] = b0i + u2i;
            p2[0] = b0r - u2r;
            p2[1] = b0i - u2i;
            p1[0] = b1r + u3r;
            p1[1] = b1i + u3i;
            p3[0] = b1r - u3r;
            p3[1] = b1i - u3i;
        }
    }
}

// The half-size transform Z of z[m] = x[2m] + i·x[2m + 1] holds the even and odd halves' transforms E and O:
// E[k] = (Z[k] + conj Z[M - k]) / 2, O[k] = -i (Z[k] - conj Z[M - k]) / 2, and Y[k] = E[k] + e^(2πik/N)·O[k],
// Y[M - k] = conj(E[k] - e^(2πik/N)·O[k]).
void RealFft::splitSpectrum(float* data) const
{
    const float dc = data[0];
    const float odd = data[1];
    data[0] = dc + odd;
    data[1] = dc - odd;

    for (int k = 1, m = half - 1; k < m; ++k, --m)
    {
        float* a = data + 2 * k;
        float* b = data + 2 * m;
        const float er = 0.5f * (a[0] + b[0]);
        const float ei = 0.5f * (a[1] - b[1]);
        const float or_ = 0.5f * (a[1] + b[1]);
        const float oi = -0.5f * (a[0] - b[0]);
        const float wr = cosTable[static_cast<size_t>(k)];
        const float wi = sinTable[static_cast<size_t>(k)];
        const float tr = wr * or_ - wi * oi;
        const float ti = wr * oi + wi * or_;
        a[0] = er + tr;
        a[1] = ei + ti;
        b[0] = er - tr;
        b[1] = -(ei - ti);
    }
    // Bin N/4 equals the half-size transform's middle bin already.
}

// The inverse of splitSpectrum: Z[k] = E[k] + i·O[k] with E[k] = (Y[k] + conj Y[M - k]) / 2 and
// O[k] = e^(-2πik/N) (Y[k] - conj Y[M - k]) / 2.
void RealFft::joinSpectrum(float* data) const
{
    const float dc = data[0];
    const float nyquist = data[1];
    data[0] = 0.5f * (dc + nyquist);
    data[1] = 0.5f * (dc - nyquist);

    for (int k = 1, m = half - 1; k < m; ++k, --m)
    {
        float* a = data + 2 * k;
        float* b = data + 2 * m;
        const float er = 0.5f * (a[0] + b[0]);
        const float ei = 0.5f * (a[1] - b[1]);
        const float dr = 0.5f * (a[0] - b[0]);
        const float di = 0.5f * (a[1] + b[1]);
        const float wr = cosTable[static_cast<size_t>(k)];
        const float wi = -sinTable[static_cast<size_t>(k)];
        const float or_ = wr * dr - wi * di;
        const float oi = wr * di + wi * dr;
        // Z[k] = E + iO, Z[M - k] = conj E + i conj O.
        a[0] = er - oi;
        a[1] = ei + or_;
        b[0] = er + oi;
        b[1] = -ei + or_;
    }
    // The middle bin passes unchanged, as in splitSpectrum.
}

void platformForwardTransform(RealFft& fft, float* data)
{
    auto& lib = *fft.library;
    kiss_fftr(lib.forward, data, lib.bins.data());
    const int half = fft.half;
    data[0] = lib.bins[0].r;
    data[1] = lib.bins[static_cast<size_t>(half)].r;
    for (int k = 1; k < half; ++k)
    {
        data[2 * k] = lib.bins[static_cast<size_t>(k)].r;
        data[2 * k + 1] = -lib.bins[static_cast<size_t>(k)].i;
    }
}

void platformInverseTransform(RealFft& fft, float* data)
{
    auto& lib = *fft.library;
    const int half = fft.half;
    const float gain = 1.0f / static_cast<float>(fft.n);
    lib.bins[0] = {data[0] * gain, 0.0f};
    lib.bins[static_cast<size_t>(half)] = {data[1] * gain, 0.0f};
    for (int k = 1; k < half; ++k)
        lib.bins[static_cast<size_t>(k)] = {data[2 * k] * gain, -data[2 * k + 1] * gain};
    kiss_fftri(lib.inverse, lib.bins.data(), data);
}
