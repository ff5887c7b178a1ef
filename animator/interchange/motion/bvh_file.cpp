// Reading BVH files: the probe, the scan of the hierarchy and the keys.
#include "animator/interchange/motion/bvh_file.h"

#include <cstring>
#include <vector>

#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"

namespace {

// Ties a file word to the channel id and component it feeds; a nonzero axis also marks the word as
// a rotation.
struct ChannelWord {
  const char* word;
  std::int32_t id;
  std::int32_t component;
  std::int32_t axis;  // 0 for a position word
};

constexpr ChannelWord kChannelWords[] = {
    {"Xposition", 1010, 2, 0}, {"Yposition", 1010, 3, 0}, {"Zposition", 1010, 4, 0},
    {"Xrotation", 1120, 0, 1}, {"Yrotation", 1130, 0, 2}, {"Zrotation", 1140, 0, 3},
};

const ChannelWord* FindChannelWord(const FWString& word) {
  for (const ChannelWord& w : kChannelWords)
    if (word == w.word) return &w;
  return nullptr;
}

// Adds an object's channels in the order the file lists them. That order must be kept, because
// BvhFile_Read hands out the values of a frame by walking state.channels.
void ReadChannels(MotionReader& reader, MotionImportState& state, std::int32_t object) {
  const std::int32_t count = reader.Integer();
  if (count < 1 || count > 6) reader.Fail(kMotionCountOutOfRange);
  std::int32_t code;
  MotionImport_RotationOrderStart(code);
  FWStr<255> word;
  for (std::int32_t i = 0; i < count; ++i) {
    reader.RequireWord(word);
    const ChannelWord* w = FindChannelWord(word);
    if (!w) reader.Fail(TokenException::kUnexpectedToken, word.CString(), "Xposition");
    MotionImport_AddChannel(&state, object, w->id, w->component);
    // Position words carry axis 0 and stay out of the order code. "Zrotation Xrotation Yrotation"
    // adds 3, 1, 2.
    if (w->axis) MotionImport_RotationOrderAddAxis(code, w->axis);
  }
  // The file's list is the order the rotations are multiplied in, the
  // reverse of the order they act on a point.
  MotionImport_SetObjectRotationOrder(&state, object, MotionImport_RotationOrderCode(code, true));
}

// Every value takes at least one byte: a frame count beyond what the file
// holds is damage, not a long motion, and is reported at its own line.
void ReadMotionHeader(MotionReader& reader, const MotionImportState& state, std::int32_t& frames,
                      double& frameTime) {
  // Shared by scan and read, and leaves the reader at the first key value. With no channels, one
  // byte per frame is still assumed, so the frame count stays bounded; 100 frames of 6 channels
  // need at least 600 bytes. The product is taken in 64 bits so that a huge count cannot wrap past
  // the check.
  reader.Expect("Frames:");
  frames = reader.Integer();
  const std::size_t perFrame = state.channels.empty() ? 1 : state.channels.size();
  reader.CheckFits(std::int64_t(frames) * std::int64_t(perFrame), 1);
  reader.Expect("Frame");
  reader.Expect("Time:");
  frameTime = reader.Float();
}

}  // namespace

bool BvhFile_Probe(std::int32_t& state, const FWString& word) {
  if (state == 0) {
    state = word == "HIERARCHY" ? 1 : -1;
    return false;
  }
  if (state == 1) {
    if (word == "ROOT") return true;
    state = -1;
  }
  return false;
}

// Builds the object tree with a stack of open blocks, whose top is the parent of the next joint,
// and stops after the motion header without touching the keys. A failure releases what was
// gathered and passes the exception on.
void BvhFile_Scan(MotionReader& reader, MotionImportState& state) {
  try {
    std::vector<std::int32_t> open;  // the objects of the open blocks
    std::int32_t current = 0;
    FWStr<255> word, name;
    auto top = [&] { return open.empty() ? 0 : open.back(); };
    while (reader.Word(word)) {
      reader.Step();
      // The block was already pushed by the ROOT, JOINT or End word before it.
      if (word == "{") continue;
      if (word == "}") {
        if (open.empty()) reader.Fail(TokenException::kUnexpectedToken, "}", "ROOT");
        open.pop_back();
      } else if (word == "ROOT" || word == "JOINT") {
        reader.RequireWord(name);
        current = MotionImport_AddObject(&state, name, top(), false);
        if (current) open.push_back(current);
      } else if (word == "End") {
        // Consumes the word after "End" without checking it; the object gets a fixed name instead.
        reader.RequireWord(name);
        current = MotionImport_AddObjectNamed(&state, "End Site", top(), true);
        if (current) open.push_back(current);
      } else if (word == "OFFSET") {
        // Separate declarators are evaluated left to right. Calling Float() three times inside the
        // argument list would leave the order of x, y and z open.
        const double x = reader.Float(), y = reader.Float(), z = reader.Float();
        MotionImport_SetObjectOffset(&state, current, x, y, z);
      } else if (word == "CHANNELS") {
        ReadChannels(reader, state, current);
      } else if (word == "MOTION") {
        std::int32_t frames = 0;
        ReadMotionHeader(reader, state, frames, state.frameTime);
        state.frameCount = frames;
        return;
      }
    }
  } catch (...) {
    MotionImport_Release(state);
    throw;
  }
}

// Second pass, which relies on the channels and frame count that the scan left in state. The
// hierarchy is skipped word by word up to "MOTION".
bool BvhFile_Read(MotionReader& reader, MotionImportState& state) {
  FWStr<255> word;
  do {
    reader.RequireWord(word);
    reader.Step();
  } while (word != "MOTION");
  std::int32_t frames = 0;
  double frameTime = 0;
  // Read again to move past the header; both results are dropped and the loop below goes by
  // state.frameCount.
  ReadMotionHeader(reader, state, frames, frameTime);
  MotionImport_ApplyRotationOrders(state);
  MotionImport_BindCurves(state);
  try {
    std::int32_t frame = state.firstFrame;
    for (std::int32_t line = 0; line < state.frameCount; ++line, ++frame) {
      reader.Step();
      // Values are matched to channels by position alone, one for each channel per frame, with no
      // check for line ends.
      for (MotionImportChannel& channel : state.channels) MotionImport_AddKey(state, channel, frame, reader.Float());
    }
  } catch (...) {
    MotionImport_ClearKeyMarks(state);
    throw;
  }
  MotionImport_ClearKeyMarks(state);
  return MotionImport_PostProcessKeys(state);
}
