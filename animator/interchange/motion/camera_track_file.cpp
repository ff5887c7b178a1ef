// Camera-tracking exports: an image sequence, one solved camera with its
// samples ("F" focal, "Pr" pixel ratio, "Pp" principal point, "Oc" optical
// centre, "Rot" rotation) and tracked points.  The file calls the camera's
// block "Camera".
#include "animator/interchange/motion/camera_track_file.h"

#include <algorithm>
#include <vector>

#include "animator/interchange/motion/camera_roll.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"

namespace {

// The camera's channels, in the order their places are used below.
constexpr std::pair<std::int32_t, std::int32_t> kChannels[] = {{1010, 2}, {1010, 3}, {1010, 4}, {1100, 2}, {1100, 3},
                                                               {1100, 4}, {1110, 0}, {2000, 0}, {2060, 0}, {2070, 0}};
// Indexes into kChannels; reordering that table means changing these too. X, Y and Z follow one
// another, so kPositionX + 1 is Y.
enum Place { kPositionX = 0, kAimX = 3, kRoll = 6, kZoom = 7, kOffsetY = 8, kOffsetX = 9 };

bool Is(const FWString& word, const char* text) { return word == text; }

// A width or height of 0 means that no sequence has been read yet, which the read checks before
// dividing.
struct Sequence {
  std::int32_t width = 0, height = 0;
  std::int32_t first = 0, last = 0, step = 1;
};

// Continues after the word "imageSequence" and moves past the block's closing brace. With a null
// name, the sequence's name is read and dropped.
Sequence ReadSequence(MotionReader& reader, FWString* name) {
  Sequence s;
  FWStr<255> text;
  reader.Name(name ? *name : static_cast<FWString&>(text));
  if (!reader.SkipTo('{')) reader.Fail(TokenException::kTokenMissing);
  s.width = reader.Integer();
  s.height = reader.Integer();
  reader.RequireWord(text);
  reader.Name(text);
  if (!reader.SkipTo(')')) reader.Fail(TokenException::kTokenMissing);
  reader.RequireWord(text);
  s.first = reader.Integer();
  s.last = reader.Integer();
  s.step = reader.Integer();
  reader.SkipTo('}');
  return s;
}

// Finds the first object the scan marked as kind 1. Object numbers start at 1, so 0 means there is
// no camera.
std::int32_t CameraObject(const MotionImportState& state) {
  for (std::size_t i = 0; i < state.objects.size(); ++i)
    if (state.objects[i].kind == 1) return std::int32_t(i + 1);
  return 0;
}

}  // namespace

// The first word settles it; every later word gets false.
bool CameraTrackFile_Recognise(std::int32_t& state, const FWString& word) {
  if (state != 0) return false;
  if (Is(word, "imageSequence")) return true;
  state = -1;
  return false;
}

// Lists the camera with its ten channels and each tracked point as an object without channels. The
// camera takes the name of the latest image sequence before it, or "Camera" if there was none.
void CameraTrackFile_Scan(MotionReader& reader, MotionImportState& state) {
  try {
    FWStr<255> word, name("Camera");
    while (reader.Word(word)) {
      reader.Step();
      if (Is(word, "imageSequence")) {
        const Sequence s = ReadSequence(reader, &name);
        // A step longer than the sequence holds no sample.
        if (std::int64_t(s.last) - s.first < 0 || s.step < 1 || s.step > std::int64_t(s.last) - s.first + 1)
          reader.Fail(kMotionCountOutOfRange);
        // Every sample takes a few bytes of the file.
        reader.CheckFits((std::int64_t(s.last) - s.first) / s.step, 1);
        state.frameCount = s.last - s.first;
        state.firstFrame = s.first;
        state.frameStep = s.step;
      } else if (Is(word, "Camera")) {
        if (!reader.SkipTo('{')) reader.Fail(TokenException::kTokenMissing);
        // The samples are passed over here; CameraTrackFile_Read goes through them.
        reader.Integer();
        reader.SkipTo('}');
        const std::int32_t object = MotionImport_AddObject(&state, name, 0, false);
        for (const auto& [id, component] : kChannels) MotionImport_AddChannel(&state, object, id, component);
        MotionImport_SetObjectKind(&state, object, 1);
        // Its zoom is a zoom already, not a field of view to convert.
        MotionImport_SetObjectFlag(&state, object, kMotionObjectZoom, false);
      } else if (Is(word, "PointTrack")) {
        FWStr<255> point;
        reader.Name(point);
        double p[3];
        reader.Bracketed(p, 3, '(', ')');
        const std::int32_t object = MotionImport_AddObject(&state, point, 0, false);
        // X is mirrored, as for the camera's position in the read, so points and camera stay in
        // one space: (2, 1, 5) becomes (-2, 1, 5).
        MotionImport_SetObjectPivot(&state, object, -p[0], p[1], p[2]);
        reader.SkipLine();
      }
    }
    // Replaces the sequence's own start: one numbered from 101 is placed from frame 1.
    state.firstFrame = 1;
  } catch (...) {
    MotionImport_Release(state);
    throw;
  }
}

