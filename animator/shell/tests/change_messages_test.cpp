/*
 * Posts change messages to the real queue, has the shell process them, and compares which services
 * were called and which messages were posted in turn. One object implements the service interfaces
 * and writes each interesting call into a shared trace, so the order across services can be
 * compared as a list of strings. Processing takes one message at a time; follow-ups stay queued,
 * where the fixture drains them for comparison. The queue, the installed services and the project
 * state are global, so the fixture resets them before and after each test.
 */
#include "animator/shell/change_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/curves/timing.h"
#include "animator/channels/path_window_services.h"
#include "animator/plugin_host/plugin_update_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_time_services.h"
#include "animator/scene/views_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/layout_notice_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/view_change_services.h"

namespace {

// Global because the menu builders are plain functions and cannot reach the fixture. It is null
// outside a test, and Log then does nothing.
std::vector<std::string>* gTrace = nullptr;
void Log(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// The reactions' owners, each call logged by name.
class Reactions : public ViewChangeServices,
                  public CameraViewSyncServices,
                  public ViewsServices,
                  public PathWindowServices,
                  public LayoutNoticeServices,
                  public SceneTimeServices {
 public:
  // Views.
  void Views_UpdateAll() override { Log("update views"); }
  void Views_InvalidateAllFull() override { Log("invalidate full"); }
  void Views_InvalidateAllOverlay() override { Log("invalidate overlay"); }
  // The word after the kind tells a full redraw from a retained one, so a trace shows which of the
  // two was asked for.
  void View_Redraw(std::int32_t kind, bool full) override {
    Log("redraw " + std::to_string(kind) + (full ? " full" : " retained"));
  }
  void View_SyncToViewElement(std::int32_t kind) override { Log("sync " + std::to_string(kind)); }
  void View_UpdateProjection(std::int32_t kind) override { Log("projection " + std::to_string(kind)); }
  void View_SetFromViewElement(std::int32_t, bool) override { Log("set from view element"); }
  void Windows_UpdateTitles(std::int32_t kind) override { Log("titles " + std::to_string(kind)); }
  // Compares addresses and never looks into the record, so a test can use the address of any local
  // variable.
  bool ViewCamera_HoldsRecord(const void* record) override { return record == cameraRecord; }
  // Kept apart from the trace and by address, because the test that reads it must know which
  // object was passed.
  void View_ElementChanged(const void* element) override { changedElements.push_back(element); }
  Element* GetViewElement() override { return viewElement; }
  // The stubs from here to Window_IsVisible log nothing, so calls to them do not show in a trace.
  void CameraView_ResetProjection() override {}
  void LightSetChanged() override {}
  double DisplayBrightness() override { return 1; }
  int32_t View_ProjectionKind(TWWindowView*) override { return 7; }
  void ScreenToWorld(TWWindowView*, const FWPoint&, const double[3], double[3]) override {}
  bool View_ProjectToPlane(TWWindowView*, const FWPoint&, const double[3], double[3]) override { return false; }
  void SnapToGrid(TWWindowView*, double[3]) override {}
  std::uint32_t PickKeysHeld() override { return 0; }
  bool Window_IsVisible(std::int32_t) override { return false; }
  // Path window.
  void PathWindow_RedrawPaths() override { Log("paths"); }
  // Logs before it throws, so the call is in the trace even when it fails.
  void PathWindow_Refresh() override {
    Log("path refresh");
    if (throwOnPathRefresh) throw std::runtime_error("path window");
  }
  void PathWindow_RefreshState() override { Log("path state"); }
  void PathWindow_Invalidate() override { Log("path invalidate"); }
  void PathWindow_RedrawCurves() override { Log("curves"); }
  void Timing_RebuildCurve() override { Log("timing curve"); }
  // Layout.
  void Layout_ChangeNotice(std::int32_t code, const void*) override { Log("layout " + std::to_string(code)); }
  // Scene.
  void Element_PrepareChannelsAll() override { Log("prepare channels"); }
  void Element_EvaluateAllPaths() override { Log("paths evaluated"); }
  void Group_UpdateAttachmentsAll(std::int32_t, bool) override { Log("attachments"); }
  void Group_UpdateFromMasterAll() override { Log("masters"); }
  void Element_EvaluateAtCurrentTime(Element*) override { Log("evaluate element"); }
  void Element_ReloadBones(Element*, bool) override { Log("bones"); }
  void Hierarchy_MarkStale() override { Log("hierarchy"); }
  // Settable by a test, because the reaction to an appearing animation depends on this count.
  std::int32_t Element_CountAnimated() override { return animated; }
  std::int32_t Element_CountKeyed() override { return 0; }
  void Render_UseFrameRange() override { Log("frame range"); }

  Element* viewElement = nullptr;
  const void* cameraRecord = nullptr;
  std::vector<const void*> changedElements;
  std::int32_t animated = 0;
  bool throwOnPathRefresh = false;
};

// A builder takes no argument and cannot tell which menu it was called for, so each menu id gets
// its own function.
void BuildLog301() { Log("build 301"); }
void BuildLog131() { Log("build 131"); }
void BuildLog145() { Log("build 145"); }
void BuildLog140() { Log("build 140"); }

// The object is kept as an integer, so small numbers carried in the pointer compare directly and
// null reads as 0.
struct Posted {
  std::int32_t code;
  std::intptr_t object;
  bool operator==(const Posted&) const = default;
};

class ChangeMessages : public ::testing::Test {
 protected:
  // The trace is connected and the queue emptied before the services go in, so nothing left from
  // an earlier test is handled here.
  void SetUp() override {
    gTrace = &trace;
    ChangeQueue_Clear();
    // The plus turns each lambda into a plain function pointer, which gives the list one common
    // type. Each call then converts the same Reactions object to the interface that slot expects.
    for (auto install : {+[](Reactions* r) { ViewChanges::Install(r); }, +[](Reactions* r) { Views::Install(r); },
                         +[](Reactions* r) { CameraViewSync::Install(r); },
                         +[](Reactions* r) { PathWindows::Install(r); },
                         +[](Reactions* r) { LayoutNotices::Install(r); },
                         +[](Reactions* r) { SceneTime::Install(r); }})
      install(&reactions);
    App_SetDynamicMenuBuilder(301, BuildLog301);
    App_SetDynamicMenuBuilder(131, BuildLog131);
    App_SetDynamicMenuBuilder(145, BuildLog145);
    App_SetDynamicMenuBuilder(140, BuildLog140);
    // Tests look for a change count of 1 and for a state bit being set, which means something only
    // from a fresh state.
    Project_State() = ProjectState();
  }
  // The services and the trace are members of the fixture, so every global pointer to them must be
  // cleared before the fixture is destroyed.
  void TearDown() override {
    ChangeQueue_Clear();
    App_ResetMenuDispatch();
    ViewChanges::Install(nullptr);
    CameraViewSync::Install(nullptr);
    Views::Install(nullptr);
    PathWindows::Install(nullptr);
    LayoutNotices::Install(nullptr);
    SceneTime::Install(nullptr);
    Project_State() = ProjectState();
    gTrace = nullptr;
  }
  // The messages waiting, taken off the queue.
  std::vector<Posted> Waiting() {
    // Draining is a side effect callers rely on: the next message posted is then the first one
    // processed.
    std::vector<Posted> out;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) out.push_back({m.code, reinterpret_cast<std::intptr_t>(m.object)});
    return out;
  }
  void PostOne(std::int32_t code, const void* object = nullptr) { Element_PostChange(code, object, 0x7fffffff); }

  std::vector<std::string> trace;
  Reactions reactions;
};

using Trace = std::vector<std::string>;

TEST_F(ChangeMessages, CodesReactAndPostTheirFollowUps) {
  // One message with what it must cause: the calls made while it is processed, then the messages
  // it leaves in the queue.
  struct Case {
    std::int32_t code;
    std::intptr_t object;
    Trace reactions;
    std::vector<Posted> followUps;
  };
  // Codes are given as numbers, so the table also pins their values. Code 8 with object 0, for
  // example, logs "projection 4" and leaves {10, 0} and {1, 4}: the object is not passed on, and
  // the camera view, kind 4, is named instead. For code 47 the object is a menu id: 0 rebuilds the
  // four menus in the order shown, 145 just that one, and 146, which has no builder, none.
  const Case cases[] = {
      {1, 0, {"update views", "invalidate full"}, {}},
      {2, 3, {"redraw 3 retained"}, {}},
      {7, 4, {"sync 4"}, {{1, 4}}},
      // Another window kind does nothing.
      {7, 3, {}, {}},
      {8, 0, {"projection 4"}, {{10, 0}, {1, 4}}},
      {17, 0, {"path state", "path invalidate"}, {}},
      {26, 2, {"layout 26"}, {}},
      {34, 3, {"layout 34", "path refresh"}, {}},
      {40, 0, {"timing curve"}, {}},
      {45, 0, {"hierarchy"}, {}},
      {46, 0, {"titles 0"}, {}},
      {47, 0, {"build 301", "build 131", "build 145", "build 140"}, {}},
      {47, 145, {"build 145"}, {}},
      {47, 146, {}, {}},
      {50, 0, {}, {{26, 3}, {27, 3}, {5, 0}, {14, 0}}},
      // Consumed without a reaction.
      {22, 0, {}, {}},
      {35, 0, {}, {}},
      {38, 0, {}, {}},
      {54, 0, {}, {}},
      {0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    trace.clear();
    // ChangeNumber packs the small number into the object pointer, and Waiting turns it back into
    // a number.
    PostOne(c.code, ChangeNumber(c.object));
    // True means that a message was taken, not that anything reacted to it, so it also holds for
    // the cases with an empty trace.
    EXPECT_TRUE(App_ProcessChangeMessage()) << c.code;
    EXPECT_EQ(trace, c.reactions) << c.code << "/" << c.object;
    // The follow-ups were posted but not yet processed. Reading them also empties the queue for
    // the next case.
    EXPECT_EQ(Waiting(), c.followUps) << c.code << "/" << c.object;
  }
}

TEST_F(ChangeMessages, ANewCurrentTimeReevaluatesTheSceneThenAsksForBoundsProjectionRedrawAndEditors) {
  PostOne(kChangeCurrentTime);
  EXPECT_TRUE(App_ProcessChangeMessage());
  // The scene is evaluated within the call, in this order; redrawing is left to the messages that
  // follow.
  EXPECT_EQ(trace, (Trace{"prepare channels", "paths evaluated", "attachments", "masters"}));
  // Code 8 is absent here because no view element is set.
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{9, 0}, {7, 4}, {1, 0}, {16, 0}}));

  // Looking through a light, the view's parameters follow too.
  Element light;
  light.kind = kKindLight;
  reactions.viewElement = &light;
  PostOne(kChangeCurrentTime);
  EXPECT_TRUE(App_ProcessChangeMessage());
  // The same list with {8, 0} placed after the redraw request and before the last message.
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{9, 0}, {7, 4}, {1, 0}, {8, 0}, {16, 0}}));
  // The light is a local of the test, while the reactions outlive the test body.
  reactions.viewElement = nullptr;
}

