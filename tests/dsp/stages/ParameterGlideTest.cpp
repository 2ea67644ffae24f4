/*
 * Advances a glide step by step from a start value to its target, checking the value after each
 * step, when it goes inactive, and that a further step changes nothing.
 */
#include "dsp/stages/ParameterGlide.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(ParameterGlide, StepsAndStopsOnTheTarget)
{
    struct Case
    {
        const char* name;
        bool multiplicative;
        bool coarse;
        float from;
        float to;
        std::vector<float> steps;
    };
    // The last step is cut short at the target. Dividing 1.0 by 1.005 gives 0.99502, then 0.99007;
    // a third division would give 0.98515, past 0.99, so 0.99 is the result.
    const Case cases[] = {
        {"fine, up", false, false, 0.0f, 0.0025f, {0.001f, 0.002f, 0.0025f}},
        {"coarse, down", false, true, 0.05f, 0.025f, {0.04f, 0.03f, 0.025f}},
        {"multiplicative, up", true, false, 1.0f, 1.01f, {1.005f, 1.01f}},
        {"multiplicative, down", true, false, 1.0f, 0.99f, {0.99502486f, 0.99502486f * 0.99502486f, 0.99f}},
        {"already there", false, false, 0.3f, 0.3f, {0.3f}},
    };
    for (const Case& c : cases)
    {
        ParameterGlide glide;
        glide.current = c.from;
        glide.target = c.to;
        glide.multiplicative = c.multiplicative;
        glide.coarse = c.coarse;
        glide.active = true;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            EXPECT_TRUE(glide.step()) << c.name;
            EXPECT_FLOAT_EQ(glide.current, c.steps[i]) << c.name << ", step " << i;
            // The step that lands still returns true, yet already clears active; a glide starting
            // on its target does both at once.
            EXPECT_EQ(glide.active, i + 1 < c.steps.size()) << c.name << ", step " << i;
        }
        EXPECT_EQ(glide.current, c.to) << c.name;
        EXPECT_FALSE(glide.step()) << c.name;
        EXPECT_EQ(glide.current, c.to) << c.name;
    }
}

} // namespace
