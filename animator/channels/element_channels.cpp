// Queries and changes over all channels of an element, or of every element
// with channels.
#include "animator/channels/element_channels.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/retime.h"
#include "animator/channels/transform_channels.h"
#include "animator/feedback/busy_cursor_services.h"

namespace {

// The element's channels: a walk with the filter cleared, from the head.
template <class F>
void ForEachChannel(Element* element, F f) {
  // The filter stays cleared after the walk, which matters to later walks that rely on one. The
  // next channel is looked up from c once f has returned, so f must not delete or unlink c.
  for (Channel* c = Channel_ClearFilter(Channel_Scene().ChannelList(element)); c; c = Channel_NextFiltered(c)) f(c);
}

// A folder's run: the channels after it, as many as it has descendants.
template <class F>
void ForEachInRun(Channel* folder, F f) {
  if (!folder) return;
  // The run has no end mark of its own; the stored descendant count bounds it, so the count must
  // be up to date or the walk stops short or enters the channels after the folder.
  std::int32_t left = folder->descendantCount;
  for (Channel* c = Channel_FirstFiltered(folder); c && left > 0; c = Channel_NextFiltered(c), --left) f(c);
}

template <class F>
void ForEachAnimated(F f) {
  for (Element* e = Channel_Scene().FirstAnimated(); e; e = Channel_Scene().NextAnimated(e)) f(e);
}

// The result can be null, and the callers here test for that before using it.
Channel* Find(Element* element, std::int32_t id) { return Channel_FindById(Channel_Scene().ChannelList(element), id); }

std::uint32_t ModeOf(Element* element, int part) {
  return TransformPart_Mode(Channel_Scene().TransformModes(element), part);
}

// The channels of a transform part in its current mode: one vector channel,
// or up to three axis channels.
int PartChannels(Element* element, int part, Channel* out[3]) {
  // Fills as many entries of out as it answers and leaves the rest untouched. An entry is null
  // when the element lacks that channel, so callers test each one even within the count.
  const TransformPartChannels ids = TransformPart_Channels(part);
  const std::uint32_t mode = ModeOf(element, part);
  if (mode == 1) {
    out[0] = Find(element, ids.vector);
    return 1;
  }
  const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode);
  if (!axes) return 0;
  for (int i = 0; i < 3; ++i) out[i] = Find(element, axes[i]);
  return 3;
}

template <class Measure>
std::int32_t TransformMeasure(Element* element, int part, Measure measure) {
  const std::uint32_t mode = ModeOf(element, part);
  // PartChannels can also find axis channels in modes other than 1 and 2, so those modes are
  // turned away here first.
  if (mode != 1 && mode != 2) return 0;
  Channel* channels[3];
  const int n = PartChannels(element, part, channels);
  std::int32_t largest = 0;
  for (int i = 0; i < n; ++i)
    if (channels[i]) largest = std::max(largest, measure(channels[i]));
  return largest;
}

// The ranges include both ends and leave gaps: 1080 and 1100 belong to the transform, 1090 does
// not.
bool IsTransformId(std::int32_t id) {
  return id == 1010 || id == 1020 || (id >= 1030 && id <= 1080) || (id >= 1100 && id <= 1150) ||
         (id >= 1200 && id <= 1260);
}

}  // namespace

// The walk runs to the end of the run, but once one channel has several keys the others are no
// longer asked. A null or empty folder answers false.
bool Element_HasAnimatedChannels(Channel* folder) {
  bool animated = false;
  ForEachInRun(folder, [&](Channel* c) { animated = animated || Channel_HasSeveralKeys(c); });
  return animated;
}

std::int32_t ChannelRun_MaxKeyCount(Channel* folder) {
  std::int32_t largest = 0;
  ForEachInRun(folder, [&](Channel* c) { largest = std::max(largest, Channel_MainKeyCount(c)); });
  return largest;
}

std::int32_t Element_MaxKeyCount(Element* element) {
  std::int32_t largest = 0;
  ForEachChannel(element, [&](Channel* c) { largest = std::max(largest, Channel_MainKeyCount(c)); });
  return largest;
}

std::int32_t Element_MaxSampleCount(Element* element) {
  std::int32_t largest = 0;
  ForEachChannel(element, [&](Channel* c) { largest = std::max(largest, Channel_SampleCount(c)); });
  return largest;
}

bool Channel_HasKeyOnFrame(const Channel* channel, std::int32_t frame) {
  // Channel_KeyAtFrame answers 0 when no key sits on the frame, so any other answer counts as a
  // hit.
  return Channel_KeyAtFrame(channel, 0, frame) != 0;
}

