#include "ProductTestEnvironment.h"

#include "core/presets/PresetManager.h"
#include "core/presets/Sqlite.h"
#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"
#include "core/util/ForeignXml.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Saving presets and the start-up preset, stopped dead at random moments or refused by a full disk.
namespace
{
constexpr int savedSlots = 4;
constexpr const char* childHomeVariable = "QOR_SAVING_CHILD_HOME";
constexpr const char* childFirstNumberVariable = "QOR_SAVING_CHILD_FIRST";

// The highest number that a note of the state carries (each run adds one to what it started from); -1 for a whole
// state without one (the one that start-up lays out), -2 for one that isn't whole.
int numberInState(const juce::MemoryBlock& state)
{
    const auto read = qx::parseForeignXmlBinary(state);
    if (!read.wasOk())
        return -2;
    int highest = -1;
    std::function<void(const juce::XmlElement&)> visit = [&](const juce::XmlElement& element)
    {
        for (const auto* child : element.getChildIterator())
        {
            if (child->hasTagName("scribble"))
                highest = std::max(highest, child->getStringAttribute("text").getIntValue());
            visit(*child);
        }
    };
    visit(*read.element);
    return highest;
}

juce::String integrityOf(const juce::File& database)
{
    // A read-write connection, as the next start opens it: a journal left by the killed process is rolled back.
    qx::sqlite::Connection connection;
    if (connection.open(database, qx::sqlite::OpenMode::readWrite) != SQLITE_OK)
        return "cannot open: " + connection.lastErrorMessage();
    qx::sqlite::Statement check(connection, "PRAGMA integrity_check");
    juce::String result;
    while (check.nextRow())
        result << check.getText(0);
    return check.succeeded() ? result : "cannot check: " + connection.lastErrorMessage();
}

// What the killed process said it had saved: the last number of each slot, and of the start-up preset.
struct Acknowledged
{
    std::map<int, int> presetBySlot;
    int initial = -1;
    int highest = -1;
    int count = 0;

    void take(const juce::String& line)
    {
        const auto tokens = juce::StringArray::fromTokens(line, " ", "");
        if (tokens.size() != 2)
            return;
        const int number = tokens[1].getIntValue();
        if (tokens[0] == "preset")
            presetBySlot[number % savedSlots] = number;
        else if (tokens[0] == "initial")
            initial = number;
        else
            return;
        highest = std::max(highest, number);
        ++count;
    }
};

// The child's side: saves numbered states into the slots and the start-up file until it is killed.
[[noreturn]] void saveUntilKilled(const char* home, int first)
{
    ::setenv("XDG_DATA_HOME", home, 1);
    auto processor = qx::createPluginCore();
    auto* core = dynamic_cast<Core*>(processor.get());
    auto* presets = qx::PluginResources::getInstance() != nullptr
                        ? qx::PluginResources::getInstance()->getUserPresetManager()
                        : nullptr;
    if (core == nullptr || presets == nullptr || !presets->isWritable() || presets->getNumBanks() == 0)
        std::_Exit(3);
    const auto initialFile = qx::PluginResources::getInstance()->getUserDataFolder().getChildFile("initial.bin");
    const int note = core->addScribble("0", {10, 10}, false, 100.0f);

    const auto say = [](const juce::String& line)
    {
        const auto text = line + "\n";
        if (::write(STDOUT_FILENO, text.toRawUTF8(), text.getNumBytesAsUTF8()) < 0)
            std::_Exit(4);
    };
    say("ready 0");
    for (int number = first;; ++number)
    {
        core->setScribbleText(note, juce::String(number), false);
        if (core->savePreset(*presets, 0, number % savedSlots, "Save " + juce::String(number)))
            say("preset " + juce::String(number));
        if (core->saveStateToFile(initialFile, false, "Initial Preset", {}).wasOk())
            say("initial " + juce::String(number));
    }
}

class SavingChild
{
public:
    SavingChild(const juce::File& home, int firstNumber)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
        const auto filter = juce::String("--gtest_filter=") +
                            testing::UnitTest::GetInstance()->current_test_suite()->name() + "." +
                            testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto homeSetting = juce::String(childHomeVariable) + "=" + home.getFullPathName();
        const auto firstSetting = juce::String(childFirstNumberVariable) + "=" + juce::String(firstNumber);

