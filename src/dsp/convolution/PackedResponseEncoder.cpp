/*
 * Packs float responses into the bit stream that decodeFrame and unpackSamples read. Samples are
 * quantised to integers, two channels are turned into sum and difference, and each block of 512
 * becomes one frame per coded channel. For a frame, a predictor is chosen by trial, its residuals
 * are split into groups of 32, and each group gets the bit width that codes it most cheaply among
 * a few candidates. The prediction arithmetic, field order and code lengths here must match the
 * decoder bit for bit. Input that the format can't hold throws std::range_error.
 */
#include "dsp/convolution/PackedResponseEncoder.h"

#include "dsp/convolution/PackedImpulseResponses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <stdexcept>

namespace
{

// Appends bit fields to the vector, least significant bit first. Fewer than 32 bits stay pending
// between calls, so the vector's size is only final after flushToWord.
class BitWriter
{
public:
    explicit BitWriter(std::vector<std::uint32_t>& target) : words(target) {}

    void put(std::uint32_t value, int n)
    {
        // The mask is computed in 64 bits so that n = 32 works. At most 31 pending bits plus 32
        // new ones fit in the 64-bit accumulator.
        pending |= static_cast<std::uint64_t>(value & static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1)) << count;
        count += n;
        while (count >= 32)
        {
            words.push_back(static_cast<std::uint32_t>(pending));
            pending >>= 32;
            count -= 32;
        }
    }

    void flushToWord()
    {
        // Pads with zeros to the next word; on a word boundary it adds nothing.
        if (count > 0)
            put(0, 32 - count);
    }

private:
    std::vector<std::uint32_t>& words;
    std::uint64_t pending = 0;
    int count = 0;
};

// Eight prefix bits and 24 low bits fill exactly the 32 bits the decoder peeks at for one
// residual.
constexpr int maxWidth = 24;

// The defaults predict the previous sample. Because the weights sum to -16, a constant signal
// leaves residuals of zero.
struct Predictor
{
    int a = -16; // weight of s[k-1] times -16
    int b = 0;   // weight of s[k-2] times -16
    [[nodiscard]] int c() const { return -16 - a - b; }
};

// Returns minus the prediction, so callers add it to the sample to get the residual: with the
// default weights, 100 followed by 103 gives -100 and a residual of 3. k must be at least 3.
std::int32_t prediction(const Predictor& p, const std::int32_t* s, int k)
{
    // The decoder's 32-bit arithmetic; the sample range keeps the sum inside it.
    return (p.a * s[k - 1] + p.b * s[k - 2] + p.c() * s[k - 3]) >> 4;
}

// Bits in the prefix of a high part from -8 to 7: the run plus its closing bit, or eight without a
// closing bit at both ends. 0 and -1 are the shortest, with two bits.
int codeLength(int high)
{
    if (high >= 0)
        return high == 7 ? 8 : high + 2;
    return high == -8 ? 8 : 1 - high;
}

bool fits(std::int64_t residual, int width)
{
    // The shift rounds down, so width 0 holds -8 to 7 and width 2 holds -32 to 31.
    const std::int64_t high = residual >> width;
    return high >= -8 && high <= 7;
}

// Exact size of a group, including its 5-bit width field. The residuals must fit the width; one
// that fits also fits every larger width.
int groupBits(const std::int64_t* residuals, int width)
{
    int bits = 5;
    for (int i = 0; i < packedGroupSamples; ++i)
        bits += codeLength(static_cast<int>(residuals[i] >> width)) + width;
    return bits;
}

// Rough cost of a predictor, for choosing one: the bit lengths of its residuals.
std::int64_t roughCost(const Predictor& p, const std::int32_t* s)
{
    std::int64_t cost = 0;
    for (int k = 3; k < packedFrameSamples; ++k)
    {
        const std::int64_t r = static_cast<std::int64_t>(s[k]) + prediction(p, s, k);
        // The bit length of the magnitude: 0 costs nothing, 5 costs 3. Prefixes and group widths
        // are left out.
        cost += static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(r < 0 ? -r : r)));
    }
    return cost;
}