bool ChannelRun_HasKeyOnFrame(Channel* folder, std::int32_t frame) {
  bool found = false;
  ForEachInRun(folder, [&](Channel* c) { found = found || Channel_HasKeyOnFrame(c, frame); });
  return found;
}

bool Element_HasKeyOnFrame(Element* element, std::int32_t frame) {
  bool found = false;
  ForEachChannel(element, [&](Channel* c) { found = found || Channel_HasKeyOnFrame(c, frame); });
  return found;
}

bool Channel_UsesSpeedCurve(Channel* channel) {
  if (!channel) return false;
  // A folder answers for its whole run. Both here and for a single channel, kinds other than
  // scalar answer false without being asked for a speed curve.
  if (channel->valueKind == ChannelFolder) {
    bool uses = false;
    ForEachInRun(channel, [&](Channel* c) { uses = uses || (c->valueKind == ChannelScalar && Channel_HasSpeedCurve(c)); });
    return uses;
  }
  return channel->valueKind == ChannelScalar && Channel_HasSpeedCurve(channel);
}

std::int32_t Element_TransformKeyCount(Element* element, int part) {
  return TransformMeasure(element, part, [](Channel* c) { return Channel_MainKeyCount(c); });
}

std::int32_t Element_TransformSampleCount(Element* element, int part) {
  return TransformMeasure(element, part, [](Channel* c) { return Channel_SampleCount(c); });
}

bool Element_HasAnimatedTransform(Element* element) {
  if (!element) return false;
  // For some elements the group number 10 marks transform channels too, so a channel with an id
  // outside the ranges of IsTransformId can still count.
  const bool byGroupNumber = Channel_Scene().TransformInGroupTen(element);
  bool animated = false;
  ForEachChannel(element, [&](Channel* c) {
    if ((IsTransformId(c->id) || (byGroupNumber && c->group == 10)) && Channel_HasSeveralKeys(c)) animated = true;
  });
  // An attachment of kind 1 or 2 makes the transform count as animated even when no channel has
  // several keys.
  return animated || Channel_Scene().HasAttachment(element, 1) || Channel_Scene().HasAttachment(element, 2);
}

bool Element_HasSelectedCurve(Element* element) {
  bool selected = false;
  ForEachChannel(element, [&](Channel* c) { selected = selected || Channel_IsCurveSelected(c); });
  return selected;
}

void Element_KeyTimeRange(Element* element, double* first, double* last) {
  // Tells whether lo and hi hold a real range yet. Starting from 0 without it would stretch keys
  // from 2 to 5 into a range from 0 to 5. An element without channels gives 0 for both.
  bool any = false;
  double lo = 0, hi = 0;
  ForEachChannel(element, [&](Channel* c) {
    double a, b;
    Channel_TimeRange(c, &a, &b);
    lo = any ? std::min(lo, a) : a;
    hi = any ? std::max(hi, b) : b;
    any = true;
  });
  if (first) *first = lo;
  if (last) *last = hi;
}

double Element_NearestKeyTime(Element* element, double time) {
  bool any = false;
  double best = time;
  ForEachChannel(element, [&](Channel* c) {
    if (c->valueKind == ChannelFolder) return;
    const double t = Channel_NearestKeyTime(c, time);
    // The first channel's time is taken whatever its distance: best starts at the asked time
    // itself, at distance 0, which no key could beat. On a tie the earlier channel wins, and
    // without value channels the asked time comes back.
    if (!any || std::fabs(t - time) < std::fabs(best - time)) best = t;
    any = true;
  });
  return best;
}

double Element_SnapToKey(Element* element, double time, double window) {
  // Starts at the answer for no key found. With time 3 and window 0.5 that is 4, at distance 1, so
  // a key at 3.2 replaces it.
  double best = time + 2 * window;
  ForEachChannel(element, [&](Channel* c) {
    if (c->valueKind == ChannelFolder) return;
    // Called on every value channel, even after a close key has turned up, because the call also
    // makes the snapped key the channel's current one.
    const double t = Channel_SnapToKey(c, time, window);
    if (std::fabs(t - time) < std::fabs(best - time)) best = t;
  });
  // The comparison is strict: a key exactly one window away counts as not found.
  return std::fabs(best - time) < window ? best : time + 2 * window;
}

void Channel_RebuildAllCurves(Element* element) { ForEachChannel(element, Channel_RebuildCurve); }

