#pragma once

#include <juce_core/juce_core.h>

#include <utility>

/** A member that several threads read and write whole, under a lock its owner shares among the
    members that belong together, so that an operation holding that lock sees them consistent.

    Reads return a copy; assignment and conversion keep the plain member's syntax. */
template <typename Value>
class GuardedValue final
{
public:
    explicit GuardedValue (const juce::CriticalSection& lockToUse, Value initialValue = {})
        : lock (lockToUse), value (std::move (initialValue))
    {
    }

    GuardedValue (const GuardedValue&) = delete;
    GuardedValue& operator= (const GuardedValue&) = delete;

    Value get() const
    {
        const juce::ScopedLock scopedLock (lock);
        return value;
    }

    void set (Value newValue)
    {
        const juce::ScopedLock scopedLock (lock);
        value = std::move (newValue);
    }

    operator Value() const { return get(); }

    GuardedValue& operator= (Value newValue)
    {
        set (std::move (newValue));
        return *this;
    }

private:
    const juce::CriticalSection& lock;
    Value value;
};
