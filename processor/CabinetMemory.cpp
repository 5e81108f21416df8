/*
 * Gives each PreparedCabinet its own anonymous mapping outside Windows and a heap object on
 * Windows, with the deleter and releasePages matching each way.
 */
#include "CabinetMemory.h"

#include <new>

#if ! defined (_WIN32)
 #include <sys/mman.h>
#endif

CabinetPointer newCabinet()
{
#if defined (_WIN32)
    return CabinetPointer (new PreparedCabinet);
#else
    void* memory = mmap (nullptr, sizeof (PreparedCabinet), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Constructed in place on the mapping; the deleter runs the destructor before unmapping the
    // same size.
    return CabinetPointer (::new (memory) PreparedCabinet);
#endif
}

void CabinetMemory::operator() (PreparedCabinet* cabinet) const noexcept
{
#if defined (_WIN32)
    delete cabinet;
#else
    cabinet->~PreparedCabinet();
    munmap (cabinet, sizeof (PreparedCabinet));
#endif
}

void releasePages (const CabinetPointer& cabinet) noexcept
{
#if defined (_WIN32)
    static_cast<void> (cabinet);
#else
    madvise (cabinet.get(), sizeof (PreparedCabinet), MADV_DONTNEED);
#endif
}
