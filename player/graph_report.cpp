#include "graph_report.h"

#include <algorithm>

namespace {

// Until the graph signals its end, a running position stays this far before
// the duration, so that a script testing for the end does not see it early.
constexpr LONGLONG kBeforeEnd = 10000;

// How far past the duration the run's clock tells the end of a sound-only
// graph that does not signal it.
constexpr LONGLONG kEndGrace = 1000 * 10000;

bool Running(const GraphReport& report)
{
    return report.stateKnown && report.state == State_Running;
}

LONGLONG SegmentStart(FrameState* frame)
{
    CLockGuard lock(&frame->timeLock);
    return frame->segmentStart;
}

// The run's stream time as a position, which the sound follows.
LONGLONG RunPosition(const GraphReport& report, LONGLONG segmentStart, LONGLONG now)
{
    return segmentStart + std::max<LONGLONG>(0, now - report.runStartTicks - report.soundOffset);
}

}  // namespace

LONGLONG NowTicks()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Split, so that the product does not overflow after days of counting.
    const LONGLONG seconds = counter.QuadPart / frequency;
    return seconds * 10000000 + (counter.QuadPart % frequency) * 10000000 / frequency;
}

bool EndedByClock(const GraphReport& report, FrameState* frame, LONGLONG now)
{
    return Running(report) && !report.endByPicture && report.runTimed && report.duration > 0 &&
           RunPosition(report, SegmentStart(frame), now) >= report.duration + kEndGrace;
}

LONGLONG PresentedPosition(const GraphReport& report, FrameState* frame, LONGLONG now)
{
    const LONGLONG duration = report.duration;
    if (duration <= 0) return 0;
    if (report.ended || EndedByClock(report, frame, now)) return duration;
    LONGLONG position = report.graphPosition;
    if (!Running(report)) {
        // A seek lands on the first frame the decoder keeps, which can start
        // after the target: GStreamer's decoder drops a frame that ends
        // before it by the duration its MP4 sample gives, which in a file of
        // variable frame rate can be shorter than the time to the next frame.
        // Paused on such a frame, the position is the frame's.
        CLockGuard lock(&frame->timeLock);
        if (frame->frameTimeKnown) position = std::max(position, frame->ShownFrameTime());
    } else {
        CLockGuard lock(&frame->timeLock);
        if (frame->frameTimeKnown)
            position = frame->ShownFrameTime();
        else if (report.runTimed)
            position = RunPosition(report, frame->segmentStart, now);
        else
            position = report.graphPosition +
                       static_cast<LONGLONG>(static_cast<double>(now - report.positionTicks) * report.rate);
        position = std::min(position, duration - kBeforeEnd);
    }
    return std::max<LONGLONG>(0, std::min(position, duration));
}
