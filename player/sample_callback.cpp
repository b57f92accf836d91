#include "sample_callback.h"

#include "frame_convert.h"
#include "picture_shape.h"
#include "units.h"
#include "yuv_convert.h"
#include "velmora.h"

STDMETHODIMP CSampleCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_ISampleGrabberCB) || IsEqualIID(iid, IID_IUnknown)) {
        *object = static_cast<ISampleGrabberCB*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CSampleCallback::AddRef()
{
    return static_cast<ULONG>(++refCount);
}

STDMETHODIMP_(ULONG) CSampleCallback::Release()
{
    return static_cast<ULONG>(--refCount);
}

STDMETHODIMP CSampleCallback::SampleCB(double, IMediaSample*)
{
    return S_OK;
}

STDMETHODIMP CSampleCallback::BufferCB(double sampleTime, BYTE* buffer, long length)
{
    CLockGuard lock(ownerLock);
    if (!owner || length <= 0 || !owner->frameBuffer || owner->framesHeld) return S_OK;
    const ShownSize shown = owner->videoShown;
    if (owner->videoYuv)
        ConvertYuvFrame(owner->yuvFormat, buffer, length, owner->videoWidth, owner->videoHeight, owner->yuvColour,
                        owner->frameBuffer, owner->textureWidth, owner->textureHeight, shown.width, shown.height);
    else
        ConvertFrame(buffer, length, owner->videoWidth, owner->videoHeight, owner->bytesPerPixel, owner->frameBuffer,
                     owner->textureWidth, owner->textureHeight,
                     owner->videoTopDown ? RowOrder::kTopDown : RowOrder::kBottomUp, shown.width, shown.height);
    // The texture is square (kTextureSide).
    TurnPicture(owner->frameBuffer, owner->textureWidth, shown, owner->videoTurn);
    owner->frameTime = SecondsToReferenceTime(sampleTime);
    owner->frameTimeKnown = true;
    owner->frameCount.fetch_add(1, std::memory_order_release);
    return S_OK;
}
