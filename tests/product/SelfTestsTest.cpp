#include "ProductTestEnvironment.h"

#include "product/SelfTests.h"

#include <gtest/gtest.h>

namespace
{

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

    juce::UnitTestRunner runner;
    runner.setPassesAreLogged(false);
    runner.runAllTests();
    int failures = 0;
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult(i);
        failures += result->failures;
        for (const auto& message : result->messages)
            ADD_FAILURE() << result->unitTestName << " / " << result->subcategoryName << ": " << message;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(runner.getNumResults(), 3);
}

} // namespace
