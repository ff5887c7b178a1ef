/*
 * Reads and writes motion files made of "Object:" blocks. Scanning and reading are driven by one
 * word table handed to the shared block reader, while the writer spells the same words out itself,
 * so a channel word changed in one place must be changed in the other. For each exported element
 * the writer settles which columns apply, then uses those choices for the channel count, the
 * words, the units and the rows. All of these must keep one column order: position, scale,
 * rotation or aim point with roll, field of view.
 */
#include "animator/interchange/motion/twa_file.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/motion_blocks.h"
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

// Each word is tied to a channel id and a component. XTRAN, YTRAN and ZTRAN share channel 1010 as
// components 2, 3 and 4, while XROT, YROT and ZROT are three channels of their own with component
// 0.
constexpr MotionBlockWord kChannelWords[] = {
    {"XTRAN", 1010, 2, 0, "INCHES"},   {"YTRAN", 1010, 3, 0, "INCHES"},   {"ZTRAN", 1010, 4, 0, "INCHES"},
    {"XROT", 1120, 0, 1, "DEGREES"},   {"YROT", 1130, 0, 2, "DEGREES"},   {"ZROT", 1140, 0, 3, "DEGREES"},
    {"XSCALE", 1200, 0, 0, "FACTOR"},  {"YSCALE", 1210, 0, 0, "FACTOR"},  {"ZSCALE", 1220, 0, 0, "FACTOR"},
    {"XREF", 1100, 2, 3, "INCHES"},    {"YREF", 1100, 3, 3, "INCHES"},    {"ZREF", 1100, 4, 3, "INCHES"},
    {"ROLL", 1110, 0, 3, "DEGREES"},   {"FOV", 2000, 0, 0, "DEGREES"},
};
// Shared by the scan and the read, so both passes accept the same words.
constexpr MotionBlockFormat kTwa{"Object:", kChannelWords, 0, 0, false};

// Kinds that get scale columns. For other kinds the scale option has no effect.
bool ScalesOf(std::int32_t kind) {
  return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle ||
         kind == kKindForce;
}

}  // namespace

// The swap is one character for one, so the length stays the same. Names that differ only in the
// kind of quote become equal in the file.
std::string TwaFile_WrittenName(Element* element) {
  FWDynamicString name;
  Element_GetName(element, name);
  std::string out(name.CString(), name.Length());
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

// Fed one word at a time, with the caller keeping state, which starts at 0. A false result means
// either "not yet" or "no": state 1 or 2 is still waiting, and -1 is a refusal that no later word
// can undo.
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

void TwaFile_Scan(MotionReader& reader, MotionImportState& state) { MotionBlocks_Scan(reader, state, kTwa); }

bool TwaFile_Read(MotionReader& reader, MotionImportState& state) { return MotionBlocks_Read(reader, state, kTwa); }

// Row 0 is the aim point with roll and fills all four places. Rows 1 to 12 name three angles, and
// their null fourth place ends the loop. Order 3, for example, writes YROT, XROT, ZROT.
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
    // The channel holds a zoom that only the lens service can turn into an angle, so without the
    // service the column is left out everywhere.
    const bool fov = (settings.options & kExportCameraFOV) && kind == kKindCamera && lens;
    writer.NewLine(lf);
    writer.WriteToken("Object:", 12, 1);
    writer.WriteQuoted(TwaFile_WrittenName(e).c_str(), '"');
    writer.NewLine(lf);
    writer.WriteToken("Frames:", 12, 1);
    // Both ends count: frames 1 to 24 give 24. A reversed range gives 0, and the frame loop then
    // writes no rows.
    writer.WriteInteger(last >= first ? last - first + 1 : 0);
    writer.NewLine(lf);
    writer.WriteToken("Frame Time:", 12, 1);
    writer.WriteFloatPrecision(Time_FrameDuration(), 6);
    writer.NewLine(lf);
    writer.WriteToken("Channels:", 12, 1);
    // Must equal the number of words written below. A scaled group has 6 + 3 = 9, a camera with
    // aim point and field of view 3 + 4 + 1 = 8.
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
      // Must come before the transform and the zoom are fetched, as both are then read as they
      // stand at this frame.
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
      // Leaves before the increment, which would overflow if last were the largest 32-bit value.
      if (frame == last) break;
    }
  }
}
