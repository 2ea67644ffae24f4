/*
 * Runs the layout solver's own JUCE unit test under GoogleTest, then checks its linear system
 * directly. Variables belong to one system, equations are added through them, and a value is read
 * with evaluate after solve has succeeded.
 */
#include "ui/layout/LayoutGuides.h"

#include <gtest/gtest.h>

TEST(LayoutGuides, PassesItsSelfTest)
{
    qx::LayoutGuidesTest test;
    juce::UnitTestRunner runner;
    // Failures are to be collected in the results and reported below, not to stop the run at an
    // assertion.
    runner.setAssertOnFailure(false);
    runner.runTests({&test});
    // One result per named case.
    ASSERT_EQ(runner.getNumResults(), 6);
    int passes = 0;
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult(i);
        EXPECT_EQ(result->failures, 0) << result->subcategoryName;
        passes += result->passes;
        for (const auto& message : result->messages)
            ADD_FAILURE() << message;
    }
    // Guards against cases that run but check almost nothing, which would also show no failures.
    EXPECT_GT(passes, 20);
}

TEST(LayoutGuides, TheSelfTestIsRegisteredByName)
{
    bool found = false;
    for (auto* test : juce::UnitTest::getAllTests())
        found = found || (test->getName() == "qx::LayoutGuides" && test->getCategory().isEmpty());
    EXPECT_TRUE(found);
}

TEST(LayoutGuides, EquationsAcrossTwoSystemsAreRefused)
{
    qx::LinearSystem first("first"), second("second");
    const auto a = first.addVariable("a");
    const auto b = second.addVariable("b");
    qx::constrainEqual(a, 5.0f);
#if !JUCE_DEBUG
    qx::constrainEqual(a, b); // dropped: it would otherwise pin a to 0 in the first system
#endif
    // Holds in debug builds too, where the mixed call is not compiled at all.
    EXPECT_EQ(first.getNumEquations(), 1);
    EXPECT_EQ(second.getNumEquations(), 0);
    ASSERT_TRUE(first.solve());
    EXPECT_FLOAT_EQ(a.evaluate(), 5.0f);
}

TEST(LayoutGuides, AdjustingTheSameEquationKeepsTheSolution)
{
    qx::LinearSystem system("s");
    const auto a = system.addVariable("a");
    qx::constrainEqual(a, 3.0f);
    ASSERT_TRUE(system.solve());
    // The same value leaves the solution valid. The 4 below replaces the 3 in that one equation,
    // so the system must be solved again.
    system.adjustEquation(a, 3.0f);
    EXPECT_EQ(system.getNumEquations(), 1);
    system.adjustEquation(a, 4.0f);
    ASSERT_TRUE(system.solve());
    EXPECT_FLOAT_EQ(a.evaluate(), 4.0f);
}

TEST(LayoutGuides, ASystemWithoutEquationsSolvesToZeros)
{
    qx::LinearSystem system("free");
    const auto a = system.addVariable("a");
    EXPECT_TRUE(system.solve()) << "the empty system has the empty solution";
    EXPECT_FLOAT_EQ(a.evaluate(), 0.0f);

    qx::constrainEqual(a, 7.0f);
    ASSERT_TRUE(system.solve());
    EXPECT_FLOAT_EQ(a.evaluate(), 7.0f);
}