// The plug-in passes a time update opens: the notices' mode tells the
// plug-ins that simulate whether the frame is a played one.
class NoticePasses final : public PlugInUpdateServices {
 public:
  void PlugInBeginTimePass() override { calls.push_back("time"); }
  // Keeps the frame number, so the test can tell that the played frame's own timing arrived. A
  // null timing would be logged as -1.
  void PlugInBeginTimeRecordPass(const ChannelTiming* time) override {
    calls.push_back("time record " + std::to_string(time ? time->frame : -1));
  }
  void PlugInDeliverTimePass() override { calls.push_back("deliver"); }
  // The passes from here on are not recorded, so calls to them would not disturb the comparison.
  void PlugInDeliverAll() override {}
  void PlugInDeliverQueued() override {}
  void PlugInDeliverSelection() override {}
  void PlugInBeginDragPass(std::int32_t) override {}
  void PlugInDeliverDuringSolve() override {}
  void PlugInEndPass() override {}
  std::vector<std::string> calls;
};

TEST_F(ChangeMessages, APlayedFrameIsATimeRecordPassAndAnyOtherTimeChangeATimePass) {
  NoticePasses passes;
  PlugInUpdates::Install(&passes);
  ChannelTiming frame;
  // Frame 7 at 7/30 of a second with a step of 1/30: number and time name the same moment.
  ChannelTiming_Init(&frame, 2, 0, 7, 7 / 30.0, 1 / 30.0);
  App_UpdateSceneToPlayedFrame(frame);
  // Called after the played frame, so a mode that stuck from the first update would show up as a
  // second record pass.
  App_UpdateSceneToCurrentTime();
  // The recorder is a local, so it is uninstalled before it goes out of scope.
  PlugInUpdates::Install(nullptr);
  EXPECT_EQ(passes.calls, (std::vector<std::string>{"time record 7", "deliver", "time", "deliver"}));
}

