#include "animator/interchange/motion/twa_file.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/translators/translator_status.h"
#include "base/token_file.h"

namespace {

struct ChannelWord {
  const char* word;
  std::int32_t id;
  std::int32_t component;
  std::int32_t axis;  // what the word adds to the rotation axis code, 0 nothing
};

constexpr ChannelWord kChannelWords[] = {
    {"XTRAN", 1010, 2, 0}, {"YTRAN", 1010, 3, 0},  {"ZTRAN", 1010, 4, 0},  {"XROT", 1120, 0, 1},
    {"YROT", 1130, 0, 2},  {"ZROT", 1140, 0, 3},   {"XSCALE", 1200, 0, 0}, {"YSCALE", 1210, 0, 0},
    {"ZSCALE", 1220, 0, 0}, {"XREF", 1100, 2, 3},  {"YREF", 1100, 3, 3},   {"ZREF", 1100, 4, 3},
    {"ROLL", 1110, 0, 3},  {"FOV", 2000, 0, 0},
};
// No object lists a channel twice: a longer list is damage.
constexpr std::int32_t kMostChannels = 64;

const ChannelWord* FindChannelWord(const FWString& word) {
  for (const ChannelWord& w : kChannelWords)
    if (word == w.word) return &w;
  return nullptr;
}

void NeedObject(MotionReader& reader, bool open, const FWString& word) {
  if (!open) reader.Fail(TokenException::kUnexpectedToken, FWStr<255>(word).CString(), "Object:");
}

// The unit words after the channel list; the data may end among them.
void SkipUnits(MotionReader& reader, std::int32_t count) {
  FWStr<255> word;
  for (std::int32_t i = 0; i < count && reader.Word(word); ++i) {
  }
}

bool ScalesOf(std::int32_t kind) {
  return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle ||
         kind == kKindForce;
}

}  // namespace

bool TwaFile_Probe(std::int32_t& state, const FWString& word) {
  switch (state) {
    case 0: state = word == "MOTION" ? 1 : -1; return false;
    case 1: state = word == "SECTION" ? 2 : -1; return false;
    case 2:
      if (word == "Object:") return true;
      state = -1;
      return false;
    default: return false;
  }
}

void TwaFile_Scan(MotionReader& reader, MotionImportState& state) {
  try {
    std::int32_t object = 0, frames = 0, count = 0, listed = 0, code = 0, mostFrames = 0;
    double frameTime = 0;
    FWStr<255> word, name;
    while (reader.Word(word)) {
      reader.Step();
      if (word == "MOTION") {
        reader.Expect("SECTION");
      } else if (word == "Object:") {
        reader.Name(name);
        object = MotionImport_AddObject(&state, name, 0, false);
        MotionImport_RotationOrderStart(code);
        frames = count = listed = 0;
      } else if (word == "Frames:") {
        NeedObject(reader, object, word);
        frames = reader.Integer();
        if (frames < 0) reader.Fail(kMotionCountOutOfRange);
        mostFrames = std::max(mostFrames, frames);
      } else if (word == "Frame") {
        reader.Expect("Time:");
        const double t = reader.Float();
        if (frameTime == 0) frameTime = t;
      } else if (word == "Channels:") {
        NeedObject(reader, object, word);
        count = reader.Integer();
        if (count < 0 || count > kMostChannels) reader.Fail(kMotionCountOutOfRange);
        listed = 0;
      } else if (const ChannelWord* w = FindChannelWord(word)) {
        NeedObject(reader, object, word);
        MotionImport_AddChannel(&state, object, w->id, w->component);
        if (w->axis) MotionImport_RotationOrderAddAxis(code, w->axis);
        ++listed;
      }
      if (count > 0 && listed == count) {
        MotionImport_SetObjectRotationOrder(&state, object, MotionImport_RotationOrderCode(code, false));
        SkipUnits(reader, count);
        // Every value takes a byte at least: more lines than the file holds
        // are damage.
        reader.CheckFits(std::int64_t(frames) * count, 1);
        for (std::int64_t i = 0; i < std::int64_t(frames) * count; ++i) reader.Float();
        object = count = listed = 0;
      }
    }
    state.frameTime = frameTime;
    state.frameCount = mostFrames;
  } catch (...) {
    MotionImport_Release(state);
    throw;
  }
}

bool TwaFile_Read(MotionReader& reader, MotionImportState& state) {
  MotionImport_ApplyRotationOrders(state);
  MotionImport_BindCurves(state);
  try {
    std::size_t next = 0, first = 0;
    std::int32_t frames = 0, count = 0, listed = 0;
    FWStr<255> word, name;
    while (reader.Word(word)) {
      reader.Step();
      if (word == "Object:") {
        reader.Name(name);
        first = next;
        frames = count = listed = 0;
      } else if (word == "Frames:") {
        frames = reader.Integer();
      } else if (word == "Channels:") {
        count = reader.Integer();
      } else if (word == "Frame") {
        reader.Expect("Time:");
        reader.Float();
      } else if (FindChannelWord(word)) {
        ++listed;
        ++next;
      }
      if (count > 0 && listed == count) {
        SkipUnits(reader, count);
        std::int32_t frame = state.firstFrame;
        for (std::int32_t line = 0; line < frames; ++line, ++frame) {
          reader.Step();
          for (std::int32_t k = 0; k < count; ++k) {
            const double value = reader.Float();
            if (first + std::size_t(k) < state.channels.size())
              MotionImport_AddKey(state, state.channels[first + std::size_t(k)], frame, value);
          }
        }
        count = listed = 0;
      }
    }
  } catch (...) {
    MotionImport_ClearKeyMarks(state);
    throw;
  }
  MotionImport_ClearKeyMarks(state);
  return MotionImport_PostProcessKeys(state);
}

