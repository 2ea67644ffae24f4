#pragma once

namespace qor::test
{

// Counts the heap allocations (malloc and friends, operator new) that the current thread makes while the guard
// lives. Guards nest; each sees what happened during its own life.
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    [[nodiscard]] long count() const;

private:
    long startCount = 0;
};

} // namespace qor::test