TEST_F(ChangeMessages, OnlyTheViewCamerasRecordRedrawsTheCameraView) {
  int cameraRecord = 0, otherRecord = 0;
  reactions.cameraRecord = &cameraRecord;
  PostOne(kChangeCameraRecord, &otherRecord);
  EXPECT_TRUE(App_ProcessChangeMessage());
  // The message about the other record is taken from the queue but leads to no call.
  EXPECT_TRUE(trace.empty());
  PostOne(kChangeCameraRecord, &cameraRecord);
  EXPECT_TRUE(App_ProcessChangeMessage());
  EXPECT_EQ(trace, (Trace{"redraw 4 full"}));
}

// The camera window's rotoscope hears of a changed record a camera holds
// and of an element whose channels changed; other codes tell it nothing.
TEST_F(ChangeMessages, ARecordOrElementChangeReachesTheCameraWindowsRotoscope) {
  int record = 0;
  Element light;
  light.kind = kKindLight;
  // The first entry spells out its type, which fixes it for the rest. The last two are the cases
  // that must not arrive: another code for the same light, and a record change without a record.
  for (const auto& [code, object] : {std::pair<std::int32_t, const void*>{kChangeCameraRecord, &record},
                                     {kChangeElementChannels, &light},
                                     {kChangeGeometry, &light},
                                     {kChangeCameraRecord, nullptr}}) {
    PostOne(code, object);
    EXPECT_TRUE(App_ProcessChangeMessage()) << code;
    // Called to throw the follow-ups away; otherwise the next pass would process one of them
    // instead of the message it posts.
    Waiting();
  }
  EXPECT_EQ(reactions.changedElements, (std::vector<const void*>{&record, &light}));
}