void Scene_RebuildAllCurves() {
  BusyCursorScope cursor;
  ForEachAnimated([&](Element* e) {
    cursor.Animate();
    Channel_RebuildAllCurves(e);
  });
}

void Scene_ClearRetimeCaches() {
  ForEachAnimated([](Element* e) { ForEachChannel(e, Channel_ClearRetimeCache); });
}

void Elements_PrepareRetiming(const std::vector<Element*>& elements, const TimingCurve* timing) {
  for (Element* e : elements) {
    if (!Channel_Scene().HasChannelList(e)) continue;
    // Done first, so that the start and end times tested below are those of the rebuilt curves. It
    // happens even when timing is null.
    Channel_RebuildAllCurves(e);
    ForEachChannel(e, [&](Channel* c) {
      const CurveBlock* main = Channel_GetMainCurve(c);
      // A cache is built only for a channel with a speed curve and at least two keys on its main
      // curve, and only when there is a timing curve.
      if (!Channel_HasSpeedCurve(c) || !main || main->count < 2 || !timing) return;
      // Only a channel whose keys the timing reaches has anything to cache.
      std::int32_t first = timing->firstIndex, last = timing->lastIndex, count = 0;
      if (!TimingCurve_ClipToCurve(&first, &last, &count, timing, main->startTime, main->endTime)) return;
      // The exception ends the whole run: elements handled before this one keep their rebuilt
      // curves and caches.
      if (!Channel_BuildRetimeCache(c, timing)) throw TimingException(1);
    });
  }
}

void Element_RetimeChannels(Element* element, std::int32_t timeMode, std::int32_t frame, double time) {
  Channel* head = Channel_Scene().ChannelList(element);
  if (!head) return;
  // The head is set on its own because the loop starts from the channel after it; the filter
  // therefore has no say over the head.
  Channel_SetTiming(head, timeMode, frame, time);
  for (Channel* c = Channel_NextFiltered(head); c; c = Channel_NextFiltered(c)) Channel_SetTiming(c, timeMode, frame, time);
}

void Element_RetimeChannelsBySelection(Element* element, std::int32_t timeMode, std::int16_t selection,
                                       std::int32_t frame, double time) {
  // The selection filter is still set when this returns, in contrast to the walks through
  // ForEachChannel, which leave it cleared.
  for (Channel* c = Channel_SetSelectionFilter(Channel_Scene().ChannelList(element), selection); c; c = Channel_NextFiltered(c))
    Channel_SetTiming(c, timeMode, frame, time);
}

void Element_SelectKey(Element* element, std::int32_t n) {
  ForEachChannel(element, [&](Channel* c) {
    Channel_SelectKey(c, n);
    // Mode 1 reads by key number, so n goes in as the frame argument and the time of 0 is just a
    // filler.
    Channel_SetTiming(c, 1, n, 0);
  });
}

void Element_SelectKeysNear(Element* element, double time, double window) {
  // The snapped times are dropped; what is wanted is the change of current key. A channel with no
  // key inside the window is left without a current key.
  ForEachChannel(element, [&](Channel* c) { Channel_SnapToKey(c, time, window); });
}

bool Element_ClearKeySelection(Element* element) {
  bool any = false;
  // The call stands on the left of the || on purpose: the other way round, the first channel that
  // answered true would keep all later ones from being cleared.
  ForEachChannel(element, [&](Channel* c) { any = Channel_ClearSelection(c) || any; });
  return any;
}

void Element_RemoveFrameRange(Element* element, std::int32_t first, std::int32_t last) {
  ForEachChannel(element, [&](Channel* c) {
    Channel_RemoveFrameRange(c, first, last);
    // Runs after the removal, so that the channel is timed again on the keys that are left.
    Channel_RetimeCurrent(c);
  });
}

void Element_ScaleKeyTimes(Element* element, double centre, double factor) {
  // A factor of 0 means no scaling, as in Element_RetimeKeepsKeysApart; carried out, it would put
  // all keys at the centre.
  if (factor == 0) return;
  ForEachChannel(element, [&](Channel* c) {
    Channel_ScaleKeyTimes(c, centre, factor);
    Channel_RebuildCurve(c);
  });
}

