#include "animator/plugin_host/plugin_notices.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/plugin_host/object_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/view_redraw_job_services.h"

namespace {

constexpr std::uint32_t kNoticeMask = 0x5FFFFFFFu;
constexpr std::int32_t kCodeDeleting = 20002;
constexpr std::int32_t kCodeCreated = 20001;
constexpr std::size_t kCollectStep = 1000;
constexpr std::int32_t kCameraWindowKind = 4;

// Queued and collected notices name elements by id.
struct Notice {
  std::int32_t object;
  std::int32_t second;
  std::int32_t code;
  bool operator==(const Notice&) const = default;
};

struct Run {
  PlugInNoticeRecord record{};
  bool open = false;
  bool drag = false;
  bool solving = false;
  bool collecting = false;
  std::int32_t viewIndex = 0;
  std::vector<Notice> collected;
  std::vector<PlugInChannelNotice> channelNotices;
  // What the record points at while a pass is sent.
  std::vector<PlugInNotice> sent;
  std::vector<HostObjectBlock> descriptions;
};

struct Notices {
  Run run;
  std::vector<Notice> queue;
  std::vector<Notice> selection;
  bool projectOpen = false;
  std::int32_t timePasses = 0;
};

Notices& N() {
  static Notices notices;
  return notices;
}

std::int32_t IdOf(const Element* e) { return e ? e->id : 0; }

bool GateOpen() { return N().projectOpen && N().timePasses > 0; }

void FillRecordTime(PlugInNoticeRecord& r, std::int32_t frame, double time, double duration) {
  r.version = kPlugInNoticeVersion;
  r.frame = frame;
  r.time = time;
  r.frameDuration = duration;
}

void OpenRun(std::int32_t mode, std::int32_t frame, double time, double duration) {
  Run& run = N().run;
  run.record = PlugInNoticeRecord{};
  FillRecordTime(run.record, frame, time, duration);
  run.record.mode = mode;
  run.open = true;
  run.drag = false;
  run.collected.clear();
  run.channelNotices.clear();
  run.descriptions.clear();
  run.sent.clear();
  run.collecting = true;
}

void OpenCurrentTimeRun(std::int32_t mode) {
  OpenRun(mode, gProjectTime.currentFrame, gProjectTime.currentTime, Time_FrameDuration());
}

void GatherDirtyChannels() {
  Run& run = N().run;
  if (!run.open) return;
  for (std::int32_t i = 0, n = DirtyChannels_Count(); i < n; ++i)
    if (const Channel* c = DirtyChannels_At(i)) run.channelNotices.push_back({c->id, IdOf(c->element)});
}

// Steps 2 and 3 of a pass: duplicates out, the queue merged.  An import
// queues a notice for every element it makes: each step is one walk.
void MergeQueue(Run& run) {
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> seen;
  std::vector<Notice> unique;
  for (const Notice& n : run.collected)
    if (seen.insert({n.object, n.second, n.code}).second) unique.push_back(n);
  run.collected = std::move(unique);
  std::vector<Notice> queue = std::move(N().queue);
  N().queue.clear();
  // Where each element is named last in the queue, and whether a collected
  // notice names it.
  std::unordered_map<std::int32_t, std::size_t> last;
  for (std::size_t i = 0; i < queue.size(); ++i) last[queue[i].object] = last[queue[i].second] = i;
  std::unordered_set<std::int32_t> collected;
  for (const Notice& n : run.collected) collected.insert(n.object), collected.insert(n.second);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Notice& n = queue[i];
    if (n.code == kCodeCreated && (last[n.object] > i || collected.count(n.object))) continue;
    if (run.collected.size() == run.collected.capacity()) run.collected.reserve(run.collected.size() + kCollectStep);
    run.collected.push_back(n);
  }
}

void Describe(Run& run) {
  std::set<std::int32_t> ids;
  for (const Notice& n : run.collected) {
    if (n.code == kCodeDeleting) continue;
    if (n.object) ids.insert(n.object);
    if (n.second) ids.insert(n.second);
  }
  // One walk of the scene finds them all (the first element of an id, as a
  // look-up would); an element deleted since it was queued has none.
  std::map<std::int32_t, const Element*> found;
  for (const Element* e = Element_ListHead(); e && found.size() < ids.size(); e = Element_Next(e))
    if (ids.count(e->id)) found.emplace(e->id, e);
  run.descriptions.clear();
  run.descriptions.reserve(found.size());
  for (const auto& [id, element] : found) {
    HostObjectBlock block{};
    PlugInDescribeElement(element, &block.object, true);
    run.descriptions.push_back(block);
  }
}

