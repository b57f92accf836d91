// A lock, and a guard that holds it for a block: in the player, between the
// streaming thread and the scripting thread; in the host, around what the
// watchdog or DirectShow's threads share with the scripting thread.
#pragma once

#include <windows.h>

// A critical section that is taken in the order it was asked for. A
// critical section alone lets the thread that releases it take it straight
// back: a script drawing in a loop kept the streaming thread waiting up to
// 15 ms for frameLock, and the streaming thread then took it back for its
// next, late frame before the waiting draw, so a frame was converted and
// never drawn. Here a waiter waits for at most the holders queued before it.
// Re-entrant like a critical section: the holder may take it again.
class CLock {
public:
    CLock()
    {
        InitializeCriticalSection(&section_);
        InitializeConditionVariable(&turnChanged_);
    }

    ~CLock() { DeleteCriticalSection(&section_); }

    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Lock()
    {
        const DWORD self = GetCurrentThreadId();
        EnterCriticalSection(&section_);
        if (depth_ == 0 || holder_ != self) {
            const unsigned ticket = nextTicket_++;
            while (ticket != nowServing_) SleepConditionVariableCS(&turnChanged_, &section_, INFINITE);
            holder_ = self;
        }
        ++depth_;
        LeaveCriticalSection(&section_);
    }

    // Takes the lock only when no one holds it or waits for it.
    bool TryLock()
    {
        const DWORD self = GetCurrentThreadId();
        EnterCriticalSection(&section_);
        const bool free = (depth_ == 0 && nextTicket_ == nowServing_) || (depth_ > 0 && holder_ == self);
        if (free) {
            if (depth_ == 0) {
                ++nextTicket_;
                holder_ = self;
            }
            ++depth_;
        }
        LeaveCriticalSection(&section_);
        return free;
    }

    void Unlock()
    {
        EnterCriticalSection(&section_);
        bool waiters = false;
        if (--depth_ == 0) {
            ++nowServing_;
            waiters = nextTicket_ != nowServing_;
        }
        LeaveCriticalSection(&section_);
        if (waiters) WakeAllConditionVariable(&turnChanged_);
    }

private:
    CRITICAL_SECTION section_;
    CONDITION_VARIABLE turnChanged_;
    unsigned nextTicket_ = 0;  // both wrap together
    unsigned nowServing_ = 0;
    DWORD holder_ = 0;  // meaningful while depth_ > 0
    unsigned depth_ = 0;
};

// Holds a CLock for the enclosing block, whichever way the block is left.
class CLockGuard {
public:
    explicit CLockGuard(CLock* lock) : lock_(lock) { lock_->Lock(); }

    ~CLockGuard() { lock_->Unlock(); }

    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CLock* lock_;
};
