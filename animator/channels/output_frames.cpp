// The frames (or fields) that rendering and playback walk over.
#include "animator/channels/project_time.h"
#include "base/math/scalar.h"

namespace {

// The settings are read from the global at each call, so a change in the middle of a walk affects
// its next step.
const ProjectTime& P() { return gProjectTime; }

// A step of 0 or less (a damaged project) would divide by zero; it means 1.
std::int32_t FrameStep() { return P().frameStep > 0 ? P().frameStep : 1; }
// The frame step matters only while this is true; otherwise output moves one number at a time.
bool Stepping() { return P().stepMode == 1; }

// The field pair of the current frame, and the field bounds of the range.
std::int32_t C1() { return ((P().currentFrame - 1) / 2) * 2 + 1; }
std::int32_t C2() { return C1() + 1; }
// Fields pair up as 1-2, 3-4 and so on, and the range grows to whole pairs: a rangeFirst of 4
// starts at 3, a rangeLast of 7 ends at 8.
std::int32_t F1() { return ((P().rangeFirst - 1) / 2) * 2 + 1; }
std::int32_t F2() { return ((P().rangeLast - 1) / 2) * 2 + 2; }

// The bounds of the output range (rangeMode 2): frames, or the fields of
// the frames they lie in.
std::int32_t RangeStart() { return P().fields ? F1() : P().rangeFirst; }
std::int32_t RangeEnd() { return P().fields ? F2() : P().rangeLast; }

bool IsFirstField(std::int32_t n) { return (n - 1) % 2 == 0; }

// Number of output frames.
std::int32_t OutputCount() {
  const ProjectTime& p = P();
  switch (p.rangeMode) {
    case 2:
      if (p.fields) {
        // Range 4 to 7 covers fields 3 to 8, so the count is (3 - 1) * 2 + 2 = 6.
        if (!Stepping()) return ((p.rangeLast - 1) / 2 - (p.rangeFirst - 1) / 2) * 2 + 2;
        // A step skips whole pairs: fields 3 to 8 with a step of 2 give 3, 4, 7 and 8, a count of
        // 4.
        return 2 * Atlas::FloorToNonNegativeInt((F2() - F1()) / (2 * FrameStep())) + 2;
      }
      if (!Stepping()) return p.rangeLast - p.rangeFirst + 1;
      // Frames 10 to 20 with a step of 3 give 10, 13, 16 and 19, a count of 4.
      return Atlas::FloorToNonNegativeInt((p.rangeLast - p.rangeFirst) / FrameStep()) + 1;
    case 3:
      return p.fields ? 2 : 1;
    default:
      if (!Stepping()) return p.frameCount;
      if (p.fields) return 2 * Atlas::FloorToNonNegativeInt((p.frameCount - 1) / (2 * FrameStep())) + 2;
      return Atlas::FloorToNonNegativeInt((p.frameCount - 1) / FrameStep()) + 1;
  }
}

// The last frame a stepped walk from `first` reaches without passing `last`.
std::int32_t LastStepped(std::int32_t first, std::int32_t last) {
  // From 10 towards 20 with a step of 3 this is 19.
  return Atlas::FloorToInt((last - first) / FrameStep()) * FrameStep() + first;
}

// The times and index are derived from the frame number, so f.frame must be set before this call.
void Refresh(OutputFrame& f) { f = Time_OutputFrameInfo(f.frame); }

// One step forward in output order (backward when `back`).
void Move(OutputFrame& f, bool back) {
  const ProjectTime& p = P();
  // Reverse output and a backward move cancel out: with both, the number goes up.
  bool down = (p.reverse != 0) != back;
  std::int32_t n = f.frame;
  // Going up in stepped fields with a step of 2 visits 3, 4, 7, 8; going down visits the same
  // numbers in the opposite order. No bounds are applied here.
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
  f.frame = n;
  Refresh(f);
}

// Takes its direction as Move does. Without stepping the number changes by k, and nothing keeps it
// inside the output range.
void Jump(OutputFrame& f, std::int32_t k, bool back) {
  const ProjectTime& p = P();
  bool down = (p.reverse != 0) != back;
  std::int32_t n = f.frame;
  if (!Stepping()) {
    n = down ? n - k : n + k;
  } else {
    std::int32_t s = FrameStep();
    std::int32_t j = s < k ? s : s * ((k - 1) / s);
    if (!p.fields) n = down ? n - j : n + j;
    else if (!down) n = IsFirstField(n) ? n + k : n - 1 + 2 * j;
    else n = IsFirstField(n) ? n - 2 * j : n - k;
  }
  f.frame = n;
  Refresh(f);
}

// Only the end being moved towards is tested, so back must match the move just made.
bool PastEnd(std::int32_t n, std::int32_t low, std::int32_t high, bool back) {
  bool down = (P().reverse != 0) != back;
  return down ? n < low : n > high;
}

}  // namespace

bool Time_RendersFrames() { return !P().fields; }

