// The camera tracker's animation export: cameras with one projection
// matrix per tracked frame, point sets with their moves, single points.
// The file calls the matrix of a camera key "Camera".
#include "animator/interchange/motion/boujou_file.h"

#include <algorithm>
#include <cmath>

#include "animator/interchange/motion/camera_roll.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"

namespace {

// The channels of an animated camera and of an animated point set, in the
// order their keys are given.
constexpr std::pair<std::int32_t, std::int32_t> kCameraChannels[] = {{1010, 2}, {1010, 3}, {1010, 4}, {1100, 2},
                                                                     {1100, 3}, {1100, 4}, {1110, 4}, {2000, 0}};
// Values meet these pairs by index alone. For a camera, slots 0 to 2 carry the position, 3 to 5
// the aim point, 6 the roll and 7 the zoom; for a point set, 0 to 2 carry the position and 3 to 5
// the angles. A pair moved here without its slot in BoujouFile_Read sends values to the wrong
// channel.
constexpr std::pair<std::int32_t, std::int32_t> kPointSetChannels[] = {{1010, 2}, {1010, 3}, {1010, 4},
                                                                       {1120, 0}, {1130, 0}, {1140, 0}};

bool Is(const FWString& word, const char* text) { return word == text; }

// Reads a block's words up to its "}", handing each to the visitor.
template <typename Visit>
void Block(MotionReader& reader, Visit visit) {
  // The visitor has to read the value that belongs to a keyword, or that value comes back as the
  // next word. Braces are not counted: the first word that is "}" ends the block. A missing "{"
  // fails, while running out of words inside the block just ends it.
  if (!reader.SkipTo('{')) reader.Fail(TokenException::kTokenMissing);
  FWStr<255> word;
  while (reader.Word(word) && !Is(word, "}")) visit(word);
}

void SkipBlock(MotionReader& reader) {
  Block(reader, [](const FWString&) {});
}

// What both passes do alike with the file's framing words; true when the
// word was one of them.
bool Framing(MotionReader& reader, const FWString& word) {
  FWStr<255> ignored;
  if (Is(word, "#")) {
    reader.Word(ignored);
    reader.SkipLine();
  } else if (Is(word, "BoujouAnimation")) {
    reader.SkipTo('}');
  } else if (Is(word, "FileData")) {
    reader.SkipTo('{');
    // The word and number are required, but the block is not read to its "}". What stands below
    // this line goes back to the pass's loop, which passes over words it does not know.
    reader.RequireWord(ignored);
    reader.Integer();
    reader.SkipLine();
  } else {
    return false;
  }
  return true;
}

// Numbers start at one, and 0 means not found. The kind keeps a camera (1) apart from a point set
// (0) of the same name; among equals the first is found.
std::int32_t FindObject(MotionImportState& state, const FWString& name, std::int32_t kind) {
  for (std::size_t i = 0; i < state.objects.size(); ++i)
    if (state.objects[i].kind == kind && state.objects[i].name == name) return std::int32_t(i + 1);
  return 0;
}

MotionImportChannel* FindChannel(MotionImportState& state, std::int32_t object, std::int32_t id,
                                 std::int32_t component) {
  for (MotionImportChannel& c : state.channels)
    if (c.object == object && c.channelId == id && c.component == component) return &c;
  return nullptr;
}

template <std::size_t N>
void AddKeys(MotionImportState& state, std::int32_t object, const std::pair<std::int32_t, std::int32_t> (&ids)[N],
             const double* values, const bool* present, std::int32_t frame) {
  // A tracked frame stands for a whole movie step, so its value is repeated: with step 3, a key at
  // frame 4 also goes to 5 and 6.
  const std::int32_t step = std::max(state.frameStep, 1);
  for (std::size_t k = 0; k < N; ++k) {
    if (present && !present[k]) continue;
    MotionImportChannel* c = FindChannel(state, object, ids[k].first, ids[k].second);
    // The scan adds no channels to a camera that is not animated, and the second pass does not
    // look at that word, so such a camera's keys end here.
    if (!c) continue;
    for (std::int32_t s = 0; s < step; ++s) MotionImport_AddKey(state, *c, frame + s, values[k]);
  }
}

// Words whose values are not kept still have them read, to leave the next keyword in front. With
// MovieStart 1 and MovieEnd 10 a MovieStep of 10 passes and 11 fails. The checks subtract in 64
// bits, since two distant frame numbers can overflow 32.
void ScanAnimation(MotionReader& reader, MotionImportState& state) {
  std::int32_t start = 0, end = 0;
  FWStr<255> text;
  Block(reader, [&](const FWString& word) {
    if (Is(word, "Name")) reader.Name(text);
    else if (Is(word, "NullSize") || Is(word, "Framerate")) reader.Float();
    else if (Is(word, "TimeStart") || Is(word, "TimeEnd") || Is(word, "Numframes") || Is(word, "FirstFrame") ||
             Is(word, "LastFrame"))
      reader.Integer();
    else if (Is(word, "MovieStart")) start = reader.Integer();
    else if (Is(word, "MovieEnd")) end = reader.Integer();
    else if (Is(word, "MovieStep")) state.frameStep = reader.Integer();
  });
  // The project takes the movie's length: a length beyond what the rest of
  // the file could key is damage.
  // A step longer than the movie repeats a key past its end.
  if (std::int64_t(end) - start < 0 || state.frameStep < 1 || state.frameStep > std::int64_t(end) - start + 1)
    reader.Fail(kMotionCountOutOfRange);
  reader.CheckFits(std::int64_t(end) - start, 1);
  state.firstFrame = start;
  state.frameCount = end - start;
}

// The camera's position, aim point 100 units ahead and roll (degrees) of
// one projection matrix; false when the matrix has no inverse.
bool CameraPose(const double c[12], double position[3], double aim[3], double& roll, double scale[3]) {
  Atlas::Matrix4 m;
  for (int r = 0; r < 4; ++r) {
    // The twelve numbers are three rows of four, and each row becomes a column here: c[3], c[7]
    // and c[11] land in the bottom row, and the last column is filled with 0, 0, 0, 1.
    m.m[r][0] = c[r];
    m.m[r][1] = c[4 + r];
    m.m[r][2] = c[8 + r];
    m.m[r][3] = r == 3 ? 1.0 : 0.0;
  }
  Atlas::Matrix4 inverse;
  if (!Atlas::MatrixInvert(m, inverse)) return false;
  Atlas::MatrixTranslationPart(inverse, position[0], position[1], position[2]);
  position[2] = -position[2];
  // The scale has to be taken before the axes are made unit length below; the zoom is worked out
  // from it.
  Atlas::MatrixGetScale(inverse, scale[0], scale[1], scale[2]);
  Atlas::Matrix4 orthonormal, rotation, transposed;
  Atlas::MatrixOrthonormalize(inverse, orthonormal);
  Atlas::MatrixRotationPart(orthonormal, rotation);
  Atlas::MatrixTranspose(rotation, transposed);
  Atlas::Vector3 down(0, -1, 0);
  down.TransformDirection(transposed);
  roll = CameraRollOfDown(down.x, down.y);
  Atlas::Matrix4 aimFrame = rotation;
  // Mirrors the direction in z as the position was. Without a rotation, a camera at (1, 2, 5) then
  // aims at (1, 2, -95).
  for (int r = 0; r < 3; ++r) aimFrame.m[r][2] = -aimFrame.m[r][2];
  Atlas::Vector3 ahead(0, 0, 100);
  ahead.TransformDirection(aimFrame);
  aim[0] = position[0] + ahead.x;
  aim[1] = position[1] + ahead.y;
  aim[2] = position[2] + ahead.z;
  return std::isfinite(position[0]) && std::isfinite(position[1]) && std::isfinite(position[2]);
}

}  // namespace