// Inside a drag's solve the plug-ins may move what they were told of: the
// camera window's job and the dragged window's redraw it too.
void RedrawDescribedInDragJobs(const Run& run) {
  ViewRedrawJobServices* jobs = ViewRedrawJobs::Get();
  if (!jobs) return;
  for (const HostObjectBlock& d : run.descriptions) {
    Element* element = Element_FindById(std::int32_t(d.object.id));
    jobs->ViewRedrawJob_AddElement(kCameraWindowKind, element);
    if (run.viewIndex != kCameraWindowKind) jobs->ViewRedrawJob_AddElement(run.viewIndex, element);
  }
}

std::vector<PlugInInstance*> LiveInstances() {
  std::vector<PlugInInstance*> out;
  for (PlugInInstance* i = PlugInFirstInstance(); i; i = PlugInNextInstance(i)) out.push_back(i);
  return out;
}

// A plug-in's call may free other instances: each is asked only while live.
// Each gets its own copy of the record: one that writes into it must not
// hand the next one a count or pointer of its making.
void SendToAll(const PlugInNoticeRecord& record) {
  for (PlugInInstance* instance : LiveInstances()) {
    if (!PlugInIsLiveInstance(instance)) continue;
    PlugInNoticeRecord copy = record;
    PlugInCallPlugInInfo(copy, instance);
  }
}

bool SendPass() {
  Run& run = N().run;
  run.collecting = false;
  MergeQueue(run);
  // A played frame's record is the news itself: it goes out where nothing
  // changed too (a plug-in that simulates over the range steps on it).
  const bool played = run.record.mode == kNoticeModeTimeRecord && run.record.passes == 0;
  if (run.collected.empty() && !played) return !run.channelNotices.empty();
  Describe(run);
  if (run.solving && run.drag) RedrawDescribedInDragJobs(run);
  run.sent.clear();
  for (const Notice& n : run.collected) run.sent.push_back({n.object, n.second, n.code, 0});
  PlugInNoticeRecord& r = run.record;
  r.version = kPlugInNoticeVersion;
  r.descriptionCount = std::int32_t(run.descriptions.size());
  r.descriptions = run.descriptions.empty() ? nullptr : run.descriptions.data();
  r.noticeCount = std::int32_t(run.sent.size());
  r.notices = run.sent.data();
  r.channelNoticeCount = std::int32_t(run.channelNotices.size());
  r.channelNotices = run.channelNotices.empty() ? nullptr : run.channelNotices.data();
  SendToAll(r);
  run.collected.clear();
  run.sent.clear();
  run.descriptions.clear();
  run.channelNotices.clear();
  r.descriptions = nullptr;
  r.notices = nullptr;
  r.channelNotices = nullptr;
  r.descriptionCount = r.noticeCount = r.channelNoticeCount = 0;
  ++r.passes;
  run.collecting = true;
  return true;
}

void WarnPassLimit() {
  std::fprintf(stderr, "plug-in notices: stopped after %d passes while plug-ins kept changing the scene\n",
               kPlugInMaxPasses);
}

// Step 3 of the time pass: passes while channels are dirty or notices queued.
void LoopPasses() {
  for (int passes = 1;; ++passes) {
    PlugInDeliverPass();
    const bool dirty = DirtyChannels_Count() > 0;
    if (!dirty && N().queue.empty()) break;
    if (passes >= kPlugInMaxPasses) {
      WarnPassLimit();
      break;
    }
    if (dirty) {
      GatherDirtyChannels();
      DirtyChannels_Flush();
    }
  }
}

}  // namespace

void PlugInNotices_ProjectOpened() {
  if (!N().projectOpen) N().timePasses = 0;
  N().projectOpen = true;
}

void PlugInNotices_ProjectClosed() {
  N().projectOpen = false;
  N().timePasses = 0;
  // Their ids may name other elements of the next project.
  N().queue.clear();
  N().selection.clear();
}

void PluginHost_NotifyElement(Element* element, Element* second, std::int32_t code) {
  if (!GateOpen() || !element) return;
  N().queue.push_back({element->id, IdOf(second), code});
  if (!N().run.open) Element_PostChange(kChangePlugInEvents, nullptr, kNoticeMask);
}