bool Time_IsOtherThanCurrent(std::int32_t frame) {
  // Both fields of the current pair count as current: with currentFrame 4, neither 3 nor 4 is
  // other.
  if (P().fields) return frame < C1() || frame > C2();
  return frame != P().currentFrame;
}

// Tests the bounds only; a frame that stepping passes over still counts as inside.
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

// Stepping counts too: frames 10 to 12 with a step of 5 are a single output frame.
bool Time_OutputIsSingleFrame() { return OutputCount() == 1; }

OutputFrame Time_OutputFrameInfo(std::int32_t frame) {
  const ProjectTime& p = P();
  OutputFrame f;
  f.frame = frame;
  f.time = Time_FrameToTime(frame);
  f.frameIndex = Time_FrameIndex(frame);
  // With fields, the time of the frame the field belongs to.
  f.frameTime = p.fields ? Time_FrameToTime(f.frameIndex + 1) : f.time;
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
  // The reverse setting is added as a number, so it must be 0 or 1 here; 1 starts on the pair's
  // second field.
  r.frame = Time_OutputFrameInfo(p.fields ? C1() + p.reverse : p.currentFrame);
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
  // Fills r.frame with where the walk begins, which in reverse is at the high end. The count is
  // not set here; Time_OutputRange adds it.
  Time_FirstOutputFrame(r.frame);
  return r;
}

OutputRange Time_OutputRange() {
  OutputRange r = Time_OutputBounds();
  r.count = OutputCount();
  return r;
}

void Time_FirstOutputFrame(OutputFrame& f) {
  const ProjectTime& p = P();
  bool rev = p.reverse != 0;
  std::int32_t n;
  if (p.rangeMode == 2) {
    // A reversed stepped walk over frames 10 to 20 by 3 starts at 19, not 20, so it lands on the
    // same frames as the forward walk.
    if (Stepping()) n = rev ? LastStepped(RangeStart(), RangeEnd()) : RangeStart();
    else n = rev ? RangeEnd() : RangeStart();
  } else if (p.rangeMode == 3) {
    n = p.fields ? C1() + p.reverse : p.currentFrame;
  } else {
    n = rev ? p.frameCount : 1;
  }
  f.frame = n;
  Refresh(f);
}

void Time_LastOutputFrame(OutputFrame& f) {
  const ProjectTime& p = P();
  bool rev = p.reverse != 0;
  std::int32_t n;
  if (p.rangeMode == 2) {
    // The mirror of the first frame: forward, the same walk ends at 19.
    if (Stepping()) n = rev ? RangeStart() : LastStepped(RangeStart(), RangeEnd());
    else n = rev ? RangeStart() : RangeEnd();
  } else if (p.rangeMode == 3) {
    if (p.fields) n = rev ? C1() : C2();
    else n = rev ? p.currentFrame - 1 : p.currentFrame + 1;
  } else if (Stepping()) {
    // Stepping over frames 1 to 10 by 4 ends at 9.
    n = rev ? 1 : LastStepped(1, p.frameCount);
  } else {
    n = rev ? 1 : p.frameCount;
  }
  f.frame = n;
  Refresh(f);
}

void Time_NextOutputFrame(OutputFrame& f) { Move(f, false); }
void Time_PrevOutputFrame(OutputFrame& f) { Move(f, true); }
void Time_JumpOutputFrames(OutputFrame& f, std::int32_t k) { Jump(f, k, false); }
void Time_JumpOutputFramesBack(OutputFrame& f, std::int32_t k) { Jump(f, k, true); }

void Time_SnapToStep(OutputFrame& f) {
  if (Stepping()) f.frame = (f.frame / FrameStep()) * FrameStep();
  Refresh(f);
}

void Time_AdvanceOutputFrame(OutputFrame& f) {
  // Moves by one number whatever the step mode, and does not wrap.
  f.frame += P().reverse ? -1 : 1;
  Refresh(f);
}

void Time_ReportOutputFrame(OutputFrame& f) { Refresh(f); }

// The same move as advancing; kept apart because callers that only count
// frames report nowhere.
void Time_StepFrameNumber(OutputFrame& f) { Time_AdvanceOutputFrame(f); }

// Steps one way and wraps at the bounds. The caller's low and high only decide when to wrap; where
// it lands comes from the project's own range. A direction of 0 leaves f as it is.
void Time_StepWithin(OutputFrame& f, int direction, std::int32_t low, std::int32_t high) {
  if (direction > 0) {
    Time_NextOutputFrame(f);
    if (PastEnd(f.frame, low, high, false)) Time_FirstOutputFrame(f);
  } else if (direction < 0) {
    Time_PrevOutputFrame(f);
    if (PastEnd(f.frame, low, high, true)) Time_LastOutputFrame(f);
  }
}

// An overshoot is dropped, not carried over: in an unstepped forward walk of frames 1 to 100,
// jumping 5 from 98 lands on 1, not 3.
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
