#include "sample_callback.h"

#include "convert/frame_convert.h"
#include "convert/yuv_convert.h"
#include "media/picture_shape.h"
#include "media/units.h"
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
    const FrameGeometry geometry{
        {owner->videoWidth, owner->videoHeight}, {kTextureSide, kTextureSide}, {shown.width, shown.height}};
    if (owner->videoYuv)
        ConvertYuvFrame(buffer, length, owner->yuvFormat, owner->yuvColour, geometry, owner->frameBuffer);
    else
        ConvertFrame(buffer, length,
                     {owner->bytesPerPixel, owner->videoTopDown ? RowOrder::kTopDown : RowOrder::kBottomUp}, geometry,
                     owner->frameBuffer);
    // The texture is square (kTextureSide).
    TurnPicture(owner->frameBuffer, kTextureSide, shown, owner->videoTurn);
    owner->frameTime = SecondsToReferenceTime(sampleTime);
    owner->frameTimeKnown = true;
    owner->frameCount.fetch_add(1, std::memory_order_release);
    return S_OK;
}
