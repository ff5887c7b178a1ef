// Writing BVH files: the export list as a joint hierarchy, then one line of
// local positions and rotations per frame.
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/bvh_file.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/transform_access.h"
#include "animator/translators/translator_status.h"
#include "base/token_file.h"

namespace {

// Bits of MotionExportEntry::channelGroups. WriteJoint sets them and the frame loop reads them,
// which keeps the value columns in step with the CHANNELS lines.
constexpr std::uint32_t kPositionGroup = 1u << 0, kRotationGroup = 1u << 1;

// Holds references to the output and settings, so it must not outlive either.
struct Writing {
  TokenFile& out;
  const MotionExportSettings& settings;
  void Line() { out.NewLine(MotionExportSettings_LineFeedOnly(&settings)); }
  void Number(double v) { out.WriteFloatPrecision(v, settings.decimals); }
  void Offset(const double v[3]) {
    out.WriteToken("OFFSET", 10, 1);
    Number(v[0]);
    out.WriteCString("\t ");
    Number(v[1]);
    out.WriteCString("\t ");
    Number(v[2]);
    Line();
  }
};

// Counts all scene ancestors, including those that are not in the export list; an element without
// a parent has depth 0.
std::int32_t DepthOf(const Element* e) {
  std::int32_t depth = 0;
  for (const Element* p = Element_GetParent(e); p; p = Element_GetParent(p)) ++depth;
  return depth;
}

// True when a component is further than 1e-6 from zero, so rounding noise does not earn a joint
// its channels.
bool Differs(const double v[3]) {
  return std::fabs(v[0]) > 1e-6 || std::fabs(v[1]) > 1e-6 || std::fabs(v[2]) > 1e-6;
}

// What lies beyond a joint without children: the point its own shape ends at.
void EndSiteOffset(Element* e, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  switch (Atlas::ObjectNodeKind(e)) {
    // For these kinds the value from Element_GetRotation is used as an aim point, so the site lies
    // at the aim relative to the position: aim z -10 and position z 5 give -15.
    case kKindCamera: case kKindLight: {
      double aim[3], position[3];
      Element_GetRotation(e, nullptr, aim);
      Element_GetPosition(e, nullptr, position);
      for (int i = 0; i < 3; ++i) out[i] = aim[i] - position[i];
      break;
    }
    // The subtype picks the source: a stored length along Z, a whole vector, or channel 2010
    // evaluated into Z. Other subtypes, or a missing channel, keep the zero offset.
    case kKindEffector: {
      const KindDisplayData& data = e->kindData;
      if (data.subtype == 1) {
        out[2] = data.storedLength;
      } else if (data.subtype == 3) {
        for (int i = 0; i < 3; ++i) out[i] = data.directionVector[i];
      } else if (data.subtype == 4) {
        Channel* length = Channel_FindById(Element_GetChannels(e), 2010);
        if (length) Channel_Evaluate(length, nullptr, ValueTypeDouble, &out[2]);
      }
      break;
    }
    case kKindIKHandle: case kKindLightingStage: out[0] = out[1] = out[2] = 1; break;
    default: break;
  }
}

// Closes open blocks until level, the number still open, is down to depth. Level drops before the
// brace is written, which lines it up with its opening brace: from level 3 to depth 1 the braces
// are indented 2, then 1. Nothing is written when level is already at or below depth.
void CloseTo(Writing& w, std::int32_t& level, std::int32_t depth) {
  while (level > depth) {
    --level;
    w.out.Tabs(level);
    w.out.WriteChar('}');
    w.Line();
  }
}

// Opens a joint's block and leaves it open so that children can nest in it; the next joint's
// CloseTo, or the last one in BvhFile_Write, ends it. For depths 0, 1, 2, 1 the fourth joint
// arrives with level 3 and first closes two blocks. It also decides entry.channelGroups for the
// frame lines.
void WriteJoint(Writing& w, MotionExportEntry& entry, bool first, std::int32_t depth, std::int32_t& level) {
  Element* e = entry.element;
  CloseTo(w, level, depth);
  level = depth;
  FWDynamicString name;
  MotionExport_WrittenName(e, name);
  w.out.Tabs(level);
  w.out.WriteCString(first ? "ROOT " : "JOINT ");
  w.out.WriteText(name);
  w.Line();
  w.out.Tabs(level);
  w.out.WriteChar('{');
  w.Line();
  ++level;
  double offset[3];
  MotionExport_JointOffset(w.settings, e, offset);
  w.out.Tabs(level);
  w.Offset(offset);

  bool movesPosition = false, movesRotation = false;
  MotionExport_AnimatedGroups(e, &movesPosition, &movesRotation, nullptr);
  double position[3], rotation[3];
  MotionExport_LocalTransform(w.settings, e, true, position, rotation, nullptr, nullptr);
  entry.channelGroups = 0;
  // A joint that does not move still gets the group when its value at the first frame is not zero,
  // since that value would otherwise be missing from the frame lines.
  if (movesPosition || Differs(position)) entry.channelGroups |= kPositionGroup;
  if (movesRotation || Differs(rotation)) entry.channelGroups |= kRotationGroup;
  const int count = (entry.channelGroups & kPositionGroup ? 3 : 0) + (entry.channelGroups & kRotationGroup ? 3 : 0);
  // Without channels there is no CHANNELS line, and the clear bits make the frame loop write no
  // values for this joint.
  if (count == 0) return;
  w.out.Tabs(level);
  w.out.WriteToken("CHANNELS", 10, 1);
  w.out.WriteInteger(count);
  w.out.WriteChar(' ');
  // Position goes before rotation here and in the frame loop; the two must change together.
  if (entry.channelGroups & kPositionGroup) w.out.WriteCString("Xposition Yposition Zposition ");
  if (entry.channelGroups & kRotationGroup) BvhFile_WriteRotationNames(w.out, MotionExport_RotationOrderFor(w.settings, e));
  w.Line();
}

// Writes both of its braces itself, so the caller's level stays as it was.
void WriteEndSite(Writing& w, std::int32_t level, const double offset[3]) {
  w.out.Tabs(level);
  w.out.WriteCString("End Site");
  w.Line();
  w.out.Tabs(level);
  w.out.WriteChar('{');
  w.Line();
  w.out.Tabs(level + 1);
  w.Offset(offset);
  w.out.Tabs(level);
  w.out.WriteChar('}');
  w.Line();
}

}  // namespace

