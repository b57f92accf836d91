/*
 * Lets a test hold one call into the newest live graph's Sample Grabber partway through.
 * HoldGrabberCall finds the grabber's input pin and starts a thread that passes it a CHeldSample
 * through Receive. The sample's GetTime signals `reached`, then blocks on `go`. The caller waits
 * until either that happens or the thread ends, and the held state is kept in g_held.
 * EndGrabberCall sets `go`, joins the thread and drops the pin, and a second HoldGrabberCall is
 * refused while one is held.
 */
#include "com_ptr.h"
#include "grabber_call.h"

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <memory>

#include "class_watch.h"
#include "com_object.h"
#include "scoped_handle.h"

namespace {

// A sample of a few bytes, as an upstream filter hands one over. The
// grabber asks its time right after it looked up its callback: GetTime
// holds the call there until it is let go.
class CHeldSample final : public CComObject<IMediaSample, IID_IMediaSample> {
public:
    CHeldSample(HANDLE reached, HANDLE go) : reached_(reached), go_(go) {}

    STDMETHODIMP GetPointer(BYTE** data) override
    {
        *data = bytes_;
        return S_OK;
    }

    STDMETHODIMP_(LONG) GetSize() override { return sizeof bytes_; }

    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        // Signals before blocking, so HoldGrabberCall returns only while this thread is parked
        // inside the grabber's Receive.
        SetEvent(reached_);
        WaitForSingleObject(go_, INFINITE);
        *start = *end = 0;
        return S_OK;
    }

    STDMETHODIMP SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }

    STDMETHODIMP IsSyncPoint() override { return S_OK; }

    STDMETHODIMP SetSyncPoint(BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP IsPreroll() override { return S_FALSE; }

    STDMETHODIMP SetPreroll(BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP_(LONG) GetActualDataLength() override { return sizeof bytes_; }

    STDMETHODIMP SetActualDataLength(LONG) override { return E_NOTIMPL; }

    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override
    {
        *type = nullptr;
        return S_FALSE;
    }

    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

    STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }

    STDMETHODIMP SetDiscontinuity(BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return VFW_E_MEDIA_TIME_NOT_SET; }

    STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

private:
    HANDLE reached_;
    HANDLE go_;
    // Twelve zeroed bytes, reported both as the buffer size and as the actual data length.
    BYTE bytes_[12] = {};
};

struct HeldCall {
    ComPtr<IMemInputPin> input;  // holds the grabber
    // Manual-reset events stay set once signalled, so a wait that begins after SetEvent still
    // passes.
    ScopedKernelHandle reached{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ScopedKernelHandle go{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ScopedKernelHandle thread{nullptr};
};

std::unique_ptr<HeldCall> g_held;

DWORD WINAPI Deliver(void* argument)
{
    auto* held = static_cast<HeldCall*>(argument);
    const ComPtr<IMediaSample> sample = Adopt<IMediaSample>(new CHeldSample(held->reached.get(), held->go.get()));
    held->input->Receive(sample.Get());
    return 0;
}

// The input pin of the newest graph's Sample Grabber, or null.
ComPtr<IMemInputPin> GrabberInput()
{
    std::vector<LiveGraph> graphs = LiveGraphs();
    // Walks from the back, so the last graph LiveGraphs lists is tried first.
    for (auto graph = graphs.rbegin(); graph != graphs.rend(); ++graph) {
        for (const ComPtr<IBaseFilter>& filter : graph->filters) {
            ComPtr<ISampleGrabber> grabber;
            // The first grabber found decides the result: its first input pin that is also an
            // IMemInputPin, or null without trying other grabbers.
            if (FAILED(filter.As(&grabber))) continue;
            ComPtr<IEnumPins> pins;
            if (FAILED(filter->EnumPins(&pins))) return nullptr;
            ComPtr<IPin> pin;
            // ReleaseAndGetAddressOf drops the previous pin before Next fills the slot.
            while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
                PIN_DIRECTION direction;
                ComPtr<IMemInputPin> input;
                if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
                    SUCCEEDED(pin.As(&input)))
                    return input;
            }
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

const char* HoldGrabberCall()
{
    if (g_held) return "a grabber call is already held";
    auto held = std::make_unique<HeldCall>();
    held->input = GrabberInput();
    if (!held->input) return "no watched graph has a Sample Grabber";
    if (!held->reached.valid() || !held->go.valid()) return "cannot make the call's events";
    held->thread.reset(CreateThread(nullptr, 0, Deliver, held.get(), 0, nullptr));
    if (!held->thread.valid()) return "cannot start the call's thread";
    const HANDLE ends[] = {held->reached.get(), held->thread.get()};
    // Any result but `reached`, including the thread ending first (WAIT_OBJECT_0 + 1), counts as a
    // missing callback, and held is freed on return.
    if (WaitForMultipleObjects(2, ends, FALSE, INFINITE) != WAIT_OBJECT_0)
        return "the grabber took the sample without asking its time: it has no callback";
    // Stored only once the call is parked, so a non-null g_held means a thread is waiting on `go`.
    g_held = std::move(held);
    return nullptr;
}

void EndGrabberCall()
{
    if (!g_held) return;
    SetEvent(g_held->go.get());
    // Waits for Receive to come back through the callback before the pin, which holds the grabber,
    // is released.
    WaitForSingleObject(g_held->thread.get(), INFINITE);
    g_held.reset();
}
