#include "ModelHarness.h"
#include "models/chorus/QorVantiqDSP.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

// The chorus with clicks and a scope: the dry mix, where each voice engine's lines sit at rest and how far they
// sweep, and that the lines never play stale audio.

namespace
{

using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;

constexpr double rate = 44100.0;

struct Voice
{
    float mode;
    const char* depthRow;
    double restSeconds; // where every line of the engine sits with its depth row at 0
    double spread;      // how far the lines may still move there
};

// Dimension: both lines at the first base delay; Ensemble: 0.5 ms. The Symphonic depth row starts at 0.3, so its
// lines still swing by 0.3 of (2 + 1.5) ms around 3.9 ms. A click's peak may land a few samples late.
constexpr double clickSlack = 0.0002;
constexpr Voice voices[] = {
    {0.0f, "Dimension1 Depth", 0.0041, clickSlack},
    {1.0f, "Ensemble1 Depth", 0.0005, clickSlack},
    {2.0f, "Symphonic1 Depth", 0.0039, 0.3 * (0.002 + 0.0015) + clickSlack},
};

// Peak positions (s) of the response to clicks every quarter second, each within its own window.
std::vector<double> clickDelays(QorVantiqDSP& model, double seconds)
{
    Signal in(static_cast<size_t>(seconds * rate), 0.0f);
    const auto every = static_cast<size_t>(0.25 * rate);
    for (size_t at = every; at + every <= in.size(); at += every)
        in[at] = 0.5f;
    const Signal out = runModel(model, {in, in})[0];
    std::vector<double> delays;
    for (size_t at = every; at + every <= out.size(); at += every)
    {
        const auto begin = out.begin() + static_cast<long>(at);
        const auto it = std::max_element(begin, begin + static_cast<long>(0.03 * rate),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        delays.push_back(static_cast<double>(it - begin) / rate);
    }
    return delays;
}

std::unique_ptr<QorVantiqDSP> wetOnly(const Voice& v, float depth)
{
    auto made = std::make_unique<QorVantiqDSP>();
    QorVantiqDSP& model = *made;
    model.prepare(2, 2, static_cast<float>(rate));
    model.reset();
    setRow(model, "Input Mode", v.mode);
    setRow(model, "Mix", 100.0f);
    setRow(model, v.depthRow, depth);
    return made;
}

TEST(Chorus, MixZeroIsTheInput)
{
    QorVantiqDSP model;
    model.prepare(2, 2, static_cast<float>(rate));
    setRow(model, "Mix", 0.0f);
    const Signal left = qor::test::noise(4096, 0.5, 1), right = qor::test::noise(4096, 0.5, 2);
    EXPECT_EQ(runModel(model, {left, right}), (std::vector<Signal>{left, right}));
}

TEST(Chorus, MetersOutsideTheTableReadAsNone)
{
    QorVantiqDSP model;
    model.prepare(2, 2, static_cast<float>(rate));
    model.reset();
    runModel(model, {qor::test::noise(4096, 0.5, 3), qor::test::noise(4096, 0.5, 5)});
    for (int index : {-1, -100, 100, 1000})
        EXPECT_EQ(model.getMeter(index), -1000.0f) << index;
}

TEST(Chorus, EachVoiceRestsAtItsBaseDelayAndSweepsWithDepth)
{
    for (const Voice& v : voices)
    {
        SCOPED_TRACE(v.depthRow);
        for (double d : clickDelays(*wetOnly(v, 0.0f), 2.0))
            EXPECT_NEAR(d, v.restSeconds, v.spread);

        const std::vector<double> delays = clickDelays(*wetOnly(v, 100.0f), 4.0);
        const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
        EXPECT_GT(*longest - *shortest, 0.0005);
    }
}

TEST(Chorus, ASyncedVoiceSweepsOncePerNote)
{
    // A quarter note at 120 bpm is 2 Hz: clicks a quarter second apart meet the sweep at the same point every
    // other time. The free-running 0.51 Hz does not repeat so.
    constexpr int noteRow = QorVantiqDSP::dimension1 + 5;
    constexpr int syncRow = QorVantiqDSP::dimension1 + 6;
    for (bool synced : {true, false})
    {
        auto model = wetOnly(voices[0], 100.0f);
        model->setParameter(noteRow, false, 8.0f);
        model->setParameter(syncRow, false, synced ? 1.0f : 0.0f);
        model->setTempo(120.0f);
        const std::vector<double> d = clickDelays(*model, 6.0);
        double largest = 0.0;
        for (size_t i = 0; i + 2 < d.size(); ++i)
            largest = std::max(largest, std::fabs(d[i + 2] - d[i]));
        if (synced)
            EXPECT_LT(largest, 3.0 / rate);
        else
            EXPECT_GT(largest, 10.0 / rate);
    }
}

TEST(Chorus, NothingIsLeftShortlyAfterTheInputStopsEvenAtTheWidestSweep)
{
    QorVantiqDSP model;
    model.prepare(2, 2, static_cast<float>(rate));
    model.reset();
    setRow(model, "Mix", 100.0f);
    setRow(model, "Dimension1 Mode2", 1.0f);
    setRow(model, "Random", 100.0f);
    setRow(model, "Dimension1 Depth", 100.0f);
    // Clicks over several sweeps: each is heard within a few tens of milliseconds, then nothing until the next.
    Signal in(static_cast<size_t>(12.0 * rate), 0.0f);
    const auto every = static_cast<size_t>(0.5 * rate);
    for (size_t at = every; at < in.size(); at += every)
        in[at] = 0.5f;
    const auto out = runModel(model, {in, in});
    for (const Signal& channel : out)
        for (size_t at = every; at + every <= channel.size(); at += every)
        {
            EXPECT_GT(qor::test::peak(std::span(channel).subspan(at, static_cast<size_t>(0.05 * rate))), 0.01);
            EXPECT_LT(qor::test::peak(std::span(channel).subspan(at + static_cast<size_t>(0.1 * rate),
                                                                 static_cast<size_t>(0.35 * rate))),
                      1e-4)
                << "after the click at " << static_cast<double>(at) / rate << " s";
        }
}

TEST(Chorus, SwitchedOffItRampsSlowlyToTheInputWhileTheVoicesRunOn)
{
    QorVantiqDSP model;
    model.prepare(2, 2, static_cast<float>(rate));
    model.setActive(0);
    const Signal noise = qor::test::noise(2500 * blockSize, 0.5, 4);
    const auto halfway = runModel(model, {noise, noise});
    EXPECT_NE(halfway[0], noise); // 0.0002 a block: halfway after 2500 blocks
    runModel(model, {noise, noise});
    EXPECT_EQ(runModel(model, {noise, noise}), (std::vector<Signal>{noise, noise}));
}

} // namespace