        std::vector<std::string> environment{homeSetting.toStdString(), firstSetting.toStdString()};
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.emplace_back(*entry);
        std::vector<char*> environmentPointers;
        for (auto& entry : environment)
            environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
        std::string programText = program.toStdString(), filterText = filter.toStdString();
        char* arguments[] = {programText.data(), filterText.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        if (posix_spawn(&pid, programText.c_str(), &actions, nullptr, arguments, environmentPointers.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        output = pipeEnds[0];
    }

    ~SavingChild()
    {
        killNow();
        if (output >= 0)
            ::close(output);
    }

    [[nodiscard]] bool started() const { return pid > 0 && output >= 0; }

    // Reads the child's lines until the time is up or it ends; false when it ended.
    bool readFor(int milliseconds, Acknowledged& acknowledged, bool untilReady = false)
    {
        const auto end = juce::Time::getMillisecondCounter() + juce::uint32(milliseconds);
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end)
                return true;
            pollfd waiting{output, POLLIN, 0};
            if (::poll(&waiting, 1, int(end - now)) <= 0)
                continue;
            char bytes[4096];
            const auto got = ::read(output, bytes, sizeof(bytes));
            if (got <= 0)
                return false;
            pending += juce::String::fromUTF8(bytes, int(got));
            for (int newline; (newline = pending.indexOfChar('\n')) >= 0;)
            {
                const auto line = pending.substring(0, newline);
                pending = pending.substring(newline + 1);
                if (line.startsWith("ready"))
                    ready = true;
                acknowledged.take(line);
            }
            if (untilReady && ready)
                return true;
        }
    }

    // Kills with SIGKILL, then takes the lines that the child wrote before it died.
    int killNow(Acknowledged* acknowledged = nullptr)
    {
        if (pid <= 0)
            return 0;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        if (acknowledged != nullptr)
            readFor(200, *acknowledged);
        return status;
    }

    bool ready = false;

private:
    pid_t pid = -1;
    int output = -1;
    juce::String pending;
};

// A tmpfs of a few megabytes mounted on a folder, unmounted on destruction.
struct SmallFileSystem
{
    explicit SmallFileSystem(const juce::File& folder) : mountPoint(folder)
    {
        mounted = ::mount("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=4m,mode=0755") == 0;
    }

