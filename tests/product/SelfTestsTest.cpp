#include "ProductTestEnvironment.h"

#include "product/SelfTests.h"

#include <gtest/gtest.h>

namespace
{

// One run of a JUCE unit test: what it reported as failed.
juce::StringArray failuresOf(juce::UnitTest& test)
{
    juce::UnitTestRunner runner;
    runner.setPassesAreLogged(false);
    runner.runTests({&test});
    juce::StringArray failures;
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult(i);
        for (const auto& message : result->messages)
            failures.add(result->subcategoryName + ": " + message);
        if (result->failures > 0 && result->messages.isEmpty())
            failures.add(result->subcategoryName + ": failed");
    }
    return failures;
}

// The program carries JUCE unit tests of its own; they must be registered and pass.
TEST(FrameworkSelfTests, RegisteredAndPassing)
{
    const qor::test::ProductEnvironment environment;
    ASSERT_EQ(linkFrameworkSelfTests(), 3);

    juce::StringArray names;
    for (auto* test : juce::UnitTest::getAllTests())
        names.add(test->getName());
    for (const auto* name : {"qx::Compare version strings", "qx::TapDetector", "qx::Plugin AudioProcessor behaviour"})
        EXPECT_TRUE(names.contains(name)) << name;

    int testsRun = 0;
    for (auto* test : juce::UnitTest::getAllTests())
    {
        // The tap detector's test waits in real time and allows 2 ms over two waits of 100 ms, which a loaded
        // machine can overshoot: it gets three tries. A broken detector fails every one of them.
        const int tries = test->getName() == "qx::TapDetector" ? 3 : 1;
        auto failures = failuresOf(*test);
        for (int attempt = 1; attempt < tries && !failures.isEmpty(); ++attempt)
            failures = failuresOf(*test);
        for (const auto& failure : failures)
            ADD_FAILURE() << test->getName() << " / " << failure;
        ++testsRun;
    }
    EXPECT_GE(testsRun, 3);
}

} // namespace
