#pragma once

#include <cstddef>

/** Counts every operator new in this process between construction and destruction. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    std::size_t count() const;

private:
    std::size_t start;
};
