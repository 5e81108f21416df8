#pragma once

#include "PreparedCabinet.h"

#include <memory>

/*  Memory for the cabinet responses the processor keeps (the loader's slots, the worker's
    remembered results): pages straight from the system, zero and not resident until written.
    Memory from the heap may have been used before, and calloc would then clear (and so touch)
    all of it, though a response writes only the samples that count. */

/** Frees what newCabinet made. */
struct CabinetMemory
{
    void operator() (PreparedCabinet* cabinet) const noexcept;
};

using CabinetPointer = std::unique_ptr<PreparedCabinet, CabinetMemory>;

CabinetPointer newCabinet();

/** Hands the pages of a response made by newCabinet back to the system: a worker's scratch or a
    slot whose contents nobody reads any more need not stay resident. Only such responses: they
    lie on pages of their own. It may read as all zero afterwards. Not for the audio thread (a
    system call). */
void releasePages (const CabinetPointer& cabinet) noexcept;
