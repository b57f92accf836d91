// The Sample Grabber's buffer callback: converts each decoded frame into the
// player's frame buffer on DirectShow's streaming thread, and notes the
// frame's time.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <memory>

#include "com_object.h"
#include "frame_state.h"

// A COM object of its own, freed by its last Release: the grabber holds a
// reference on it for as long as it may call it, which can be longer than
// the player lives. It holds the frame state it writes, so a call never
// reaches freed memory; once the player is gone that state has no frame
// buffer and every frame is skipped.
class CSampleCallback final : public CComObject<ISampleGrabberCB, IID_ISampleGrabberCB> {
public:
    explicit CSampleCallback(std::shared_ptr<FrameState> frame) : frame_(std::move(frame)) {}

    STDMETHODIMP SampleCB(double sampleTime, IMediaSample* sample) override;
    STDMETHODIMP BufferCB(double sampleTime, BYTE* buffer, long length) override;

private:
    const std::shared_ptr<FrameState> frame_;
};