void TwaFile_WriteRotationNames(std::int16_t order, TokenFile& writer) {
  static constexpr const char* kWords[13][4] = {
      {"XREF", "YREF", "ZREF", "ROLL"}, {"XROT", "YROT", "ZROT"}, {"XROT", "ZROT", "YROT"}, {"YROT", "XROT", "ZROT"},
      {"YROT", "ZROT", "XROT"},         {"ZROT", "XROT", "YROT"}, {"ZROT", "YROT", "XROT"}, {"XROT", "YROT", "XROT"},
      {"XROT", "ZROT", "XROT"},         {"YROT", "XROT", "YROT"}, {"YROT", "ZROT", "YROT"}, {"ZROT", "XROT", "ZROT"},
      {"ZROT", "YROT", "ZROT"},
  };
  if (order < 0 || order > 12) return;
  for (const char* word : kWords[order]) {
    if (!word) break;
    writer.WriteCString(word);
    writer.WriteChar('\t');
  }
}

void TwaFile_Write(TokenFile& writer, MotionExportSettings& settings) {
  const bool lf = MotionExportSettings_LineFeedOnly(&settings);
  const std::int32_t first = settings.firstFrame, last = settings.lastFrame;
  MotionCameraLensServices* lens = MotionCameraLens::Get();
  writer.WriteCString("MOTION SECTION");
  writer.NewLine(lf);
  for (std::size_t i = 0; i < settings.entries.size(); ++i) {
    Element* e = settings.entries[i].element;
    BabelLib::StatusSetProgress(std::int32_t(i));
    MotionExport_Step();
    const std::int32_t kind = Atlas::ObjectNodeKind(e);
    const bool cameraOrLight = kind == kKindCamera || kind == kKindLight;
    const bool scaled = (settings.options & kExportScaleChannels) && ScalesOf(kind);
    const std::int16_t order = MotionExport_RotationOrderFor(settings, e);
    const bool aim = cameraOrLight && order == 0;
    const bool fov = (settings.options & kExportCameraFOV) && kind == kKindCamera && lens;
    FWDynamicString name;
    Element_GetName(e, name);
    writer.NewLine(lf);
    writer.WriteToken("Object:", 12, 1);
    writer.WriteQuoted(name, '"');
    writer.NewLine(lf);
    writer.WriteToken("Frames:", 12, 1);
    writer.WriteInteger(last >= first ? last - first + 1 : 0);
    writer.NewLine(lf);
    writer.WriteToken("Frame Time:", 12, 1);
    writer.WriteFloatPrecision(Time_FrameDuration(), 6);
    writer.NewLine(lf);
    writer.WriteToken("Channels:", 12, 1);
    writer.WriteInteger((scaled ? 6 : 3) + (aim ? 4 : 3) + (fov ? 1 : 0));
    writer.NewLine(lf);
    auto words = [&](std::initializer_list<const char*> list) {
      for (const char* w : list) {
        writer.WriteCString(w);
        writer.WriteChar('\t');
      }
    };
    words({"XTRAN", "YTRAN", "ZTRAN"});
    if (scaled) words({"XSCALE", "YSCALE", "ZSCALE"});
    TwaFile_WriteRotationNames(order, writer);
    if (fov) words({"FOV"});
    writer.NewLine(lf);
    words({"INCHES", "INCHES", "INCHES"});
    if (scaled) words({"FACTOR", "FACTOR", "FACTOR"});
    if (aim) words({"INCHES", "INCHES", "INCHES", "DEGREES"});
    else words({"DEGREES", "DEGREES", "DEGREES"});
    if (fov) words({"DEGREES"});
    writer.NewLine(lf);
    for (std::int32_t frame = first; frame <= last; ++frame) {
      MotionExport_Step();
      MotionExport_EvaluateAt(frame);
      double position[3], rotation[3], scale[3], roll = 0;
      MotionExport_LocalTransform(settings, e, false, position, rotation, scale, &roll);
      for (double v : position) MotionExport_WriteValue(writer, v, settings.decimals);
      if (scaled)
        for (double v : scale) MotionExport_WriteValue(writer, v, settings.decimals);
      MotionExport_WriteRotation(writer, order, rotation, &roll, settings.decimals, false);
      if (fov) {
        double zoom = 0;
        Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), 2000), ValueTypeDouble, &zoom);
        MotionExport_WriteValue(writer, lens->FieldOfViewOfZoom(e, zoom), settings.decimals);
      }
      writer.NewLine(lf);
      if (frame == last) break;
    }
  }
}
