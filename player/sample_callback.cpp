#include "sample_callback.h"

#include "frame_convert.h"
#include "picture_shape.h"
#include "units.h"
#include "yuv_convert.h"

STDMETHODIMP CSampleCallback::SampleCB(double, IMediaSample*)
{
    return S_OK;
}

STDMETHODIMP CSampleCallback::BufferCB(double sampleTime, BYTE* buffer, long length)
{
    FrameState& frame = *frame_;
    CLockGuard lock(&frame.frameLock);
    if (length <= 0 || !frame.frameBuffer || frame.framesHeld) return S_OK;
    uint8_t* const pixels = frame.frameBuffer.get();
    const ShownSize shown = frame.videoShown;
    if (frame.videoYuv)
        ConvertYuvFrame(frame.yuvFormat, buffer, length, frame.videoWidth, frame.videoHeight, frame.yuvColour, pixels,
                        frame.textureWidth, frame.textureHeight, shown.width, shown.height);
    else
        ConvertFrame(buffer, length, frame.videoWidth, frame.videoHeight, frame.bytesPerPixel, pixels,
                     frame.textureWidth, frame.textureHeight,
                     frame.videoTopDown ? RowOrder::kTopDown : RowOrder::kBottomUp, shown.width, shown.height);
    // The texture is square (kTextureSide).
    TurnPicture(pixels, frame.textureWidth, shown, frame.videoTurn);
    frame.frameTime = SecondsToReferenceTime(sampleTime);
    frame.frameTimeKnown = true;
    frame.frameCount.fetch_add(1, std::memory_order_release);
    return S_OK;
}
