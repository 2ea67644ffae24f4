#include "core/platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx
{
namespace
{
RegularFileRead notRead(RegularFileRead::Outcome outcome, const juce::String& reason)
{
    RegularFileRead result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

struct Descriptor
{
    explicit Descriptor(int fdToOwn) : fd(fdToOwn) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};
} // namespace

RegularFileRead readRegularFile(const juce::File& file, size_t maxBytes)
{
    using Outcome = RegularFileRead::Outcome;

    const Descriptor in(::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.fd < 0)
    {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return notRead(Outcome::missing, "no such file");
        if (error == EACCES || error == EPERM)
            return notRead(Outcome::denied, "no permission to read it");
        return notRead(Outcome::failed, std::strerror(error));
    }

    struct stat info
    {
    };
    if (::fstat(in.fd, &info) != 0)
        return notRead(Outcome::failed, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return notRead(Outcome::notRegular, "not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return notRead(Outcome::tooLarge, "larger than " + juce::String(juce::int64(maxBytes)) + " bytes");

    // One byte past the limit shows a file that grew since its size was taken.
    RegularFileRead result;
    juce::MemoryOutputStream out(result.bytes, false);
    char buffer[65536];
    for (;;)
    {
        const ssize_t count = ::read(in.fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return notRead(Outcome::failed, std::strerror(errno));
        if (count == 0)
            break;
        out.write(buffer, size_t(count));
        if (out.getDataSize() > maxBytes)
            return notRead(Outcome::tooLarge, "larger than " + juce::String(juce::int64(maxBytes)) + " bytes");
    }
    out.flush();
    result.outcome = Outcome::read;
    return result;
}

} // namespace qx