// The least-squares weights with the constraint that they sum to 1, then the best rounding near them.
Predictor choosePredictor(const std::int32_t* s)
{
    double xx = 0, xy = 0, yy = 0, xt = 0, yt = 0;
    for (int k = 3; k < packedFrameSamples; ++k)
    {
        // Taking s[k-3] off every term builds the constraint in: the third weight is 1 - w1 - w2,
        // and two unknowns remain.
        const double x = s[k - 1] - s[k - 3];
        const double y = s[k - 2] - s[k - 3];
        const double t = s[k] - s[k - 3];
        xx += x * x;
        xy += x * y;
        yy += y * y;
        xt += x * t;
        yt += y * t;
    }
    Predictor centre;
    const double det = xx * yy - xy * xy;
    // In a silent frame or a straight ramp the equations don't determine both weights (a ramp has
    // x = 2y throughout), so the centre stays at the default predictor. The added 1.0 keeps the
    // threshold above zero for silence.
    if (std::abs(det) > 1e-9 * (xx * yy + 1.0))
    {
        const double w1 = (xt * yy - yt * xy) / det;
        const double w2 = (yt * xx - xt * xy) / det;
        // The limits are what the header's 6-bit and 7-bit fields can hold.
        centre.a = std::clamp(static_cast<int>(std::lround(-16.0 * w1)), -64, -1);
        centre.b = std::clamp(static_cast<int>(std::lround(-16.0 * w2)), -63, 64);
    }

    // Starting from the default predictor means the result never has a higher rough cost than it.
    Predictor best;
    std::int64_t bestCost = roughCost(best, s);
    for (int da = -2; da <= 2; ++da)
        for (int db = -2; db <= 2; ++db)
        {
            // Near a limit several steps clamp to the same weights; the strict comparison below
            // ignores the repeats.
            const Predictor p{std::clamp(centre.a + da, -64, -1), std::clamp(centre.b + db, -63, 64)};
            const std::int64_t cost = roughCost(p, s);
            if (cost < bestCost)
            {
                bestCost = cost;
                best = p;
            }
        }
    return best;
}

void writeResidual(BitWriter& out, std::int64_t residual, int width)
{
    // Rounding down keeps the low bits non-negative: -5 with width 2 is high -2 and low 3, written
    // as two zeros, a one, then the bits of 3.
    const int high = static_cast<int>(residual >> width);
    if (high >= 0)
    {
        const int ones = high == 7 ? 8 : high + 1;
        out.put((1u << ones) - 1, ones);
        // The decoder stops at eight equal bits, so the longest runs take no closing bit.
        if (high != 7)
            out.put(0, 1);
    }
    else
    {
        const int zeros = high == -8 ? 8 : -high;
        out.put(0, zeros);
        if (high != -8)
            out.put(1, 1);
    }
    if (width > 0)
        out.put(static_cast<std::uint32_t>(residual & ((std::int64_t{1} << width) - 1)), width);
}

void writeFrame(std::vector<std::uint32_t>& stream, const std::int32_t* s)
{
    const Predictor p = choosePredictor(s);
    // The first three stay zero. They are coded with their group to keep the decoder in step, but
    // it takes those samples from the header.
    std::array<std::int64_t, packedFrameSamples> residuals{};
    for (int k = 3; k < packedFrameSamples; ++k)
        residuals[static_cast<size_t>(k)] = static_cast<std::int64_t>(s[k]) + prediction(p, s, k);

    // An index rather than a pointer, because the vector may reallocate while the frame is
    // written.
    const size_t start = stream.size();
    BitWriter out(stream);
    out.put(0, 9); // the length, filled in below
    out.put(static_cast<std::uint32_t>(p.a + 64), 6);
    out.put(static_cast<std::uint32_t>(p.b + 63), 7);
    // Two's complement in 24 bits; the decoder extends the sign.
    for (int k = 0; k < 3; ++k)
        out.put(static_cast<std::uint32_t>(s[k]) & 0xffffffu, 24);

    for (int group = 0; group < packedFrameSamples / packedGroupSamples; ++group)
    {
        const std::int64_t* r = residuals.data() + group * packedGroupSamples;
        int width = 0;
        // Finds the smallest width that holds all 32 residuals; passing maxWidth means that none
        // does.
        while (width <= maxWidth && !std::all_of(r, r + packedGroupSamples, [&](auto v) { return fits(v, width); }))
            ++width;
        if (width > maxWidth)
            throw std::range_error("a residual is too large for the packed format");
        // A wider field can still be cheaper when it shortens the prefixes.
        int bestWidth = width;
        // Thirty-two residuals of 7 fit width 0 in 261 bits, but take 197 at width 1 and 165 at
        // width 2. Width 3 also needs 165, so the narrower one stays.
        for (int w = width + 1; w <= std::min(maxWidth, width + 3); ++w)
            if (groupBits(r, w) < groupBits(r, bestWidth))
                bestWidth = w;
        out.put(static_cast<std::uint32_t>(bestWidth), 5);
        for (int i = 0; i < packedGroupSamples; ++i)
            writeResidual(out, r[i], bestWidth);
    }
    out.flushToWord();

    const size_t words = stream.size() - start;
    // The limit can be reached: 16 groups with width 24 and eight-bit prefixes would need 518
    // words, more than the 9-bit length field can tell.
    if (words > 512)
        throw std::range_error("a packed frame is longer than 512 words");
    // The length field is the lowest nine bits of the first word and was written as zeros, so an
    // OR fills it in.
    stream[start] |= static_cast<std::uint32_t>(words - 1);
}

