// A COM object made on the heap with one interface: its reference count,
// taken on any thread, and its identity. The last Release frees it.
#pragma once

#include <windows.h>

template <typename Interface, const IID& kInterfaceId>
class CComObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, kInterfaceId) || IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    CComObject() = default;
    virtual ~CComObject() = default;

private:
    LONG references_ = 1;  // its maker's
};