// Works out the new times without changing any key, so it can be asked before the edit. Curves
// without keys pass.
bool Element_RetimeKeepsKeysApart(Element* element, double offset, double centre, double factor) {
  // The offset comes first and the centre is not moved by it: with offset 1, centre 2 and factor
  // 0.5, a key at 5 goes to 6 and then to 2 + 0.5 x 4 = 4.
  auto retimed = [&](double t) {
    t += offset;
    return factor != 0 ? centre + factor * (t - centre) : t;
  };
  bool apart = true;
  ForEachChannel(element, [&](Channel* c) {
    // Component 0 to 5 covers every curve of each value kind (speed, value,
    // vector and colour components).
    for (int component = 0; component <= 5 && apart; ++component) {
      // A component the channel does not have gives a null curve, which the loop below treats as
      // one without keys.
      const CurveBlock* curve = Channel_GetCurve(c, component);
      const CurveKey* before = nullptr;
      double previous = 0;
      // Comparing neighbours is enough as long as the keys are in time order, since the new times
      // then keep that order or, for a negative factor, reverse it. The first key has no neighbour
      // and is checked for being finite alone.
      for (const CurveKey* k = curve ? curve->firstKey : nullptr; k && apart; before = k, k = NextKey(k)) {
        const double t = retimed(k->time);
        // Keys already at one time (a damaged file) are not this edit's.
        apart = std::isfinite(t) && (!before || t != previous || before->time == k->time);
        previous = t;
      }
    }
  });
  return apart;
}

// Stores the value each transform channel has at its present timing into its current key. Position
// and second point go by their mode; the six ids at the end are looked up one by one, and those
// the element lacks are skipped.
void Element_CommitTransformValues(Element* element) {
  auto commit = [](Channel* c) {
    if (!c) return;
    const ChannelValueBuffer b = Channel_CurrentBuffer(c);
    Channel_StoreValue(c, KeyCurrent, b.type, b.Data());
  };
  for (int part : {TransformPosition, TransformSecondPoint}) {
    Channel* channels[3];
    const std::uint32_t mode = ModeOf(element, part);
    // In any other mode the part is left alone, although PartChannels might still find axis
    // channels for it.
    if (mode != 1 && mode != 2) continue;
    const int n = PartChannels(element, part, channels);
    for (int i = 0; i < n; ++i) commit(channels[i]);
  }
  for (std::int32_t id : {1120, 1130, 1140, 1200, 1210, 1220}) commit(Find(element, id));
}

void Channel_ClearEditedMark(Channel* channel) {
  if (channel) channel->flags &= ~ChannelMarkedBit;
}

void Element_ClearEditedMarks(Element* element) { ForEachChannel(element, Channel_ClearEditedMark); }

void Scene_ClearEditedMarks() { ForEachAnimated(Element_ClearEditedMarks); }

void Element_ClearTransformFolder(Element* element) {
  Channel* head = Channel_Scene().ChannelList(element);
  Channel* folder = Channel_FindById(head, kTransformFolder);
  if (!folder) return;
  // The counts are refreshed before the deletion, since a folder's children are known by its
  // descendant count, and again afterwards because the deletion changes them.
  Channel_ResetRefCounts(head);
  head = Channel_DeleteChildren(head, folder, false);
  Channel_ResetRefCounts(head);
  // The head may have changed, so it is stored once the list is complete and counted again.
  Channel_Scene().SetChannelList(element, head);
}

void Element_DeleteTransformChannels(Element* element, int part) {
  Channel* channels[3] = {};
  const int n = PartChannels(element, part, channels);
  Channel* head = Channel_Scene().ChannelList(element);
  for (int i = 0; i < n; ++i) {
    if (!channels[i]) continue;
    // The unlinked channel may be the head, so the head is taken anew at each step. Unlinking has
    // to come before the delete, or the list would still lead to freed memory.
    head = static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, channels[i]));
    Channel_Delete(channels[i]);
  }
  // Counted once, after the last removal; with up to three channels gone the counts in between are
  // of no use to anyone.
  Channel_ResetRefCounts(head);
  Channel_Scene().SetChannelList(element, head);
}

