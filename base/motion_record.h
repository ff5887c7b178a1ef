#pragma once
// A sequence timing record: which step of a frame sequence (an image
// sequence, a group's children shown one at a time) a scene frame shows.
#include <cstdint>

namespace Atlas {

struct MotionRecord {
  std::int32_t start = 1;       // first step, 1-based
  std::int32_t countLimit = 0;  // steps used; 0 for all
  std::int32_t total = 0;       // steps there are
  double rate = 1.0;            // steps per frame
  std::int16_t endMode = 0;     // after the last step: 0 loop, 1 back and forth, 2 hold
};

// s = floor(frame x rate + first), held within 0 .. INT32_MAX; past
// first + count the end mode folds it back into first .. first + count - 1.
// A count below 1 answers first.
std::int32_t SequenceIndex(double frame, std::int32_t first, std::int32_t count, double rate, std::int16_t endMode);
// The 0-based step of a 0-based frame: 0 for no record or a total of at most 1.
std::int32_t SequenceStep(const MotionRecord* record, std::int32_t frame);

}  // namespace Atlas
