#include "ModelHarness.h"
#include "models/equalisers/EQPultecDSP.h"
#include "models/equalisers/NeumannW495b.h"
#include "models/equalisers/Neve1084.h"
#include "models/equalisers/TAPI550A.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Switched off, an equaliser hands its input on, late by the latency it reports at each oversampling position.
TEST(EqualiserModels, BypassIsTheInputAtTheReportedLatency)
{
    struct Case
    {
        int id;
        int oversampledLatency;
        std::function<std::unique_ptr<TEffect>()> make;
    };
    const Case cases[] = {
        {NeumannW495b::effectId, 3, [] { return std::make_unique<NeumannW495b>(); }},
        {Neve1084::effectId, 6, [] { return std::make_unique<Neve1084>(); }},
        {TAPI550A::effectId, 3, [] { return std::make_unique<TAPI550A>(); }},
        {EQPultecDSP::effectId, 3, [] { return std::make_unique<EQPultecDSP>(); }},
    };
    const std::vector<float> left = qor::test::noise(8 * blockSize, 0.5, 1);
    const std::vector<float> right = qor::test::noise(8 * blockSize, 0.5, 2);
    for (const Case& c : cases)
        for (float oversampling : {0.0f, 1.0f})
        {
            auto model = c.make();
            qor::test::setRow(*model, "Oversampling", oversampling);
            EffectInfo info;
            model->describe(info);
            const int latency = oversampling > 0.5f ? c.oversampledLatency : 0;
            ASSERT_EQ(info.latency, latency) << c.id;
            model->setActive(0);
            const auto out = qor::test::runModel(*model, {left, right});
            for (size_t i = static_cast<size_t>(latency); i < left.size(); ++i)
            {
                ASSERT_EQ(out[0][i], left[i - static_cast<size_t>(latency)]) << c.id << " at " << i;
                ASSERT_EQ(out[1][i], right[i - static_cast<size_t>(latency)]) << c.id << " at " << i;
            }
        }
}

} // namespace