namespace {

// Each curve a scale-factor edit changes, with the factor it scales the
// values by (about 0) and the offset it then adds: `f(channel, curve,
// factor, offset)`; the curve may be null.
template <class F>
void ForEachScaledCurve(Element* element, const double* positionOffset, const double* secondPointOffset,
                        const double* rotationOffset, const double* scaleFactors, F f) {
  auto offsetOf = [&](std::int32_t id, int component, double offset) {
    // An offset of exactly 0 skips the channel altogether, so it is not reported to f and not
    // rebuilt later.
    if (offset == 0) return;
    if (Channel* c = Find(element, id)) f(c, Channel_GetCurve(c, component), 1.0, offset);
  };
  auto offsetAxes = [&](const std::int32_t ids[3], const double offset[3]) {
    for (int axis = 0; axis < 3; ++axis) offsetOf(ids[axis], 0, offset[axis]);
  };
  auto offsetPart = [&](int part, const double offset[3]) {
    const TransformPartChannels ids = TransformPart_Channels(part);
    const std::uint32_t mode = ModeOf(element, part);
    // In a vector channel the three axes are the curves of components 2, 3 and 4, so the same
    // channel is reported up to three times, once per axis with an offset.
    if (mode == 1)
      for (int axis = 0; axis < 3; ++axis) offsetOf(ids.vector, 2 + axis, offset[axis]);
    if (mode == 2) offsetAxes(ids.components, offset);
  };
  if (scaleFactors) {
    const std::int32_t ids[3] = {1200, 1210, 1220};
    // Scaling passes an offset of 0 and a factor of 1 is skipped, so f gets either a factor or an
    // offset to apply, not both.
    for (int axis = 0; axis < 3; ++axis)
      if (scaleFactors[axis] != 1)
        if (Channel* c = Find(element, ids[axis])) f(c, Channel_GetCurve(c, 0), scaleFactors[axis], 0.0);
  }
  if (rotationOffset) {
    const std::int32_t ids[3] = {1120, 1130, 1140};
    offsetAxes(ids, rotationOffset);
    // The third rotation offset also goes to the roll channel, besides channel 1140; whichever of
    // them the element has is moved.
    offsetOf(kRollChannel, 0, rotationOffset[2]);
  }
  if (positionOffset) offsetPart(TransformPosition, positionOffset);
  // A negative part means there is no second point to move, and the offset is then ignored.
  if (secondPointOffset)
    if (const int part = Channel_Scene().SecondPointPart(element); part >= 0) offsetPart(part, secondPointOffset);
}

}  // namespace

// Edits all the curves first and rebuilds the channels at the end, so a channel changed in several
// ways is rebuilt once with its final values and times.
void Element_ApplyScaleFactors(Element* element, const double* positionOffset, const double* secondPointOffset,
                               const double* rotationOffset, const double* scaleFactors, const double* timeOffset,
                               bool withFrameTables) {
  if (!element) return;
  std::vector<Channel*> touched;
  ForEachScaledCurve(element, positionOffset, secondPointOffset, rotationOffset, scaleFactors,
                     [&](Channel* c, CurveBlock* curve, double factor, double offset) {
                       if (factor != 1) Curve_ScaleValues(curve, withFrameTables, 0, factor);
                       if (offset != 0) Curve_OffsetValues(curve, offset, withFrameTables);
                       // Recorded per curve and not per channel, so a vector channel can enter
                       // three times, and a fourth time through the time offset below.
                       touched.push_back(c);
                     });
  if (timeOffset && *timeOffset != 0) {
    ForEachChannel(element, [&](Channel* c) {
      Channel_OffsetKeyTimes(c, KeyAll, *timeOffset);
      touched.push_back(c);
    });
  }
  // Sorting brings equal pointers side by side, which std::unique needs to drop the repeats. The
  // order by address has no further meaning.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (Channel* c : touched) Channel_RebuildCurve(c);
}

// Runs the same ForEachScaledCurve as Element_ApplyScaleFactors, so both see the same curves with
// the same factors and offsets. Changes nothing, and answers true for a null element.
bool Element_ScaleFactorsKeepValuesFinite(Element* element, const double* positionOffset,
                                          const double* secondPointOffset, const double* rotationOffset,
                                          const double* scaleFactors, bool withFrameTables) {
  if (!element) return true;
  bool finite = true;
  ForEachScaledCurve(element, positionOffset, secondPointOffset, rotationOffset, scaleFactors,
                     [&](Channel*, CurveBlock* curve, double factor, double offset) {
                       if (!curve) return;
                       // Finite inputs can still overflow: a value of 1e308 with a factor of 10
                       // becomes infinite and turns the answer to false.
                       auto keeps = [&](double v) { finite = finite && std::isfinite(factor * v + offset); };
                       // The constant is looked at just for a curve without keys, as with keys it
                       // is a leftover that does not give the curve's value.
                       if (!curve->firstKey) keeps(curve->constant);
                       for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) keeps(k->value);
                       // Frame table values count only when the edit is to change the tables too;
                       // the flag must match the one given to Element_ApplyScaleFactors.
                       if (withFrameTables && curve->frameTable)
                         for (const FrameEntry& e : *curve->frameTable) keeps(e.value);
                     });
  return finite;
}