// Goes through the file again and keys the camera that the scan listed. Within a sample the order
// of the words matters: "F" feeds "Pr", and "Oc" feeds "Rot".
bool CameraTrackFile_Read(MotionReader& reader, MotionImportState& state) {
  MotionImport_ApplyRotationOrders(state);
  MotionImport_BindCurves(state);
  const std::int32_t camera = CameraObject(state);
  // One slot per kChannels row, null where the camera lacks that channel. The pointers lead into
  // state.channels, so no channel may be added while they are in use.
  std::vector<MotionImportChannel*> places(std::size(kChannels), nullptr);
  for (MotionImportChannel& c : state.channels)
    if (c.object == camera)
      for (std::size_t k = 0; k < std::size(kChannels); ++k)
        if (c.channelId == kChannels[k].first && c.component == kChannels[k].second) places[k] = &c;
  // At least 1, so each sample is keyed on one frame or more.
  const std::int32_t step = std::max(state.frameStep, 1);
  try {
    Sequence sequence;
    FWStr<255> word;
    while (reader.Word(word)) {
      reader.Step();
      if (Is(word, "imageSequence")) {
        sequence = ReadSequence(reader, nullptr);
      } else if (Is(word, "Camera")) {
        if (!reader.SkipTo('{')) reader.Fail(TokenException::kTokenMissing);
        reader.Integer();
        // Frame offsets of the current sample and of the one after it, counted from
        // state.firstFrame.
        std::int64_t base = 0, next = 0;
        double focal = 0, position[3] = {0, 0, 0};
        // Holds a sample's value on every frame up to the next sample. With step 5 and first frame
        // 1, the second sample has base 5 and fills frames 6 to 10. Frames are counted in 64 bits
        // so that the limit can be tested before narrowing.
        auto key = [&](int place, double value) {
          if (!places[std::size_t(place)]) return;
          for (std::int32_t s = 0; s < step; ++s) {
            const std::int64_t frame = state.firstFrame + base + s;
            if (frame > 0x7fffffff) return;  // past any project
            MotionImport_AddKey(state, *places[std::size_t(place)], std::int32_t(frame), value);
          }
        };
        while (reader.WordUntil(word, '(') && !Is(word, "}")) {
          reader.Step();
          double v[9];
          if (Is(word, "F")) {
            reader.Bracketed(v, 1, '(', ')');
            // Kept without a key, as the zoom also needs the pixel ratio.
            focal = v[0];
          } else if (Is(word, "Pr")) {
            reader.Bracketed(v, 1, '(', ')');
            // Without the image's height the zoom is not known: the camera
            // keeps its own.
            if (sequence.height != 0) {
              // Pixel ratio over image height, times focal: 1 / 600 * 1200 gives a zoom of 2.
              focal = v[0] / sequence.height * focal;
              key(kZoom, focal);
            }
          } else if (Is(word, "Pp")) {
            reader.Bracketed(v, 2, '(', ')');
            if (sequence.width != 0 && sequence.height != 0) {
              // Distance from the picture's centre as a fraction of its size: 396 in a width of
              // 720 gives (396 - 360) / 720 = 0.05.
              key(kOffsetX, (v[0] - sequence.width * 0.5) / sequence.width);
              key(kOffsetY, (v[1] - sequence.height * 0.5) / sequence.height);
            }
          } else if (Is(word, "K")) {
            reader.SkipTo(')');
          } else if (Is(word, "Oc")) {
            reader.Bracketed(v, 3, '(', ')');
            // Stored as well as keyed, because "Rot" measures the aim point from it.
            position[0] = -v[0];
            position[1] = v[1];
            position[2] = v[2];
            for (int i = 0; i < 3; ++i) key(kPositionX + i, position[i]);
          } else if (Is(word, "Rot")) {
            reader.Bracketed(v, 9, '(', ')');
            // v = transpose(R) (0, -1, 0); the aim 100 along R's Z, mirrored in X.
            key(kRoll, CameraRollOfDown(-v[3], -v[4]));
            // The nine values are R row by row, so 2, 5 and 8 form its third column. An identity R
            // gives roll 0 and an aim 100 further along Z than the position.
            key(kAimX, position[0] - v[2] * 100);
            key(kAimX + 1, position[1] + v[5] * 100);
            key(kAimX + 2, position[2] + v[8] * 100);
          } else {
            // Any other word is taken as a sample's number and starts the next sample. The number
            // itself is not used: samples are placed by their order, at offsets 0, step, 2 * step
            // and so on.
            reader.ParseInteger(word);
            base = next;
            next += step;
          }
        }
      } else if (Is(word, "PointTrack")) {
        // The scan has already stored the point, so its name and coordinates are just passed over.
        FWStr<255> point;
        reader.Name(point);
        reader.SkipTo(')');
      }
    }
  } catch (...) {
    // The marks are cleared on failure too, before the exception goes on.
    MotionImport_ClearKeyMarks(state);
    throw;
  }
  MotionImport_ClearKeyMarks(state);
  return MotionImport_PostProcessKeys(state);
}
