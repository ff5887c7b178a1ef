// The frames (or fields) that rendering and playback walk over.
#include <algorithm>
#include <cstdint>

#include "animator/channels/curves/project_time.h"
#include "base/math/scalar.h"

namespace {

const ProjectTime& P() { return gProjectTime; }

// A step of 0 or less (a damaged project) would divide by zero; it means 1.
// Steps, ranges and frame moves are worked out in 64 bits, so that a damaged
// project's huge steps or ranges cannot overflow; results are clamped back.
std::int64_t FrameStep() { return P().frameStep > 0 ? P().frameStep : 1; }
std::int32_t Clamped(std::int64_t n) { return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX)); }
// The number of whole steps of `step` in first..last, 0 for an empty range.
std::int32_t Steps(std::int64_t first, std::int64_t last, std::int64_t step) {
  return last > first ? Clamped((last - first) / step) : 0;
}
bool Stepping() { return P().stepMode == 1; }

// The field pair of the current frame, and the field bounds of the range.
std::int32_t C1() { return Clamped(((std::int64_t(P().currentFrame) - 1) / 2) * 2 + 1); }
std::int32_t C2() { return Clamped(std::int64_t(C1()) + 1); }
std::int32_t F1() { return Clamped(((std::int64_t(P().rangeFirst) - 1) / 2) * 2 + 1); }
std::int32_t F2() { return Clamped(((std::int64_t(P().rangeLast) - 1) / 2) * 2 + 2); }

// The bounds of the output range (rangeMode 2): frames, or the fields of
// the frames they lie in.
std::int32_t RangeStart() { return P().fields ? F1() : P().rangeFirst; }
std::int32_t RangeEnd() { return P().fields ? F2() : P().rangeLast; }

bool IsFirstField(std::int64_t n) { return (n - 1) % 2 == 0; }

// Number of output frames.
std::int32_t OutputCount() {
  const ProjectTime& p = P();
  switch (p.rangeMode) {
    case 2:
      if (p.fields) {
        if (!Stepping()) return Clamped(std::int64_t(F2()) - F1() + 1);
        return Clamped(2 * std::int64_t(Steps(F1(), F2(), 2 * FrameStep())) + 2);
      }
      if (!Stepping()) return Clamped(std::int64_t(p.rangeLast) - p.rangeFirst + 1);
      return Clamped(std::int64_t(Steps(p.rangeFirst, p.rangeLast, FrameStep())) + 1);
    case 3:
      return p.fields ? 2 : 1;
    default:
      if (!Stepping()) return p.frameCount;
      if (p.fields) return Clamped(2 * std::int64_t(Steps(1, p.frameCount, 2 * FrameStep())) + 2);
      return Clamped(std::int64_t(Steps(1, p.frameCount, FrameStep())) + 1);
  }
}

// The frames a forward walk covers: rangeMode 2 its range, otherwise every
// frame (rangeMode 3 walks the current frame and has no such bounds).
std::int32_t WalkStart() { return P().rangeMode == 2 ? RangeStart() : 1; }
std::int32_t WalkEnd() { return P().rangeMode == 2 ? RangeEnd() : P().frameCount; }

// The last frame (or field) a forward walk from `first` reaches without
// passing `last`.  A stepped walk over fields visits both fields of every
// step's frame, so it ends on the second field of the last frame it reaches,
// or on its first field where `last` cuts the pair.
std::int32_t LastForward(std::int32_t first, std::int32_t last) {
  if (!Stepping()) return last;
  if (!P().fields) return Clamped(Steps(first, last, FrameStep()) * FrameStep() + first);
  const std::int64_t pair = 2 * FrameStep();
  const std::int64_t lastPair = Steps(first, last, pair) * pair + first;
  return Clamped(lastPair + 1 <= last ? lastPair + 1 : lastPair);
}

void Refresh(OutputFrame& f) { f = Time_OutputFrameInfo(f.frame); }

// One step forward in output order (backward when `back`).
void Move(OutputFrame& f, bool back) {
  const ProjectTime& p = P();
  bool down = (p.reverse != 0) != back;
  std::int64_t n = f.frame;
  if (!Stepping()) {
    n = down ? n - 1 : n + 1;
  } else if (p.fields) {
    // Up: first field to second, second field to the next step's first.
    // Down: second field to first, first field to the previous step's second.
    if (!down) n = IsFirstField(n) ? n + 1 : n - 1 + 2 * FrameStep();
    else n = IsFirstField(n) ? n + 1 - 2 * FrameStep() : n - 1;
  } else {
    n = down ? n - FrameStep() : n + FrameStep();
  }
  f.frame = Clamped(n);
  Refresh(f);
}

// A jump of k frames; a stepped walk jumps by whole steps, at least one for
// any k but 0, and over fields by whole frames, keeping the field.
void Jump(OutputFrame& f, std::int32_t k, bool back) {
  const ProjectTime& p = P();
  bool down = (p.reverse != 0) != back;
  std::int64_t distance = k;
  if (Stepping() && k != 0) {
    const std::int64_t s = FrameStep();
    const std::int64_t steps = std::max<std::int64_t>(1, (k < 0 ? -std::int64_t(k) : k) / s);
    distance = (k < 0 ? -steps : steps) * s * (p.fields ? 2 : 1);
  }
  const std::int64_t n = down ? f.frame - distance : f.frame + distance;
  f.frame = Clamped(n);
  Refresh(f);
}

