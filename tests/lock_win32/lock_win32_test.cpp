// CLock hands itself over in the order it was asked for: a thread that lets
// it go and asks again at once comes after the thread already waiting, as
// the streaming thread must not wait out a script that draws in a loop. And
// like a critical section it may be taken again by its holder (a COM Release
// under the host's graph lock takes it again).
#include <string>

#include "expect.h"
#include "lock.h"
#include "scoped_handle.h"

namespace {

struct Waiter {
    CLock* lock;
    ScopedKernelHandle asking;
    std::string* order;
};

DWORD WINAPI TakeOnce(void* argument)
{
    auto* waiter = static_cast<Waiter*>(argument);
    SetEvent(waiter->asking.get());
    CLockGuard held(waiter->lock);
    *waiter->order += 'W';
    return 0;
}

// Starts a thread that takes the lock once, and returns when the thread is
// about to ask for it.
HANDLE StartWaiter(Waiter* waiter)
{
    HANDLE thread = CreateThread(nullptr, 0, TakeOnce, waiter, 0, nullptr);
    WaitForSingleObject(waiter->asking.get(), INFINITE);
    // From setting the event to queueing is a few instructions.
    Sleep(50);
    return thread;
}

}  // namespace

int main()
{
    for (int round = 0; round < 5; round++) {
        CLock lock;
        std::string order;
        Waiter waiter{&lock, ScopedKernelHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr)), &order};
        lock.Lock();
        const ScopedKernelHandle thread(StartWaiter(&waiter));
        lock.Unlock();
        {
            CLockGuard again(&lock);
            order += 'R';
        }
        WaitForSingleObject(thread.get(), INFINITE);
        Expect(order == "WR", __LINE__,
               "round %d: taken in the order %s, not WR (W waiting, R released and asked again)", round, order.c_str());
    }

    CLock lock;
    std::string order;
    Waiter waiter{&lock, ScopedKernelHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr)), &order};
    lock.Lock();
    lock.Lock();
    const ScopedKernelHandle thread(StartWaiter(&waiter));
    lock.Unlock();
    Sleep(50);
    Expect(order.empty(), __LINE__, "taken by another thread while its holder still held it once more");
    order += 'H';
    lock.Unlock();
    WaitForSingleObject(thread.get(), INFINITE);
    Expect(order == "HW", __LINE__, "taken in the order %s, not HW (the holder's last release, then the waiter)",
           order.c_str());
    return ExpectSummary();
}