void BvhFile_WriteRotationNames(TokenFile& writer, std::int16_t order) {
  // Row order - 1 names the axes in multiplication order, the reverse of the order they act in:
  // row 3, for YXZ, starts with Z, then X, then Y. The last six rows use one axis twice.
  static constexpr const char* kWords[12][3] = {
      {"Zrotation", "Yrotation", "Xrotation"}, {"Yrotation", "Zrotation", "Xrotation"},
      {"Zrotation", "Xrotation", "Yrotation"}, {"Xrotation", "Zrotation", "Yrotation"},
      {"Yrotation", "Xrotation", "Zrotation"}, {"Xrotation", "Yrotation", "Zrotation"},
      {"Xrotation", "Yrotation", "Xrotation"}, {"Xrotation", "Zrotation", "Xrotation"},
      {"Yrotation", "Xrotation", "Yrotation"}, {"Yrotation", "Zrotation", "Yrotation"},
      {"Zrotation", "Xrotation", "Zrotation"}, {"Zrotation", "Yrotation", "Zrotation"},
  };
  // Guards the table index; an order outside 1 to 12 writes no names.
  if (order < 1 || order > 12) return;
  for (const char* word : kWords[order - 1]) {
    writer.WriteCString(word);
    writer.WriteChar('\t');
  }
}

// Needs at least one entry, as the first becomes the ROOT, and expects parents ahead of their
// children. The hierarchy must be written before the frames because it fills in the channel
// groups.
void BvhFile_Write(TokenFile& writer, MotionExportSettings& settings) {
  Writing w{writer, settings};
  // The rest values that decide which channels a still joint gets.
  MotionExport_EvaluateAt(settings.firstFrame);
  writer.WriteCString("HIERARCHY");
  w.Line();
  std::vector<MotionExportEntry>& entries = settings.entries;
  // Makes depths relative to the first entry: a root at scene depth 2 and its child at 3 are
  // written at 0 and 1.
  const std::int32_t top = DepthOf(entries.front().element);
  std::int32_t level = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    MotionExport_Step();
    const std::int32_t depth = DepthOf(entries[i].element) - top;
    WriteJoint(w, entries[i], i == 0, depth, level);
    // A joint that no later entry hangs from ends in an end site.
    const bool leaf = i + 1 == entries.size() || DepthOf(entries[i + 1].element) - top <= depth;
    if (leaf) {
      double offset[3];
      EndSiteOffset(entries[i].element, offset);
      // Goes inside the joint's block, which is still open at this point.
      WriteEndSite(w, depth + 1, offset);
    }
  }
  CloseTo(w, level, 0);

  const std::int32_t first = settings.firstFrame, last = settings.lastFrame;
  const std::int32_t frames = last >= first ? last - first + 1 : 0;
  writer.WriteCString("MOTION");
  w.Line();
  writer.WriteToken("Frames:", 12, 1);
  writer.WriteInteger(frames);
  w.Line();
  writer.WriteToken("Frame Time:", 12, 1);
  writer.WriteFloatPrecision(Time_FrameDuration(), 6);
  w.Line();
  for (std::int32_t frame = first; frame <= last; ++frame) {
    BabelLib::StatusSetProgress(frame);
    MotionExport_Step();
    // Runs once per frame, ahead of all entries, whose transforms are then taken at this frame.
    MotionExport_EvaluateAt(frame);
    for (MotionExportEntry& entry : entries) {
      MotionExport_Step();
      double position[3], rotation[3];
      MotionExport_LocalTransform(settings, entry.element, true, position, rotation, nullptr, nullptr);
      // Entries are visited in the same order as in the hierarchy. A reader assigns values by
      // position, so one column too many or too few would shift everything after it.
      if (entry.channelGroups & kPositionGroup)
        for (double v : position) MotionExport_WriteValue(writer, v, settings.decimals);
      if (entry.channelGroups & kRotationGroup)
        MotionExport_WriteRotation(writer, MotionExport_RotationOrderFor(settings, entry.element), rotation, nullptr,
                                   settings.decimals, true);
    }
    w.Line();
    if (frame == last) break;  // a last frame of the largest number ends the loop too
  }
}
