#pragma once
// The lock every module uses (recursive: the owning thread may enter again)
// and the interlocked counters, both on the C++ standard library so that
// portable code and the Windows bindings share them.

#include <atomic>
#include <cstdint>
#include <mutex>

class CCritSect {
public:
    CCritSect() = default;
    CCritSect(const CCritSect&) = delete;
    CCritSect& operator=(const CCritSect&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CCritSect for the life of a scope.
class CCritSectLock {
public:
    explicit CCritSectLock(CCritSect& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CCritSectLock() { m_cs.Leave(); }
    CCritSectLock(const CCritSectLock&) = delete;
    CCritSectLock& operator=(const CCritSectLock&) = delete;

private:
    CCritSect& m_cs;
};

// A 32-bit counter changed with interlocked operations; the results are the
// values after the change, as the Win32 interlocked calls give them.
class CInterlocked {
public:
    constexpr CInterlocked(uint32_t value = 0) : m_value(value) {}
    uint32_t Increment() { return m_value.fetch_add(1) + 1; }
    uint32_t Decrement() { return m_value.fetch_sub(1) - 1; }
    // Returns the value before the exchange.
    uint32_t Exchange(uint32_t value) { return m_value.exchange(value); }
    uint32_t Get() const { return m_value.load(); }
    void Set(uint32_t value) { m_value.store(value); }

private:
    std::atomic<uint32_t> m_value;
};