void PlugInNotifySelection(Element* element, bool selected) {
  if (!element) N().selection.clear();
  N().selection.push_back({IdOf(element), 0, selected ? 20008 : 20009});
  Element_PostChange(kChangePlugInNotices, nullptr, kNoticeMask);
}

void PlugInBeginTimePass() { OpenCurrentTimeRun(kNoticeModeTime); }

void PlugInBeginDragPass(std::int32_t viewIndex) {
  OpenCurrentTimeRun(kNoticeModeDrag);
  N().run.drag = true;
  N().run.viewIndex = viewIndex;
}

void PlugInBeginTimeRecordPass(const ChannelTiming* time) {
  if (!time) return OpenCurrentTimeRun(kNoticeModeTimeRecord);
  OpenRun(kNoticeModeTimeRecord, time->frame, time->time, time->frameDuration);
}

void PlugInEndPass() {
  N().run.open = false;
  N().run.drag = false;
}

void PlugInCollectSolved(const DependencyList& solved) {
  Run& run = N().run;
  if (!run.open || !run.collecting) return;
  for (const DependencyRecord& e : solved)
    run.collected.push_back({e.node ? e.node->id : 0, e.other ? e.other->id : 0, e.type});
}

void PlugInCallPlugInInfo(PlugInNoticeRecord& record, PlugInInstance* instance) {
  if (!instance) return;
  PlugInCallScope scope(instance);
  const std::uint32_t flags = PlugInInfoFlags(instance);
  if (!(flags & (1u << 29))) return;
  if (record.mode == kNoticeModeSelection && !(flags & (1u << 28))) return;
  std::int16_t answer = 0;
  PlugInSendCall(instance, kPlugIn_PINF, sizeof record, &record.header, &answer);
}

bool PlugInDeliverPass() {
  try {
    return SendPass();
  } catch (...) {
    N().run.collecting = true;
    return false;
  }
}

void PlugInDeliverTimePass() {
  Run& run = N().run;
  if (!run.open || !run.collecting) return;
  ++N().timePasses;
  if (BulletSessionServices* bodies = BulletSession::Get();
      bodies && bodies->BulletStepFrame(gProjectTime.currentFrame) && DirtyChannels_Count() > 0)
    DirtyChannels_Flush();
  LoopPasses();
  PlugInEndPass();
}

void PlugInDeliverQueued() {
  if (N().run.open || N().queue.empty()) return;
  PlugInBeginTimePass();
  LoopPasses();
  PlugInEndPass();
}

void PlugInDeliverAll() {
  if (N().run.open) return;
  PlugInBeginTimePass();
  for (int passes = 0; DirtyChannels_Count() > 0 || !N().queue.empty(); ++passes) {
    if (passes >= kPlugInMaxPasses) {
      WarnPassLimit();
      break;
    }
    if (DirtyChannels_Count() > 0) {
      GatherDirtyChannels();
      DirtyChannels_Flush();
    }
    PlugInDeliverPass();
  }
  PlugInEndPass();
}

void PlugInDeliverDuringSolve() {
  Run& run = N().run;
  if (!run.open || !run.drag || run.solving) return;
  run.solving = true;
  run.record.zero = 0;
  run.record.passes = 0;
  try {
    LoopPasses();
  } catch (...) {
    run.solving = false;
    throw;
  }
  run.solving = false;
}

void PlugInDeliverSelection() {
  if (N().selection.empty()) return;
  PlugInNoticeRecord record{};
  FillRecordTime(record, gProjectTime.currentFrame, gProjectTime.currentTime, Time_FrameDuration());
  record.mode = kNoticeModeSelection;
  std::vector<PlugInNotice> notices;
  for (const Notice& n : N().selection) notices.push_back({n.object, n.second, n.code, 0});
  N().selection.clear();
  record.noticeCount = std::int32_t(notices.size());
  record.notices = notices.data();
  SendToAll(record);
}

PlugInNoticeState PlugInNotices_State() {
  const Run& run = N().run;
  return {run.open,          run.drag,      run.solving,        run.collecting, run.viewIndex,
          N().timePasses,    N().queue.size(), N().selection.size()};
}

void PlugInNotices_Reset() { N() = Notices(); }