// Takes the file's words one call at a time, with a state that starts at 0 and is kept by the
// caller. A wrong word sets -1, which stays. The fifth right word gives true and leaves 5, after
// which further calls answer false.
bool BoujouFile_Probe(std::int32_t& state, const FWString& word) {
  static constexpr const char* kStart[] = {"#", "boujou", "export:", "boujou", "Animation"};
  if (state < 0 || state > 4) return false;
  if (!(word == kStart[state])) {
    state = -1;
    return false;
  }
  return ++state == 5;
}

// First of two passes over the same words: it makes the objects, their channels and the time base,
// and leaves the keys' values for BoujouFile_Read, which looks the objects up by name. Any failure
// releases the state before it is passed on.
void BoujouFile_Scan(MotionReader& reader, MotionImportState& state) {
  try {
    bool timeBaseSet = false;
    FWStr<255> word, name;
    while (reader.Word(word)) {
      reader.Step();
      if (Framing(reader, word)) continue;
      if (Is(word, "Animation")) {
        ScanAnimation(reader, state);
      } else if (Is(word, "NewPointset")) {
        name = "Point_Set";
        bool animated = false;
        Block(reader, [&](const FWString& w) {
          if (Is(w, "Name")) reader.Name(name);
          else if (Is(w, "Animated")) {
            FWStr<255> value;
            reader.RequireWord(value);
            animated = Is(value, "true");
          }
        });
        const std::int32_t object = MotionImport_AddObject(&state, name, 0, false);
        if (animated)
          for (const auto& [id, component] : kPointSetChannels) MotionImport_AddChannel(&state, object, id, component);
      } else if (Is(word, "AddPointsetKey")) {
        SkipBlock(reader);
      } else if (Is(word, "AddPointsetPoint")) {
        double point[3] = {0, 0, 0};
        name = "";
        Block(reader, [&](const FWString& w) {
          if (Is(w, "Name")) reader.Name(name);
          else if (Is(w, "Point")) reader.Bracketed(point, 3);
        });
        const std::int32_t object = MotionImport_AddObject(&state, name, 0, false);
        // The file's z runs the other way, so it changes sign here as in the keys. A single point
        // gets a pivot and no channels.
        MotionImport_SetObjectPivot(&state, object, point[0], point[1], -point[2]);
      } else if (Is(word, "NewCamera")) {
        bool animated = false;
        name = "";
        Block(reader, [&](const FWString& w) {
          FWStr<255> value;
          if (Is(w, "Name")) reader.Name(name);
          else if (Is(w, "MovieName")) reader.Name(value);
          else if (Is(w, "Animated")) {
            reader.RequireWord(value);
            animated = Is(value, "true");
          } else if (Is(w, "AttachMovie")) reader.RequireWord(value);
          else if (Is(w, "ImageDepth") || Is(w, "PAR") || Is(w, "ImageWidth") || Is(w, "ImageHeight") ||
                   Is(w, "FilmWidth") || Is(w, "FilmHeight"))
            reader.Float();
          else if (Is(w, "MovieDiskStart") || Is(w, "MovieStart") || Is(w, "MovieEnd")) reader.Integer();
        });
        const std::int32_t object = MotionImport_AddObject(&state, name, 0, false);
        if (animated)
          for (const auto& [id, component] : kCameraChannels) MotionImport_AddChannel(&state, object, id, component);
        MotionImport_SetObjectKind(&state, object, 1);
        // Its zoom is a zoom already, not a field of view to convert.
        MotionImport_SetObjectFlag(&state, object, kMotionObjectZoom, false);
      } else if (Is(word, "AddCameraKey")) {
        Block(reader, [&](const FWString& w) {
          if (!Is(w, "Time")) return;
          const std::int32_t t = reader.Integer();
          // The first camera key in the file sets the base, and point set keys are counted from it
          // too. With a first Time of 101, a Time of 105 is frame 5. The flag is needed because
          // any number, 0 included, can be a real time.
          if (!timeBaseSet) state.keyTimeBase = t;
          timeBaseSet = true;
        });
      }
    }
    // Replaces the MovieStart that ScanAnimation stored, since the keys are numbered from 1.
    state.firstFrame = 1;
  } catch (...) {
    MotionImport_Release(state);
    throw;
  }
}