std::uint32_t floatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

double norm(std::span<const float> samples)
{
    double sum = 0.0;
    for (float v : samples)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum);
}

std::vector<std::uint32_t> header(PackedChannelMode mode, size_t length, float l2Norm)
{
    return {static_cast<std::uint32_t>(mode), static_cast<std::uint32_t>(length), floatBits(l2Norm)};
}

// The channel cut into frames of 512, the last one padded with zeros.
template <typename Frames>
void forEachFrame(const std::vector<std::int32_t>& channel, Frames&& frames)
{
    std::array<std::int32_t, packedFrameSamples> block{};
    for (size_t i = 0; i < channel.size(); i += packedFrameSamples)
    {
        // Without this a short last frame would keep the tail of the block before it. The callback
        // sees the same buffer each time and must not keep the pointer.
        block.fill(0);
        std::copy(channel.begin() + static_cast<std::ptrdiff_t>(i),
                  channel.begin() + static_cast<std::ptrdiff_t>(std::min(channel.size(), i + packedFrameSamples)),
                  block.begin());
        frames(i, block.data());
    }
}

} // namespace

std::vector<std::int32_t> quantiseChannel(std::span<const float> samples)
{
    std::vector<std::int32_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double scaled = std::round(static_cast<double>(samples[i]) * 2097152.0);
        // The limit is 2^22, half the signed 24-bit range, so that the sum of two channels still
        // fits the 24-bit starting samples.
        if (std::abs(scaled) >= 8388608.0 / 2.0)
            throw std::range_error("a sample is outside the packed format's range");
        out[i] = static_cast<std::int32_t>(scaled);
    }
    return out;
}

// An odd difference moves right one step towards left, which can't take it out of range: left 10
// and right 7 become 10 and 8. left needs at least as many samples as right.
void makeDifferencesEven(std::span<const std::int32_t> left, std::span<std::int32_t> right)
{
    for (size_t i = 0; i < right.size(); ++i)
        if (((left[i] - right[i]) & 1) != 0)
            right[i] += right[i] < left[i] ? 1 : -1;
}

std::vector<std::uint32_t> packMonoResponse(std::span<const float> samples)
{
    auto stream = header(PackedChannelMode::mono, samples.size(), static_cast<float>(norm(samples)));
    forEachFrame(quantiseChannel(samples), [&](size_t, const std::int32_t* block) { writeFrame(stream, block); });
    return stream;
}

std::vector<std::uint32_t> packStereoResponse(std::span<const float> left, std::span<const float> right)
{
    assert(left.size() == right.size());
    // The mean of the two channels' norms, taken before quantisation.
    const float l2Norm = static_cast<float>(0.5 * (norm(left) + norm(right)));
    auto stream = header(PackedChannelMode::sumAndDifference, left.size(), l2Norm);

    const auto l = quantiseChannel(left);
    auto r = quantiseChannel(right);
    makeDifferencesEven(l, r);
    std::vector<std::int32_t> sum(l.size()), difference(l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        sum[i] = l[i] + r[i];
        // Exact, since the differences are even by now: 10 and 8 give sum 18 and difference 1.
        difference[i] = (l[i] - r[i]) / 2;
    }
    // Each block is its sum frame followed by its difference frame.
    forEachFrame(sum,
                 [&](size_t i, const std::int32_t* block)
                 {
                     writeFrame(stream, block);
                     // Starts as zeros, so a short last block is padded like the sum's block.
                     std::array<std::int32_t, packedFrameSamples> d{};
                     std::copy(difference.begin() + static_cast<std::ptrdiff_t>(i),
                               difference.begin() +
                                   static_cast<std::ptrdiff_t>(std::min(difference.size(), i + packedFrameSamples)),
                               d.begin());
                     writeFrame(stream, d.data());
                 });
    return stream;
}
