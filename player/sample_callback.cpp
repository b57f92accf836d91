#include "sample_callback.h"

#include "frame_convert.h"
#include "picture_shape.h"
#include "units.h"
#include "yuv_convert.h"
#include "velmora.h"

namespace {

// How late the first frame from the start of a file may be stamped for the
// delay to be taken off every frame: less is the file's own start (a few
// milliseconds of its sound's priming, as in WebM), more a film that begins
// after its sound. A decoder's delay is whole frames.
constexpr LONGLONG kSmallestFrameOffset = 10 * 10000;
constexpr LONGLONG kLargestFrameOffset = 250 * 10000;

}  // namespace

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
    if (!owner || length <= 0 || !owner->frameBuffer) return S_OK;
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
    const LONGLONG time = SecondsToReferenceTime(sampleTime);
    if (!owner->frameTimeKnown && owner->segmentStart == 0 && time >= kSmallestFrameOffset &&
        time <= kLargestFrameOffset)
        owner->frameOffset = time;
    owner->frameTime = time;
    owner->frameTimeKnown = true;
    owner->frameCount.fetch_add(1, std::memory_order_release);
    return S_OK;
}