bool BoujouFile_Read(MotionReader& reader, MotionImportState& state) {
  // Comes before any key is read, because a point set's angles are split by its element's rotation
  // mode.
  MotionImport_ApplyRotationOrders(state);
  MotionImport_BindCurves(state);
  try {
    std::int32_t pointSet = 0, camera = 0;
    bool pointSetAnimated = false;
    double pixelAspect = 0, imageHeight = 0;
    bool hasAspect = false, hasHeight = false;
    FWStr<255> word, name;
    // Subtracts in 64 bits and keeps the frame within about a thousand million either way, so that
    // AddKeys can add the step's offset without overflowing.
    auto frameOf = [&](std::int64_t t) { return std::int32_t(std::clamp<std::int64_t>(t - state.keyTimeBase + 1, -0x3fffffff, 0x3fffffff)); };
    while (reader.Word(word)) {
      reader.Step();
      if (Framing(reader, word)) continue;
      if (Is(word, "Animation") || Is(word, "AddPointsetPoint")) {
        SkipBlock(reader);
      } else if (Is(word, "NewPointset")) {
        // Cleared first, so that a set whose name is not found does not pass its keys to the one
        // before it.
        pointSet = 0;
        pointSetAnimated = false;
        Block(reader, [&](const FWString& w) {
          if (Is(w, "Name")) {
            reader.Name(name);
            pointSet = FindObject(state, name, 0);
          } else if (Is(w, "Animated")) {
            FWStr<255> value;
            reader.RequireWord(value);
            pointSetAnimated = Is(value, "true");
          }
        });
      } else if (Is(word, "AddPointsetKey")) {
        // A key is added as soon as its Translation or Rotation is read, so it takes the Time that
        // stood before it in the block, or frame 1 if none did.
        std::int32_t frame = 1;
        Block(reader, [&](const FWString& w) {
          if (Is(w, "Time")) {
            frame = frameOf(reader.Integer());
          } else if (Is(w, "Translation")) {
            double v[3];
            reader.Bracketed(v, 3);
            const double position[6] = {v[0], v[1], -v[2]};
            const bool present[6] = {true, true, true, false, false, false};
            if (pointSet && pointSetAnimated) AddKeys(state, pointSet, kPointSetChannels, position, present, frame);
          } else if (Is(w, "Rotation")) {
            double v[9];
            reader.Bracketed(v, 9);
            // The nine numbers are already read, so the block goes on at its next word; this
            // leaves the visitor, not the pass.
            if (!pointSet || !pointSetAnimated) return;
            Atlas::Matrix4 m;
            for (int r = 0; r < 3; ++r)
              for (int k = 0; k < 3; ++k) m.m[r][k] = v[r * 3 + k];
            Atlas::MatrixScale(m, 1, 1, -1);
            double angles[6] = {};
            const MotionImportObject* o = MotionImport_Object(&state, pointSet);
            Atlas::MatrixDecompose(m, o && o->element ? Element_GetRotationMode(o->element) : 3, angles[3], angles[4],
                                   angles[5]);
            const bool present[6] = {false, false, false, true, true, true};
            AddKeys(state, pointSet, kPointSetChannels, angles, present, frame);
          }
        });
      } else if (Is(word, "NewCamera")) {
        camera = 0;
        // Otherwise a camera without these values would get its zoom from the previous camera's
        // image.
        hasAspect = hasHeight = false;
        Block(reader, [&](const FWString& w) {
          FWStr<255> value;
          if (Is(w, "Name")) {
            reader.Name(name);
            camera = FindObject(state, name, 1);
          } else if (Is(w, "MovieName")) {
            reader.Name(value);
          } else if (Is(w, "Animated") || Is(w, "AttachMovie")) {
            reader.RequireWord(value);
          } else if (Is(w, "PAR")) {
            pixelAspect = reader.Float();
            hasAspect = true;
          } else if (Is(w, "ImageHeight")) {
            imageHeight = std::trunc(reader.Float());
            hasHeight = true;
          } else if (Is(w, "ImageDepth") || Is(w, "ImageWidth") || Is(w, "FilmWidth") || Is(w, "FilmHeight")) {
            reader.Float();
          } else if (Is(w, "MovieDiskStart") || Is(w, "MovieStart") || Is(w, "MovieEnd")) {
            reader.Integer();
          }
        });
      } else if (Is(word, "AddCameraKey")) {
        std::int32_t frame = 1;
        Block(reader, [&](const FWString& w) {
          if (Is(w, "Time")) {
            frame = frameOf(reader.Integer());
          } else if (Is(w, "Camera")) {
            double c[12], values[8], scale[3];
            reader.Bracketed(c, 12);
            if (!camera || !CameraPose(c, values, values + 3, values[6], scale)) return;
            // Without the image's height and pixel aspect the zoom is not
            // known: the camera keeps its own.
            const bool zoomKnown = hasAspect && hasHeight && imageHeight != 0 && scale[0] != 0;
            // The ratio cancels a factor common to both scales. With a pixel aspect of 1, a height
            // of 480 and a ratio of 960, the zoom is 1 / 480 * 960 = 2.
            values[7] = zoomKnown ? pixelAspect / imageHeight * (scale[2] / scale[0]) : 0;
            const bool present[8] = {true, true, true, true, true, true, true, zoomKnown};
            AddKeys(state, camera, kCameraChannels, values, present, frame);
          }
        });
      }
    }
  } catch (...) {
    // The marks are cleared on both ways out. Unlike the scan, a failure here does not release the
    // state.
    MotionImport_ClearKeyMarks(state);
    throw;
  }
  MotionImport_ClearKeyMarks(state);
  return MotionImport_PostProcessKeys(state);
}
