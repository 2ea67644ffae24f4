#pragma once

// A limit on the test process's address space for one scope, as `ulimit -v` sets it for a whole program.

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace qor::test
{

class ScopedAddressSpace
{
public:
    // Room for this many more bytes than the process maps now.
    explicit ScopedAddressSpace(unsigned long headroomBytes)
    {
        held = ::getrlimit(RLIMIT_AS, &previous) == 0;
        if (!held)
            return;
        rlimit limited = previous;
        limited.rlim_cur = mappedBytes() + headroomBytes;
        held = ::setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~ScopedAddressSpace()
    {
        if (held)
            ::setrlimit(RLIMIT_AS, &previous);
    }

    ScopedAddressSpace(const ScopedAddressSpace&) = delete;
    ScopedAddressSpace& operator=(const ScopedAddressSpace&) = delete;

    [[nodiscard]] bool isHeld() const { return held; }

    // The sanitizers' allocators end the process when memory runs out, rather than failing the allocation.
    static constexpr bool canFailAllocations()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#else
        return true;
#endif
    }

private:
    static unsigned long mappedBytes()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoul(line.substr(7)) * 1024;
        return 0;
    }

    rlimit previous{};
    bool held = false;
};

} // namespace qor::test
