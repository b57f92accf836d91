// The graph's IGraphBuilder as the module gets it: every call goes to the
// real graph's own, and those that may add or remove filters hold the
// graph's filter lock. The platform's IEnumFilters::Next takes no lock of
// its graph: an enumeration on the scripting thread read a filter that a
// graph thread of the module had just removed and freed. The host lists a
// graph's filters under the same lock.
#pragma once

#include <windows.h>
#include <dshow.h>

#include "inner_forwarding.h"
#include "scoped_handle.h"

class CWatchedBuilder final : public CInnerForwarding<IGraphBuilder, &IID_IGraphBuilder> {
public:
    explicit CWatchedBuilder(IUnknown* outer) : CInnerForwarding(outer) {}

    // Waits at most `milliseconds`; false when a call that changes the
    // filters held the lock all that time (a load may never return). A
    // thread that ended holding it hands it on.
    bool LockFilters(DWORD milliseconds)
    {
        const DWORD waited = WaitForSingleObject(filtersLock_.get(), milliseconds);
        return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }

    void UnlockFilters() { ReleaseMutex(filtersLock_.get()); }

    STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override
    {
        Held held(this);
        return Real()->AddFilter(filter, name);
    }

    STDMETHODIMP RemoveFilter(IBaseFilter* filter) override
    {
        Held held(this);
        return Real()->RemoveFilter(filter);
    }

    STDMETHODIMP EnumFilters(IEnumFilters** filters) override { return Real()->EnumFilters(filters); }

    STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override
    {
        return Real()->FindFilterByName(name, filter);
    }

    STDMETHODIMP ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override
    {
        return Real()->ConnectDirect(output, input, type);
    }

    STDMETHODIMP Reconnect(IPin* pin) override { return Real()->Reconnect(pin); }

    STDMETHODIMP Disconnect(IPin* pin) override { return Real()->Disconnect(pin); }

    STDMETHODIMP SetDefaultSyncSource() override { return Real()->SetDefaultSyncSource(); }

    // Intelligent connection adds filters, and takes failed ones out again.
    STDMETHODIMP Connect(IPin* output, IPin* input) override
    {
        Held held(this);
        return Real()->Connect(output, input);
    }

    STDMETHODIMP Render(IPin* output) override
    {
        Held held(this);
        return Real()->Render(output);
    }

    STDMETHODIMP RenderFile(LPCWSTR file, LPCWSTR playList) override
    {
        Held held(this);
        return Real()->RenderFile(file, playList);
    }

    STDMETHODIMP AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override
    {
        Held held(this);
        return Real()->AddSourceFilter(file, name, filter);
    }

    STDMETHODIMP SetLogFile(DWORD_PTR file) override { return Real()->SetLogFile(file); }

    // Meant to reach a load in progress on another thread: never waits.
    STDMETHODIMP Abort() override { return Real()->Abort(); }

    STDMETHODIMP ShouldOperationContinue() override { return Real()->ShouldOperationContinue(); }

private:
    class Held {
    public:
        explicit Held(CWatchedBuilder* builder) : builder_(builder) { builder_->LockFilters(INFINITE); }

        ~Held() { builder_->UnlockFilters(); }

        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        CWatchedBuilder* builder_;
    };

    // A mutex, as the scripting thread's wait for it has a bound.
    ScopedKernelHandle filtersLock_{CreateMutexA(nullptr, FALSE, nullptr)};
};
