// Matching the file's objects to the scene's elements, binding the file's
// channels to element channels and their curves, and putting the keys in.
#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/element_channels.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/undo_services.h"
#include "base/number_format.h"

namespace {

// Bit of a curve's flag word: its keys in the imported range were cleared.
constexpr int kClearedMark = 1;

// MatchObjects compares rotation orders for these kinds alone. For an element of another kind, a
// camera for instance, it does not raise the order-differs flag.
bool HasRotationOrderKind(const Element* e) {
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle: case kKindForce: return true;
    default: return false;
  }
}

// The search resumes behind each hit, so a hidden element does not block a visible one of the same
// name further on. Null means that no visible element has the name.
Element* FindVisibleNamed(const FWString& name) {
  for (Element* e = Element_FindNamed(nullptr, name); e; e = Element_FindNamed(e, name))
    if (Element_IsVisible(e)) return e;
  return nullptr;
}

Channel* FindChannel(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// The rotation channel's fallback on the aim point: its vector component,
// else its component channel.
bool BindToAim(MotionImportChannel& c, MotionImportObject& o, std::uint32_t& stateOptions, std::int32_t component,
               std::int32_t componentId) {
  // Channel 1100 holds the aim as one vector, where component 2, 3 or 4 picks the part. Only
  // without it is the single channel tried, and then the component becomes 0, since that channel
  // has no parts to pick from.
  Channel* target = FindChannel(o.element, 1100);
  std::int32_t id = 1100;
  if (!target) {
    target = FindChannel(o.element, componentId);
    id = componentId;
    component = 0;
  }
  if (!target) return false;
  c.channelId = id;
  c.component = component;
  c.targetChannel = target;
  // Dropping the order flag keeps ConvertRotationKey off these angles, as RotationKeyToAim reads
  // them in the file's own order. MatchObjects can raise the flag, so it has to run before the
  // channels are bound.
  o.flags = (o.flags & ~kMotionObjectOrderDiffers) | kMotionObjectAim;
  stateOptions |= kMotionRotationToAim;
  return true;
}

// The conversion expression for a bound channel, or -1.
int ExpressionOf(const MotionImportChannel& c) {
  // The ids tested are those left after binding, so a rerouted channel keeps its expression: 1130
  // moved to component 3 of 1100 still answers kExprRotation2.
  const std::int32_t id = c.channelId, k = c.component;
  if ((id == 1010 && k == 2) || id == 1030) return kExprPositionX;
  if ((id == 1010 && k == 3) || id == 1040) return kExprPositionY;
  if ((id == 1010 && k == 4) || id == 1050) return kExprPositionZ;
  if ((id == 1100 && k == 2) || id == 1120 || id == 1240) return kExprRotation1;
  if ((id == 1100 && k == 3) || id == 1130 || id == 1250) return kExprRotation2;
  if ((id == 1100 && k == 4) || id == 1140 || id == 1260) return kExprRotation3;
  if (id == 1200) return kExprScaleX;
  if (id == 1210) return kExprScaleY;
  if (id == 1220) return kExprScaleZ;
  return -1;
}

// The samples read for the channel go into its curve at once: one per frame,
// the last read winning, beside the curve's samples outside the import.
void StorePending(MotionImportChannel& c) {
  if (c.pending.empty() || !c.targetCurve) return;
  std::vector<FrameEntry> merged;
  if (const FrameTable* table = c.targetCurve->frameTable.get()) merged.assign(table->begin(), table->end());
  merged.reserve(merged.size() + c.pending.size());
  for (const auto& [frame, value] : c.pending) merged.push_back(FrameEntry{0, frame, value});
  // The sort must be stable. The curve's old samples stand first and the pending ones follow in
  // read order, so among equal frames the last read comes last. With 5:1.0 in the table and 5:2.0
  // then 5:3.0 pending, the loop below keeps 5:3.0 alone.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const FrameEntry& a, const FrameEntry& b) { return a.frame < b.frame; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (kept > 0 && merged[kept - 1].frame == merged[i].frame) merged[kept - 1] = merged[i];
    else merged[kept++] = merged[i];
  }
  FrameTable* table = Curve_FrameTableAlloc(c.targetCurve, int(kept));
  std::copy(merged.begin(), merged.begin() + std::ptrdiff_t(kept), table->begin());
  c.pending.clear();
}

}  // namespace

bool MotionImport_MatchObjects(MotionImportState& state) {
  bool all = true;
  for (MotionImportObject& o : state.objects) {
    // Skipped and nameless objects do not count against the result, so a list of nothing else
    // answers true.
    if ((o.flags & kMotionObjectSkipped) || o.name.IsEmpty()) continue;
    Element* e = FindVisibleNamed(o.name);
    if (!e) {
      // The loop goes on after a miss so that the other objects still get their element and
      // matched flag, which CanCreateElements uses to choose the name in its alert.
      all = false;
      continue;
    }
    // Each search starts from the beginning, so two objects with the same name end up on the same
    // element.
    o.element = e;
    o.flags |= kMotionObjectMatched;
    // A track without rotations has no order to give: the element keeps its own.
    if ((o.flags & kMotionObjectRotation) && HasRotationOrderKind(e) && Element_GetRotationMode(e) != o.rotationOrder) {
      // The object's flag tells which element differs, and the state's option tells that at least
      // one does. The steps after binding test the option before they look at objects.
      o.flags |= kMotionObjectOrderDiffers;
      state.options |= kMotionOrdersDiffer;
    }
  }
  return all;
}

