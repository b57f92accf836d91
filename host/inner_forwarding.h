// The base of an interface that an outer object hands out in place of its
// inner object's own: IUnknown goes to the outer, and the inner object's
// interface is asked for each call it forwards.
#pragma once

#include <windows.h>

#include "com_ptr.h"

template <typename Interface, const IID* Iid>
class CInnerForwarding : public Interface {
public:
    explicit CInnerForwarding(IUnknown* outer) : outer_(outer) {}

    void SetInner(IUnknown* inner) { inner_ = inner; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return outer_->QueryInterface(iid, object); }

    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }

    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

protected:
    // Asked each time: an aggregated object's interface held for long would
    // hold its outer for good.
    ComPtr<Interface> Real() const
    {
        ComPtr<Interface> real;
        inner_->QueryInterface(*Iid, reinterpret_cast<void**>(real.GetAddressOf()));
        return real;
    }

private:
    IUnknown* outer_;
    IUnknown* inner_ = nullptr;
};
