/*
 * Converts each frame that the grabber hands over into the shared square frame buffer, turning it
 * into its shown shape. It then records the frame's time and advances the frame count that drawing
 * compares against.
 */
#include "sample_callback.h"

#include "convert/frame_convert.h"
#include "convert/picture_turn.h"
#include "convert/yuv_convert.h"
#include "media/units.h"

STDMETHODIMP CSampleCallback::SampleCB(double, IMediaSample*)
{
    return S_OK;
}

STDMETHODIMP CSampleCallback::BufferCB(double sampleTime, BYTE* buffer, long length)
{
    FrameState& frame = *frame_;
    CLockGuard lock(&frame.frameLock);
    // Frames are skipped while they are held, and once the buffer is gone. A non-positive length
    // brings nothing to convert.
    if (length <= 0 || !frame.frameBuffer || frame.framesHeld) return S_OK;
    uint8_t* const pixels = frame.frameBuffer.get();
    const ShownSize shown = frame.videoShown;
    const FrameGeometry geometry{
        {frame.videoWidth, frame.videoHeight}, {kTextureSide, kTextureSide}, {shown.width, shown.height}};
    if (frame.videoYuv)
        ConvertYuvFrame(buffer, length, frame.yuvFormat, frame.yuvColour, geometry, pixels);
    else
        ConvertFrame(
            buffer, length,
            {frame.bytesPerPixel, frame.videoTopDown ? RowOrder::kTopDown : RowOrder::kBottomUp, frame.videoAlpha},
            geometry, pixels);
    // The texture is square (kTextureSide).
    TurnPicture(pixels, kTextureSide, shown, frame.videoTurn);
    {
        CLockGuard time(&frame.timeLock);
        frame.frameTime = SecondsToReferenceTime(sampleTime);
        frame.frameTimeKnown = true;
    }
    // The count is advanced last, with release order, so a reader that acquires the new count also
    // sees the pixels and time written above.
    frame.frameCount.fetch_add(1, std::memory_order_release);
    return S_OK;
}