TEST_F(ChangeMessages, AnEmptyOrSuspendedQueueAnswersFalseAndKeepsItsMessages) {
  EXPECT_FALSE(App_ProcessChangeMessage());
  PostOne(kChangeHierarchy);
  // Push and pop here act on the suspension, not on messages. While it holds, a waiting message is
  // neither handled nor lost.
  ChangeQueue_SuspendPush();
  EXPECT_FALSE(App_ProcessChangeMessage());
  EXPECT_TRUE(trace.empty());
  // The suspension has to be lifted before the queue is read, and the message is then still there.
  ChangeQueue_SuspendPop();
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{45, 0}}));
}

TEST_F(ChangeMessages, CommittingADialogsPendingEditsWorksOffOneMessage) {
  PostOne(kChangeHierarchy);
  PostOne(46);
  Dialog_CommitPendingEdits();
  // The message posted first is handled and the second stays queued, so a commit does not work the
  // queue empty.
  EXPECT_EQ(trace, (Trace{"hierarchy"}));
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{46, 0}}));
}

TEST_F(ChangeMessages, AClosedUndoStepCountsAsAChangeAndAsksForTheMenus) {
  PostOne(kChangeUndoStepClosed);
  EXPECT_TRUE(App_ProcessChangeMessage());
  // Counted up from 0, which the fixture's fresh project state guarantees.
  EXPECT_EQ(Project_State().changeCount, 1);
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{42, 0}}));
}

TEST_F(ChangeMessages, TheRenderRangeFollowsTheFirstAnimationOnce) {
  // Not animated yet: nothing.
  PostOne(kChangeAnimationAppeared);
  EXPECT_TRUE(App_ProcessChangeMessage());
  EXPECT_TRUE(trace.empty());
  reactions.animated = 2;
  // Sent twice with animated elements present, yet the range is taken over once, because the state
  // bit checked below records that it has been done.
  for (int i = 0; i < 2; ++i) {
    PostOne(kChangeAnimationAppeared);
    EXPECT_TRUE(App_ProcessChangeMessage());
  }
  // The trace was not cleared since the start, so one entry also covers the attempt before
  // anything was animated.
  EXPECT_EQ(trace, (Trace{"frame range"}));
  EXPECT_TRUE(Project_State().stateBits & kStateRangeAdjusted);
}

TEST_F(ChangeMessages, AReactionThatThrowsLeavesItsMessageTakenAndTheRestWaiting) {
  reactions.throwOnPathRefresh = true;
  PostOne(kChangePathWindow);
  PostOne(kChangeHierarchy);
  // The exception passes through to the caller. The failing message had left the queue before its
  // reaction ran, so it is not tried again.
  EXPECT_THROW(App_ProcessChangeMessage(), std::runtime_error);
  EXPECT_EQ(Waiting(), (std::vector<Posted>{{45, 0}}));
}

TEST_F(ChangeMessages, ReactionsWhoseOwnersAreMissingAreSkippedAndTheMessagesConsumed) {
  ViewChanges::Install(nullptr);
  PathWindows::Install(nullptr);
  LayoutNotices::Install(nullptr);
  // These codes lead to the three services just removed, while the others stay installed.
  for (std::int32_t code : {1, 5, 26, 46}) PostOne(code);
  // Keeps going until the queue is empty, so a message that was skipped but not consumed would
  // still be found below.
  App_ProcessAllChangeMessages();
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(Waiting().empty());
}

}  // namespace
