#include "core/platform/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx
{
namespace
{
juce::Result failure(const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail(what + " \"" + file.getFullPathName() + "\": " + juce::String(std::strerror(error)));
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// A name in the target's folder that no other writer of this process picks at the same time. It leaves the
// target's own name out: that may already use all 255 bytes that a name can have.
const char* const temporaryPrefix = ".replacing-";
const char* const temporarySuffix = ".tmp";

juce::File temporarySibling(const juce::File& target)
{
    static std::atomic<unsigned> counter{0};
    return target.getParentDirectory().getChildFile(temporaryPrefix + juce::String(int(::getpid())) + "-" +
                                                    juce::String(++counter) + temporarySuffix);
}

// The process that wrote a temporary sibling, from its name; 0 when the name is not one of ours.
pid_t writerOf(const juce::String& name)
{
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return 0;
    const auto middle =
        name.substring(int(std::strlen(temporaryPrefix)), name.length() - int(std::strlen(temporarySuffix)));
    const auto pid = middle.upToFirstOccurrenceOf("-", false, false);
    const auto count = middle.fromFirstOccurrenceOf("-", false, false);
    if (pid.isEmpty() || count.isEmpty() || !pid.containsOnly("0123456789") || !count.containsOnly("0123456789") ||
        pid.length() > 9)
        return 0;
    return pid_t(pid.getIntValue());
}

void syncFolder(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

juce::Result replaceFileContent(const juce::File& target, const void* data, size_t sizeInBytes)
{
    if (target.isDirectory())
        return juce::Result::fail("Cannot replace \"" + target.getFullPathName() + "\" because it is a directory");

    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = temporarySibling(target);
        fd = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure("Cannot write beside", target, errno);
    }
    if (fd < 0)
        return failure("Cannot write beside", target, EEXIST);

    struct stat existing
    {
    };
    if (::stat(target.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);

    const bool written = writeAll(fd, static_cast<const char*>(data), sizeInBytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;

    if (!written || !closed)
    {
        temporary.deleteFile();
        return failure("Cannot write", target, written ? errno : writeError);
    }

    if (::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const int renameError = errno;
        temporary.deleteFile();
        return failure("Cannot replace", target, renameError);
    }

    syncFolder(target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result replaceFileContent(const juce::File& target, const juce::MemoryBlock& data)
{
    return replaceFileContent(target, data.getData(), data.getSize());
}

juce::Result replaceFileText(const juce::File& target, const juce::String& utf8Text)
{
    return replaceFileContent(target, utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8());
}

juce::Result replaceFileWithCopy(const juce::File& source, const juce::File& target)
{
    if (!source.existsAsFile())
        return juce::Result::fail("Cannot copy \"" + source.getFullPathName() + "\" because it does not exist");

    juce::MemoryBlock content;
    if (!source.loadFileAsData(content))
        return juce::Result::fail("Cannot read \"" + source.getFullPathName() + "\"");
    return replaceFileContent(target, content);
}

int removeAbandonedReplacements(const juce::File& folder)
{
    int removed = 0;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, juce::String(temporaryPrefix) + "*"))
    {
        const auto writer = writerOf(file.getFileName());
        // A process that still runs may be writing it; one that is gone never renames it into place.
        if (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH && file.deleteFile())
            ++removed;
    }
    return removed;
}

} // namespace qx
