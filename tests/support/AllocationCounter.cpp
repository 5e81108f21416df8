/*
 * Replaces the process's global operator new and operator delete so that allocations pass through
 * one shared tally, and lets an AllocationCounter read how many happened during its lifetime. The
 * constructor records the current total and count() subtracts it. Allocations are counted only
 * while at least one counter is alive. Nested counters share the one total, so an outer counter's
 * count includes whatever an inner one saw. Both allocation paths take memory from malloc or
 * aligned_alloc, which is why every delete form here hands the pointer to free.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> allocations { 0 };
std::atomic<int> activeCounters { 0 };

void* allocate (std::size_t size)
{
    // Relaxed ordering is enough: only the final total matters, not its order against other
    // memory.
    if (activeCounters.load (std::memory_order_relaxed) > 0)
        allocations.fetch_add (1, std::memory_order_relaxed);
    // A zero-byte request asks malloc for 1 byte, because malloc(0) may return null and would then
    // throw bad_alloc for a legal new.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (activeCounters.load (std::memory_order_relaxed) > 0)
        allocations.fetch_add (1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 10 bytes at alignment 64 becomes 64.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() : start (allocations.load())
{
    activeCounters.fetch_add (1);
}

AllocationCounter::~AllocationCounter() { activeCounters.fetch_sub (1); }

std::size_t AllocationCounter::count() const { return allocations.load() - start; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the bad_alloc from allocate into a null return, as their callers
    // expect.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
