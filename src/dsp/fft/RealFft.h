#pragma once

#include <memory>
#include <vector>

enum class FftDirection
{
    forward = 1,
    inverse = -1,
};

// Real-input FFT of N points (a power of two, at least 2), in place, in one spectrum layout used everywhere:
// element 0 holds the DC value, element 1 the Nyquist value, then for k = 1 .. N/2 - 1 element 2k holds the real part
// of bin k and element 2k + 1 its imaginary part negated (the sum of x[j]·sin(2πjk/N)). The forward transform is
// unscaled.
//
// Two engines share that layout. The whole transforms (platformForwardTransform and platformInverseTransform) run
// in one call through the library FFT; the inverse there is a true inverse. The staged transform runs our own
// radix-4 FFT one pass per call, so that a large transform can be spread over many audio blocks; its inverse yields
// N/2 times the signal (multiply by scale()), and rdft runs all its passes in one go.
//
// Construction allocates; the transforms never do. One owner uses an object from one thread at a time.
class RealFft
{
public:
    explicit RealFft(int size);
    ~RealFft();

    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    [[nodiscard]] int size() const { return n; }

    // 2 / N: turns the staged inverse into a true inverse.
    [[nodiscard]] float scale() const { return 2.0f / static_cast<float>(n); }

    // Passes of one staged transform: 6 for 4096 and 8192 points, 7 for 16384 and 32768, 8 for 65536.
    [[nodiscard]] int passCount() const { return passes; }

    // One pass of the staged transform. Passes 0 .. passCount() - 1 must run in order on the same data. Returns 1
    // after the pass that completes the transform, 0 before.
    int rdftStaged(FftDirection direction, float* data, int pass);

    // The staged transform in one call.
    void rdft(FftDirection direction, float* data);

    friend void platformForwardTransform(RealFft& fft, float* data);
    friend void platformInverseTransform(RealFft& fft, float* data);

private:
    struct Library;

    void bitReverse(float* data) const;
    void runStage(float* data, int stage, float sign) const;
    void radix4Stage(float* data, int span, float sign) const;
    void radix2Stage(float* data, int span, float sign) const;
    void splitSpectrum(float* data) const; // half-size complex transform -> real spectrum
    void joinSpectrum(float* data) const;  // real spectrum -> input of the half-size complex inverse

    int n = 0;
    int half = 0;                // complex points of the inner transform
    std::vector<int> swapPairs;  // bit-reversal swaps, two indices per pair
    std::vector<float> cosTable; // cos(2πk/N), k < N/2
    std::vector<float> sinTable; // sin(2πk/N), k < N/2
    std::vector<int> spans;      // complex span of each stage's butterflies
    bool lastStageIsRadix2 = false;
    int passes = 1;
    std::unique_ptr<Library> library;
};

// Whole unscaled forward transform in place, in the layout above, through the library FFT.
void platformForwardTransform(RealFft& fft, float* data);

// Whole true inverse (unity gain) in place: the inverse of a product of two spectra is the circular convolution of
// the two signals.
void platformInverseTransform(RealFft& fft, float* data);
