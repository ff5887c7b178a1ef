/*
 * Walks a flat motion file word by word, twice. The scan creates an object for each block and a
 * channel for each channel word, notes rotation orders, the frame time and the longest frame
 * count, and reads over the values. The read pass walks the same words from the start, finds each
 * block's channels again by counting, and turns the values into keys. Both passes must count
 * channel words alike, because that count is the index into state.channels.
 */
#include "animator/interchange/motion/motion_blocks.h"

#include <algorithm>

#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"

namespace {

// No block lists a channel twice over: a longer list is damage.
constexpr std::int32_t kMostChannels = 64;

void NeedBlock(MotionReader& reader, bool open, const FWString& word, const MotionBlockFormat& format) {
  if (!open) reader.Fail(TokenException::kUnexpectedToken, FWStr<255>(word).CString(), format.blockWord);
}

void SkipUnits(MotionReader& reader, std::int32_t count, bool required) {
  FWStr<255> word;
  for (std::int32_t i = 0; i < count; ++i) {
    if (required) reader.RequireWord(word);
    else if (!reader.Word(word)) return;
  }
}

// A block's count of channels as its header gives it.
std::int32_t ReadCount(MotionReader& reader) {
  const std::int32_t count = reader.Integer();
  if (count < 0 || count > kMostChannels) reader.Fail(kMotionCountOutOfRange);
  return count;
}

}  // namespace

const MotionBlockWord* MotionBlocks_FindWord(const MotionBlockFormat& format, const FWString& word) {
  for (const MotionBlockWord& w : format.words)
    if (word == w.word) return &w;
  return nullptr;
}

void MotionBlocks_Scan(MotionReader& reader, MotionImportState& state, const MotionBlockFormat& format) {
  try {
    std::int32_t block = 0, frames = 0, count = format.fixedCount, listed = 0, code = 0, mostFrames = 0;
    double frameTime = 0;
    FWStr<255> word, name;
    while (reader.Word(word)) {
      reader.Step();
      if (word == "MOTION" && !format.fixedCount) {
        reader.Expect("SECTION");
      } else if (word == format.blockWord) {
        reader.Name(name);
        block = MotionImport_AddObject(&state, name, 0, false);
        MotionImport_RotationOrderStart(code);
        frames = listed = 0;
        count = format.fixedCount;
      } else if (word == "Frames:") {
        NeedBlock(reader, block, word, format);
        frames = reader.Integer();
        if (frames < 0) reader.Fail(kMotionCountOutOfRange);
        mostFrames = std::max(mostFrames, frames);
      } else if (word == "Frame") {
        reader.Expect("Time:");
        const double t = reader.Float();
        // The first frame time other than 0 holds for the whole file; later ones are read and
        // dropped.
        if (frameTime == 0) frameTime = t;
      } else if (word == "Channels:" && !format.fixedCount) {
        NeedBlock(reader, block, word, format);
        count = ReadCount(reader);
        listed = 0;
      } else if (const MotionBlockWord* w = MotionBlocks_FindWord(format, word)) {
        NeedBlock(reader, block, word, format);
        MotionImport_AddChannel(&state, block, w->id, w->component);
        if (w->axis) MotionImport_RotationOrderAddAxis(code, w->axis);
        ++listed;
      }
      // No word marks the start of the data: with a count of 9, the unit words begin right after
      // the ninth channel word. A count of 0 never gets here.
      if (block && count > 0 && listed == count) {
        const std::int16_t order = format.fixedOrder ? format.fixedOrder : MotionImport_RotationOrderCode(code, false);
        MotionImport_SetObjectRotationOrder(&state, block, order);
        SkipUnits(reader, count, format.unitsRequired);
        // Every value takes a byte at least: more lines than the file holds
        // are damage.
        reader.CheckFits(std::int64_t(frames) * count, 1);
        // The values are read only to reach the next block. The product is taken in 64 bits, since
        // 100,000,000 frames of 64 channels already make 6,400,000,000 values.
        for (std::int64_t i = 0; i < std::int64_t(frames) * count; ++i) reader.Float();
        // With block back at 0, a channel word ahead of the next block word fails in NeedBlock.
        block = listed = 0;
        count = format.fixedCount;
      }
    }
    state.frameTime = frameTime;
    state.frameCount = mostFrames;
  } catch (...) {
    MotionImport_Release(state);
    throw;
  }
}

// Works on the objects and channels that MotionBlocks_Scan left in the state, so the scan must
// have succeeded first. It also relies on the scan having refused negative frame counts.
bool MotionBlocks_Read(MotionReader& reader, MotionImportState& state, const MotionBlockFormat& format) {
  MotionImport_ApplyRotationOrders(state);
  MotionImport_BindCurves(state);
  try {
    std::size_t next = 0, first = 0;
    std::int32_t frames = 0, count = format.fixedCount, listed = 0;
    FWStr<255> word, name;
    while (reader.Word(word)) {
      reader.Step();
      if (word == format.blockWord) {
        reader.Name(name);
        // first is the index in state.channels of this block's first channel. After one block of 9
        // channels the next starts at 9, and its value k = 2 goes to channel 11.
        first = next;
        frames = listed = 0;
        count = format.fixedCount;
      } else if (word == "Frames:") {
        frames = reader.Integer();
      } else if (word == "Channels:" && !format.fixedCount) {
        count = ReadCount(reader);
      } else if (word == "Frame") {
        reader.Expect("Time:");
        reader.Float();
      } else if (MotionBlocks_FindWord(format, word)) {
        ++listed;
        ++next;
      }
      if (count > 0 && listed == count) {
        SkipUnits(reader, count, format.unitsRequired);
        reader.CheckFits(std::int64_t(frames) * count, 1);
        std::int32_t frame = state.firstFrame;
        for (std::int32_t line = 0; line < frames; ++line, ++frame) {
          reader.Step();
          for (std::int32_t k = 0; k < count; ++k) {
            const double value = reader.Float();
            // A value without a channel is still read, so the values after it stay in step.
            if (first + std::size_t(k) < state.channels.size())
              MotionImport_AddKey(state, state.channels[first + std::size_t(k)], frame, value);
          }
        }
        listed = 0;
        count = format.fixedCount;
      }
    }
  } catch (...) {
    MotionImport_ClearKeyMarks(state);
    throw;
  }
  MotionImport_ClearKeyMarks(state);
  return MotionImport_PostProcessKeys(state);
}