    ~SmallFileSystem()
    {
        if (mounted)
            ::umount2(mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Writes a file until the file system has no room left.
    bool fill()
    {
        const auto path = mountPoint.getChildFile("filler").getFullPathName();
        const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0)
        {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    void makeRoom() { mountPoint.getChildFile("filler").deleteFile(); }

    juce::File mountPoint;
    bool mounted = false;
};

struct SavedState
{
    juce::String presetName;
    int presetNumber = -2;
    int initialNumber = -2;
};

SavedState readSaved(const juce::File& userFolder, int slot)
{
    SavedState saved;
    qx::PresetManager presets("Qor PLIX", 0, userFolder.getChildFile("presets.db"));
    if (presets.openPresetDatabase(false, false))
    {
        juce::MemoryBlock content;
        saved.presetName = presets.getPresetName(0, slot);
        if (presets.getPresetContent(0, slot, content))
            saved.presetNumber = numberInState(content);
    }
    juce::MemoryBlock initial;
    if (userFolder.getChildFile("initial.bin").loadFileAsData(initial))
        saved.initialNumber = numberInState(initial);
    return saved;
}
} // namespace

TEST(SaveInterruption, EveryAcknowledgedSaveSurvivesAKill)
{
    if (const char* home = std::getenv(childHomeVariable))
        saveUntilKilled(home, std::atoi(std::getenv(childFirstNumberVariable)));

    const qor::test::ProductEnvironment environment;
    const auto userFolder = environment.userFolder();
    const char* runsSetting = std::getenv("QOR_SAVE_INTERRUPTIONS");
    const int runs = runsSetting != nullptr ? std::max(1, std::atoi(runsSetting)) : 200;
    std::mt19937 random(1229);
    // From the first save onwards: the kill lands anywhere in the saves, which take a few milliseconds each.
    std::uniform_int_distribution<int> killAfterMs(0, 60);

    Acknowledged acknowledged;
    int initialBefore = -1;
    for (int run = 0; run < runs; ++run)
    {
        SCOPED_TRACE("run " + juce::String(run));
        const int first = run * 100000;
        SavingChild child(environment.home, first);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.readFor(60000, acknowledged, true) && child.ready) << "the saving process did not start";
        child.readFor(killAfterMs(random), acknowledged);
        const int status = child.killNow(&acknowledged);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving process ended by itself";

        ASSERT_EQ(integrityOf(userFolder.getChildFile("presets.db")), "ok");
        // The one save that may have been under way when the process died, unacknowledged.
        const int underWay = std::max(acknowledged.highest + 1, first);
        for (const auto& [slot, number] : acknowledged.presetBySlot)
        {
            const auto saved = readSaved(userFolder, slot);
            // The acknowledged save, or one that was under way when the process died.
            EXPECT_GE(saved.presetNumber, number) << "slot " << slot;
            EXPECT_LE(saved.presetNumber, underWay) << "slot " << slot;
            EXPECT_EQ(saved.presetName, "Save " + juce::String(saved.presetNumber)) << "slot " << slot;
        }
        const int initial = readSaved(userFolder, 0).initialNumber;
        // Killed before its first save, the process leaves the start-up state, which has no numbered note.
        ASSERT_GE(initial, -1) << "initial.bin is not a whole state";
        EXPECT_GE(initial, std::max(initialBefore, acknowledged.initial));
        EXPECT_LE(initial, underWay);
        initialBefore = initial;
        // What a killed save left is cleared at the next start; only the last run's may still be there.
        const int leftBehind = userFolder.findChildFiles(juce::File::findFiles, false, ".replacing-*").size();
        EXPECT_LE(leftBehind, 1);
    }
    RecordProperty("acknowledgedSaves", acknowledged.count);
}

TEST(SaveInterruption, AFullDiskRefusesSavesAndKeepsWhatWasThere)
{
    const qor::test::ProductEnvironment environment;
    SmallFileSystem disk(environment.home);
    if (!disk.mounted)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";

    auto core = environment.createCore();
    ASSERT_NE(core, nullptr);
    auto* presets = qx::PluginResources::getInstance()->getUserPresetManager();
    ASSERT_TRUE(presets != nullptr && presets->isWritable());
    const auto initialFile = environment.userFolder().getChildFile("initial.bin");
    const int note = core->addScribble("1", {10, 10}, false, 100.0f);
    ASSERT_TRUE(core->savePreset(*presets, 0, 0, "Save 1"));
    ASSERT_TRUE(core->saveStateToFile(initialFile, false, "Initial Preset", {}).wasOk());

    ASSERT_TRUE(disk.fill());
    core->setScribbleText(note, "2", false);
    EXPECT_FALSE(core->savePreset(*presets, 0, 0, "Save 2"));
    EXPECT_EQ(presets->getPresetName(0, 0), "Save 1");
    const auto refused = core->saveStateToFile(initialFile, false, "Initial Preset", {});
    ASSERT_TRUE(refused.failed());
    EXPECT_TRUE(refused.getErrorMessage().contains(initialFile.getFullPathName())) << refused.getErrorMessage();

    // A start and an end while the disk is full: the program runs, and writes nothing half.
    core.reset();
    core = environment.createCore();
    ASSERT_NE(core, nullptr);
    core.reset();

    disk.makeRoom();
    const auto saved = readSaved(environment.userFolder(), 0);
    EXPECT_EQ(saved.presetName, "Save 1");
    EXPECT_EQ(saved.presetNumber, 1);
    EXPECT_EQ(saved.initialNumber, 1);
    EXPECT_EQ(integrityOf(environment.userFolder().getChildFile("presets.db")), "ok");
    EXPECT_EQ(environment.userFolder().findChildFiles(juce::File::findFiles, false, ".replacing-*").size(), 0);
}
