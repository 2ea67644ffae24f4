/*
 * Checks version comparison, tap timing and the automatable parameters of a freshly made plug-in
 * core. Each test class has one static object at the end, whose constructor enters it in JUCE's
 * list before main normally starts. The tap test sleeps in real time, and the parameter test moves
 * itself to the message thread when it is started from another one.
 */
#include "product/SelfTests.h"

#include "core/processor/PluginHooks.h"
#include "core/processor/TapDetector.h"
#include "core/util/Versions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace qx
{

class CompareVersionStringsTest : public juce::UnitTest
{
public:
    CompareVersionStringsTest() : juce::UnitTest("qx::Compare version strings", {}) {}

    void runTest() override
    {
        beginTest("Compare version strings");
        expect(compareVersionStrings("1.0.0", "1.0.0") == 0);
        expect(compareVersionStrings("2.0.0", "1.0.0") > 0);
        expect(compareVersionStrings("1.0.0", "2.0.0") < 0);
        // Missing parts count as zero, so a shorter string can equal a longer one; the empty
        // string below follows the same rule.
        expect(compareVersionStrings("1.0", "1.0.0") == 0);
        // Parts are compared as numbers from the left, and the first difference decides: 2 beats
        // 1, whatever the 15 after it says.
        expect(compareVersionStrings("2.0", "1.15.1") > 0);
        expect(compareVersionStrings("1.15.1", "2.0") < 0);
        expect(compareVersionStrings("2.0.11", "1.15") > 0);
        expect(compareVersionStrings("1.15", "2.0.11") < 0);
        expect(compareVersionStrings("3.2.5.1", "3.2.5") > 0);
        expect(compareVersionStrings("", "0.0.0") == 0);
    }
};

// Runs for a little over six seconds, as the intervals are real sleeps. The tolerances are 2
// percent of the expected values, to leave room for sleeps that end late.
class TapDetectorTest : public juce::UnitTest
{
public:
    TapDetectorTest() : juce::UnitTest("qx::TapDetector", {}) {}

    void runTest() override
    {
        beginTest("Tap detector");
        TapDetector detector;
        // Three taps make two intervals of 1 s, hence 1 tap per second or 60 per minute; the
        // series at 100 ms gives 10 and 600.
        tapSeries(detector, 1000);
        expectWithinAbsoluteError(detector.getTapsPerSecond(), 1.0f, 0.02f);
        expectWithinAbsoluteError(detector.getTapsPerSecond() * 60.0f, 60.0f, 1.2f);
        expectWithinAbsoluteError(detector.getIntervalSeconds(), 1.0f, 0.02f);

        // The pause has to be long enough for the detector to drop the first series: the next one
        // expects its first tap to leave the detector incomplete again.
        juce::Thread::sleep(4000);
        tapSeries(detector, 100);
        expectWithinAbsoluteError(detector.getTapsPerSecond(), 10.0f, 0.2f);
        expectWithinAbsoluteError(detector.getTapsPerSecond() * 60.0f, 600.0f, 12.0f);
        expectWithinAbsoluteError(detector.getIntervalSeconds(), 0.1f, 0.002f);
    }

private:
    // Three taps, the given time apart; complete only after the third.
    void tapSeries(TapDetector& detector, int intervalMs)
    {
        // Only the first series uses 1000 ms, and there the detector is new and must not be
        // complete before a tap. The second series leaves the state before its first tap
        // unchecked.
        if (intervalMs == 1000)
            expect(!detector.isComplete());
        detector.tap();
        expect(!detector.isComplete());
        juce::Thread::sleep(intervalMs);
        detector.tap();
        expect(!detector.isComplete());
        juce::Thread::sleep(intervalMs);
        detector.tap();
        expect(detector.isComplete());
    }
};

class PluginProcessorBehaviourTest : public juce::UnitTest
{
public:
    PluginProcessorBehaviourTest() : juce::UnitTest("qx::Plugin AudioProcessor behaviour", {}) {}

    void runTest() override
    {
        beginTest("automated parameters initial and default values");
        // Called directly when there is no message manager or this already is its thread, where
        // waiting for a queued call would block for good. Otherwise the wait needs a running
        // message loop; it also keeps the captured event alive until the call has finished.
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            manager != nullptr && !manager->isThisTheMessageThread())
        {
            juce::WaitableEvent done;
            juce::MessageManager::callAsync(
                [this, &done]
                {
                    checkParameters();
                    done.signal();
                });
            done.wait();
        }
        else
            checkParameters();
    }

private:
    void checkParameters()
    {
        auto core = createPluginCore();
        int n = 0;
        std::map<float, int> defaults;
        std::map<float, int> initials;
        const auto& parameters = core->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters[i];
            if (!parameter->isAutomatable())
                continue;
            // Both values are on the host's normalised scale, hence the range from 0 to 1.
            const float d = parameter->getDefaultValue();
            const float v = parameter->getValue();
            expect(d >= 0 && d <= 1, juce::String::formatted("parameter %d, default value is: %f", i, d));
            expect(v >= 0 && v <= 1, juce::String::formatted("parameter %d, initial value is: %f", i, v));
            // An exact comparison: a new core must report precisely the default, without rounding
            // differences.
            expect(d == v, juce::String::formatted("parameter %d, default (%f) and initial (%f) differ", i, d, v));
            ++n;
            ++defaults[d];
            ++initials[v];
        }
        // The strictest count that fails: 70 percent above ten parameters, otherwise 80, rounded
        // down. For 20 parameters it is 14, so at most 13 may share a value; for 10 it is 8, so at
        // most 7.
        const int limit = (n > 10 ? 7 * n : 8 * n) / 10;
        checkShares(defaults, n, limit, "default");
        checkShares(initials, n, limit, "initial");
        core.reset();
    }

    void checkShares(const std::map<float, int>& counts, int n, int limit, const char* kind)
    {
        // Values are grouped by exact float equality, so two that differ only in the last bit
        // count separately.
        for (const auto& [x, c] : counts)
        {
            logMessage(juce::String::formatted("%d out of %d parameters have this %s value: %f", c, n, kind, x));
            expect(c < limit,
                   juce::String::formatted("%d out of %d parameters have the same %s value: %f. Aren't they too many?",
                                           c, n, kind, x));
        }
    }
};

namespace
{
CompareVersionStringsTest compareVersionStringsTest;
TapDetectorTest tapDetectorTest;
PluginProcessorBehaviourTest pluginProcessorBehaviourTest;
} // namespace

} // namespace qx

int linkFrameworkSelfTests()
{
    // Kept by hand: it has to match the number of test objects above.
    return 3;
}
