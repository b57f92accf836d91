// COM references held in ComPtr, so that no early return leaks one.
#pragma once

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// Takes over a reference that a call or `new` handed out. mingw-w64's
// ComPtr::Attach takes a reference of its own on top of the one it is given
// (Microsoft's takes the given one over), so an attached pointer is never let
// go of: use this instead.
template <typename Interface>
ComPtr<Interface> Adopt(Interface* owned)
{
    ComPtr<Interface> pointer;
    *pointer.GetAddressOf() = owned;
    return pointer;
}
