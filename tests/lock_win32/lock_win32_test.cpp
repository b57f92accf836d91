// CLock hands itself over in the order it was asked for: a thread that lets
// it go and asks again at once comes after the thread already waiting, as
// the streaming thread must not wait out a script that draws in a loop.
#include <string>

#include "expect.h"
#include "lock.h"

namespace {

struct Waiter {
    CLock* lock;
    HANDLE asking;
    std::string* order;
};

DWORD WINAPI TakeOnce(void* argument)
{
    auto* waiter = static_cast<Waiter*>(argument);
    SetEvent(waiter->asking);
    CLockGuard held(waiter->lock);
    *waiter->order += 'W';
    return 0;
}

}  // namespace

int main()
{
    for (int round = 0; round < 5; round++) {
        CLock lock;
        std::string order;
        Waiter waiter{&lock, CreateEventA(nullptr, TRUE, FALSE, nullptr), &order};
        lock.Lock();
        HANDLE thread = CreateThread(nullptr, 0, TakeOnce, &waiter, 0, nullptr);
        WaitForSingleObject(waiter.asking, INFINITE);
        // From setting the event to queueing is a few instructions.
        Sleep(50);
        lock.Unlock();
        {
            CLockGuard again(&lock);
            order += 'R';
        }
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(waiter.asking);
        Expect(order == "WR", __LINE__,
               "round %d: taken in the order %s, not WR (W waiting, R released and asked again)", round, order.c_str());
    }
    return ExpectSummary();
}