bool PastEnd(std::int32_t n, std::int32_t low, std::int32_t high, bool back) {
  bool down = (P().reverse != 0) != back;
  return down ? n < low : n > high;
}

}  // namespace

bool Time_RendersFrames() { return !P().fields; }

bool Time_IsOtherThanCurrent(std::int32_t frame) {
  if (P().fields) return frame < C1() || frame > C2();
  return frame != P().currentFrame;
}

bool Time_IsOutsideOutput(std::int32_t frame) {
  const ProjectTime& p = P();
  switch (p.rangeMode) {
    case 2:
      return frame < RangeStart() || frame > RangeEnd();
    case 3:
      return Time_IsOtherThanCurrent(frame);
    default:
      return frame < 1 || frame > p.frameCount;
  }
}

bool Time_OutputIsSingleFrame() { return OutputCount() == 1; }

OutputFrame Time_OutputFrameInfo(std::int32_t frame) {
  const ProjectTime& p = P();
  OutputFrame f;
  f.frame = frame;
  f.time = Time_FrameToTime(frame);
  f.frameIndex = Time_FrameIndex(frame);
  // With fields, the time of the frame the field belongs to.
  f.frameTime = p.fields ? Time_FrameToTime(Clamped(std::int64_t(f.frameIndex) + 1)) : f.time;
  return f;
}

OutputRange Time_CurrentOutputFrame() {
  const ProjectTime& p = P();
  OutputRange r;
  if (p.fields) {
    r.first = C1();
    r.last = C2();
    r.count = 2;
  } else {
    r.first = r.last = p.currentFrame;
    r.count = 1;
  }
  r.duration = Time_FrameDuration();
  r.frame = Time_OutputFrameInfo(p.fields ? Clamped(std::int64_t(C1()) + p.reverse) : p.currentFrame);
  return r;
}

OutputRange Time_OutputBounds() {
  const ProjectTime& p = P();
  OutputRange r;
  switch (p.rangeMode) {
    case 2:
      r.first = RangeStart();
      r.last = RangeEnd();
      break;
    case 3:
      r.first = p.fields ? C1() : p.currentFrame;
      r.last = p.fields ? C2() : p.currentFrame;
      break;
    default:
      r.first = 1;
      r.last = p.frameCount;
      break;
  }
  r.duration = Time_FrameDuration();
  Time_FirstOutputFrame(r.frame);
  return r;
}

OutputRange Time_OutputRange() {
  OutputRange r = Time_OutputBounds();
  r.count = OutputCount();
  return r;
}

// A reverse walk visits the frames of the forward walk in reverse order: it
// starts where the forward walk ends and ends where it starts.
void Time_FirstOutputFrame(OutputFrame& f) {
  const ProjectTime& p = P();
  const bool rev = p.reverse != 0;
  if (p.rangeMode == 3) f.frame = p.fields ? Clamped(std::int64_t(C1()) + p.reverse) : p.currentFrame;
  else f.frame = rev ? LastForward(WalkStart(), WalkEnd()) : WalkStart();
  Refresh(f);
}

void Time_LastOutputFrame(OutputFrame& f) {
  const ProjectTime& p = P();
  const bool rev = p.reverse != 0;
  if (p.rangeMode == 3) {
    if (p.fields) f.frame = rev ? C1() : C2();
    else f.frame = Clamped(std::int64_t(p.currentFrame) + (rev ? -1 : 1));
  } else {
    f.frame = rev ? WalkStart() : LastForward(WalkStart(), WalkEnd());
  }
  Refresh(f);
}

void Time_NextOutputFrame(OutputFrame& f) { Move(f, false); }
void Time_PrevOutputFrame(OutputFrame& f) { Move(f, true); }
void Time_JumpOutputFrames(OutputFrame& f, std::int32_t k) { Jump(f, k, false); }
void Time_JumpOutputFramesBack(OutputFrame& f, std::int32_t k) { Jump(f, k, true); }

void Time_SnapToStep(OutputFrame& f) {
  if (Stepping()) f.frame = Clamped((f.frame / FrameStep()) * FrameStep());
  Refresh(f);
}

void Time_AdvanceOutputFrame(OutputFrame& f) {
  f.frame = Clamped(std::int64_t(f.frame) + (P().reverse ? -1 : 1));
  Refresh(f);
}

void Time_ReportOutputFrame(OutputFrame& f) { Refresh(f); }

// The same move as advancing; kept apart because callers that only count
// frames report nowhere.
void Time_StepFrameNumber(OutputFrame& f) { Time_AdvanceOutputFrame(f); }

void Time_StepWithin(OutputFrame& f, int direction, std::int32_t low, std::int32_t high) {
  if (direction > 0) {
    Time_NextOutputFrame(f);
    if (PastEnd(f.frame, low, high, false)) Time_FirstOutputFrame(f);
  } else if (direction < 0) {
    Time_PrevOutputFrame(f);
    if (PastEnd(f.frame, low, high, true)) Time_LastOutputFrame(f);
  }
}

void Time_JumpWithin(OutputFrame& f, int direction, std::int32_t low, std::int32_t high, std::int32_t k) {
  if (k <= 1) {
    Time_StepWithin(f, direction, low, high);
    return;
  }
  if (direction > 0) {
    Time_JumpOutputFrames(f, k);
    if (PastEnd(f.frame, low, high, false)) Time_FirstOutputFrame(f);
  } else if (direction < 0) {
    Time_JumpOutputFramesBack(f, k);
    if (PastEnd(f.frame, low, high, true)) Time_LastOutputFrame(f);
  }
}
