/*
 * Reads and writes motion stored as separate segments of nine columns. One table of channel words
 * serves both directions: scanning and reading pass it to the shared block reader inside kBva,
 * while the writer prints its words and units as column headings. The writer steps through the
 * whole frame range once for each export entry, so each segment is complete before the next
 * begins.
 */
#include "animator/interchange/motion/bva_file.h"

#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/motion_blocks.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/translators/translator_status.h"
#include "base/fw_string.h"
#include "base/math/rotation_order.h"
#include "base/token_file.h"

namespace {

// Values are taken and written as they are, whatever the unit words say.
constexpr MotionBlockWord kChannelWords[] = {
    {"XTRAN", 1010, 2, 0, "INCHES"},  {"YTRAN", 1010, 3, 0, "INCHES"},  {"ZTRAN", 1010, 4, 0, "INCHES"},
    {"XROT", 1120, 0, 1, "DEGREES"},  {"YROT", 1130, 0, 2, "DEGREES"},  {"ZROT", 1140, 0, 3, "DEGREES"},
    {"XSCALE", 1200, 0, 0, "INCHES"}, {"YSCALE", 1210, 0, 0, "INCHES"}, {"ZSCALE", 1220, 0, 0, "INCHES"},
};
constexpr MotionBlockFormat kBva{"Segment:", kChannelWords, 9, Atlas::kRotateYXZ, true};

}  // namespace

// The caller keeps state between words. The second word is the segment's name and may be anything;
// -1 lands in the default case, so a refused file stays refused.
bool BvaFile_Probe(std::int32_t& state, const FWString& word) {
  switch (state) {
    case 0: state = word == "Segment:" ? 1 : -1; return false;
    case 1: state = 2; return false;
    case 2:
      if (word == "Frames:") return true;
      state = -1;
      return false;
    default: return false;
  }
}

void BvaFile_Scan(MotionReader& reader, MotionImportState& state) { MotionBlocks_Scan(reader, state, kBva); }

bool BvaFile_Read(MotionReader& reader, MotionImportState& state) { return MotionBlocks_Read(reader, state, kBva); }

void BvaFile_Write(TokenFile& writer, MotionExportSettings& settings) {
  const bool lf = MotionExportSettings_LineFeedOnly(&settings);
  const std::int32_t first = settings.firstFrame, last = settings.lastFrame;
  for (std::size_t i = 0; i < settings.entries.size(); ++i) {
    Element* e = settings.entries[i].element;
    BabelLib::StatusSetProgress(std::int32_t(i));
    MotionExport_Step();
    FWDynamicString name;
    MotionExport_WrittenName(e, name);
    writer.WriteToken("Segment:", 12, 1);
    writer.WriteText(name);
    writer.NewLine(lf);
    writer.WriteToken("Frames:", 12, 1);
    // Both ends count: 10 to 12 gives 3. A last frame before the first gives 0, and the loop below
    // then writes no lines either.
    writer.WriteInteger(last >= first ? last - first + 1 : 0);
    writer.NewLine(lf);
    writer.WriteToken("Frame Time:", 12, 1);
    writer.WriteFloatPrecision(Time_FrameDuration(), 6);
    writer.NewLine(lf);
    for (std::size_t k = 0; k < 9; ++k) {
      if (k) writer.WriteChar('\t');
      writer.WriteCString(kChannelWords[k].word);
    }
    writer.NewLine(lf);
    for (std::size_t k = 0; k < 9; ++k) {
      if (k) writer.WriteChar('\t');
      writer.WriteCString(kChannelWords[k].unit);
    }
    writer.NewLine(lf);
    for (std::int32_t frame = first; frame <= last; ++frame) {
      MotionExport_Step();
      MotionExport_EvaluateAt(frame);
      double values[9];
      // Slots 0-2, 3-5 and 6-8 must keep the order of kChannelWords, whose headings stand above
      // these columns.
      MotionExport_LocalTransform(settings, e, false, values, values + 3, values + 6, nullptr);
      for (int k = 0; k < 9; ++k) {
        if (k) writer.WriteChar('\t');
        writer.WriteFloatField(values[k], settings.decimals, 6, 2);
      }
      writer.NewLine(lf);
      // Leaves before ++frame could overflow when last is the largest integer.
      if (frame == last) break;
    }
  }
}
