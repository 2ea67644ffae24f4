#include "support/AllocationGuard.h"

#include <cstddef>
#include <cstdlib>

// Allocations are counted per thread, only while a guard is armed. Under the sanitizers their allocator hooks see
// every allocation; otherwise this file replaces the C allocator and hands on to glibc's own entry points.

namespace
{
thread_local long allocationsOnThisThread = 0;
thread_local int armedGuards = 0;

inline void noteAllocation()
{
    if (armedGuards > 0)
        ++allocationsOnThisThread;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes export this hook; GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace
{
void onMalloc(const volatile void*, size_t)
{
    noteAllocation();
}
void onFree(const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace

#else

extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);

    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc(pointer, size);
    }

    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        void* pointer = __libc_memalign(alignment, size);
        if (pointer == nullptr)
            return 12; // ENOMEM
        *result = pointer;
        return 0;
    }
}

#endif

namespace qor::test
{

AllocationGuard::AllocationGuard() : startCount(allocationsOnThisThread)
{
    ++armedGuards;
}

AllocationGuard::~AllocationGuard()
{
    --armedGuards;
}

long AllocationGuard::count() const
{
    return allocationsOnThisThread - startCount;
}

} // namespace qor::test