bool MotionImport_BindChannels(MotionImportState& state) {
  bool all = true;
  for (MotionImportChannel& c : state.channels) {
    MotionImportObject* o = MotionImport_Object(&state, c.object);
    if (!o || !o->element) {
      all = false;
      continue;
    }
    const bool camera = Atlas::ObjectNodeKind(o->element) == kKindCamera;
    // Aim, roll and zoom channels are bound on cameras only. On another element such a channel
    // marks the whole object skipped: its later channels are passed over without making the result
    // false, while those bound earlier keep their target.
    if (!camera && (c.channelId == 1100 || c.channelId == 1110 || c.channelId == 2000)) o->flags |= kMotionObjectSkipped;
    if (o->flags & kMotionObjectSkipped) continue;
    // The assignment is intended: a hit ends the work for this channel, and a miss leaves a null
    // target for the fallbacks below to fill.
    if ((c.targetChannel = FindChannel(o->element, c.channelId))) continue;
    switch (c.channelId) {
      case 1010:
        if (c.component >= 2 && c.component <= 4) {
          // A vector position falls back to its single channels. Component 3 gives 1030 + (3 - 2)
          // * 10 = 1040.
          const std::int32_t id = 1030 + (c.component - 2) * 10;
          if ((c.targetChannel = FindChannel(o->element, id))) {
            c.channelId = id;
            c.component = 0;
            continue;
          }
        }
        break;
      // A camera without an aim vector or roll channel is no failure. The channel stays unbound
      // and AddKey drops its keys.
      case 1100: case 1110: continue;
      case 1120: if (BindToAim(c, *o, state.options, 2, 1240)) continue; break;
      case 1130: if (BindToAim(c, *o, state.options, 3, 1250)) continue; break;
      case 1140: if (BindToAim(c, *o, state.options, 4, 1260)) continue; break;
      // With the zoom flag gone, PostProcessKeys does not look for zoom samples on this object.
      // The missing channel does not make the result false.
      case 2000: o->flags &= ~kMotionObjectZoom; continue;
      default: break;
    }
    all = false;
  }
  return all;
}

bool MotionImport_MatchElements(MotionImportState& state) {
  // One unmatched object ends the work here, and no channel is bound.
  return MotionImport_MatchObjects(state) && MotionImport_BindChannels(state);
}

void MotionImport_BindCurves(MotionImportState& state) {
  for (MotionImportChannel& c : state.channels) {
    if (!c.targetChannel) continue;
    // Only a three-part channel has curves 3 and 4. Everything else takes curve 2, including the
    // component 0 that the fallbacks in BindChannels leave behind.
    const int component = Channel_GetValueKind(c.targetChannel) == ChannelThree && (c.component == 3 || c.component == 4)
                              ? c.component
                              : 2;
    c.targetCurve = Channel_GetCurve(c.targetChannel, component);
    // A mark left standing from an earlier import would make AddKey skip both the undo record and
    // the clearing of the old keys.
    Curve_SetFlag(c.targetCurve, kClearedMark, false);
  }
}

void MotionImport_ClearKeyMarks(MotionImportState& state) {
  for (MotionImportChannel& c : state.channels) {
    // AddKey only gathers samples, and they reach the frame table here. This must therefore run
    // before PostProcessKeys, which reads them back from the table.
    StorePending(c);
    Curve_SetFlag(c.targetCurve, kClearedMark, false);
  }
}

void MotionImport_AddKey(MotionImportState& state, MotionImportChannel& c, std::int32_t frame, double value) {
  if (!c.targetChannel || !c.targetCurve) return;
  CurveBlock* curve = c.targetCurve;
  // The first key for a curve records undo and then clears the range; the mark spares later keys
  // both. A bound curve that gets no key keeps its old ones. The first frame and frame count must
  // be final by then, because the range is worked out only once.
  if (!Curve_TestFlag(curve, kClearedMark)) {
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelKeys(c.targetChannel->element, -c.channelId);
    // Only the imported frames give way; keys outside them stay.
    const std::int64_t last = std::int64_t(state.firstFrame) + state.frameCount - 1;
    // A frame count of 0 puts the last frame before the first, and nothing is removed. The sum is
    // made in 64 bits and capped: first frame 2147483600 with 100 frames gives 2147483699, cut to
    // 2147483647.
    if (last >= state.firstFrame)
      Curve_FrameTableRemoveRange(curve, state.firstFrame, std::int32_t(last > 0x7fffffff ? 0x7fffffff : last));
    Curve_SetFlag(curve, kClearedMark, true);
  }
  const int expression = ExpressionOf(c);
  if (expression >= 0 && !state.expressions[expression].IsEmpty()) {
    const FWStr<255>& text = state.expressions[expression];
    unsigned char counted[256];
    // The parser takes a counted string, with the length in byte 0 and the characters after it.
    // The longest text, 255 characters, fills the 256 bytes exactly.
    counted[0] = static_cast<unsigned char>(text.Length());
    for (std::uint32_t i = 0; i < text.Length(); ++i) counted[i + 1] = static_cast<unsigned char>(text.CString()[i]);
    value = ParsePStringNumber(counted, value, 4);
  }
  // Gathered and stored once: a table grown by one sample at a time is
  // copied whole for each.
  c.pending.emplace_back(frame, value);
}
