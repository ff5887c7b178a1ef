// Scene events reach the watching plug-in (the probe, which logs every 'PINF'
// record) in passes, through the real scene and the real plug-in library.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "animator/channels/curves/timing.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/plugin_notices.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/view_redraw_job_services.h"

namespace {

namespace fs = std::filesystem;
using ::testing::_;
using ::testing::HasSubstr;

// 'INFO' bit 29: the plug-in wants notices; bit 28: selection passes too.
constexpr const char* kWatchAll = "infoflags 0x30000000\n";
constexpr const char* kWatchScene = "infoflags 0x20000000\n";

class PlugInNoticeTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWPM"), "plm", Atlas::MakeFourCC("TWAM"));
    UserFeedback::Install(&feedback_);
    dir_ = fs::temp_directory_path() / ("plugin-notices-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_ = dir_ / "probe.log";
    ::setenv("PROBE_LOG", log_.c_str(), 1);
    PlugInNotices_Reset();
    // The scene's events go to the real notice queues.
    EXPECT_CALL(host_, PluginHost_NotifyElement(_, _, _))
        .WillRepeatedly([](Element* e, Element* second, std::int32_t code) { PluginHost_NotifyElement(e, second, code); });
    ON_CALL(host_, PlugInNotifySelection(_, _)).WillByDefault([](Element* e, bool s) { PlugInNotifySelection(e, s); });
    owner_ = Add(kKindGroup);
  }
  void TearDown() override {
    PlugInFreeAll();
    PlugInUnloadAll();
    PlugInNotices_Reset();
    UserFeedback::Install(nullptr);
    Atlas::FS_ClearFileTypes();
    ::unsetenv("PROBE_LOG");
    fs::remove_all(dir_);
    SceneTest::TearDown();
  }

  PlugInInstance* Watcher(const std::string& script, const std::string& name = "probe.plm") {
    const fs::path file = dir_ / name;
    fs::copy_file(plugin_test::ModuleDir() / "probe.plm", file);
    const Atlas::FS_Locator location(file.c_str());
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    EXPECT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel, owner_,
                                                 kPlugInCreatorModel, script.data(), std::int32_t(script.size()));
    PlugInListInsertAfter(nullptr, instance);
    return instance;
  }

  // An opened project past its first time pass: the gate is open.
  void OpenProject() {
    PlugInNotices_ProjectOpened();
    TimePass();
    TakePasses();
  }
  static void TimePass() {
    PlugInBeginTimePass();
    PlugInDeliverTimePass();
  }
  // The idle handler's loops for the codes the notices posted.
  void Idle() {
    for (const ChangeMessage& m : Drain()) {
      if (m.code == kChangePlugInEvents) PlugInDeliverQueued();
      if (m.code == kChangePlugInNotices) PlugInDeliverSelection();
    }
  }
  // The probe's 'PINF' lines; the log is emptied.
  std::vector<std::string> TakePasses() {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("PINF version", 0) == 0) out.push_back(line);
    fs::remove(log_);
    return out;
  }
  static std::string Id(const Element* e) { return std::to_string(e->id); }

  plugin_test::FeedbackDouble feedback_;
  fs::path dir_;
  fs::path log_;
  Element* owner_ = nullptr;
};

TEST_F(PlugInNoticeTest, TheRecordIsLaidOutForThisHost) {
  EXPECT_EQ(sizeof(PlugInNoticeRecord), 136u);
  Watcher(kWatchScene);
  OpenProject();
  Element* made = Add(kKindGroup);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("PINF version 65536 mode 0 pass 0"));
  EXPECT_THAT(passes[0], HasSubstr("notices 1 channels 0 (" + Id(made) + " 0 20001) id " + Id(made)));
}

// Each played frame's pass reaches the watchers with its time even in a
// scene where nothing changed (a plug-in that simulates over the played
// range advances on it); a time pass of nothing sends nothing.
TEST_F(PlugInNoticeTest, APlayedFrameIsSentWhereNothingChangedAndAnEmptyTimePassIsNot) {
  Watcher(kWatchScene);
  OpenProject();
  TimePass();
  EXPECT_TRUE(TakePasses().empty());
  ChannelTiming played{};
  played.frame = 6;
  played.time = 0.25;
  played.frameDuration = 1 / 24.0;
  PlugInBeginTimeRecordPass(&played);
  PlugInDeliverTimePass();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("PINF version 65536 mode 2 pass 0"));
  EXPECT_THAT(passes[0], HasSubstr("notices 0"));
}

TEST_F(PlugInNoticeTest, ACreateAndRenameBeforeThePassDeliverOnlyTheRename) {
  Watcher(kWatchScene);
  OpenProject();
  Element* made = Add(kKindGroup);
  PluginHost::Get()->PluginHost_NotifyElement(made, nullptr, 20003);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("descriptions 1 notices 1 channels 0 (" + Id(made) + " 0 20003) id " + Id(made)));
}

// A created notice gives way to a later one naming the element as its copy
// or as the copy's source, and to a solved one collected before the queue.
TEST_F(PlugInNoticeTest, ACreatedNoticeGivesWayToAnyLaterOrCollectedNoticeOfItsElement) {
  Watcher(kWatchScene);
  OpenProject();
  Element* source = Add(kKindGroup);
  Element* copy = Add(kKindGroup);
  Element* other = Add(kKindGroup);
  PluginHost::Get()->PluginHost_NotifyElement(copy, source, 20004);
  Drain();
  PlugInBeginTimePass();
  PlugInCollectSolved({{other, nullptr, 20006}});
  PlugInDeliverTimePass();
  auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("descriptions 3 notices 2 channels 0 (" + Id(other) + " 0 20006) (" + Id(copy) +
                                       " " + Id(source) + " 20004)"));
}

TEST_F(PlugInNoticeTest, ADeletedElementHasNoDescription) {
  Watcher(kWatchScene);
  Element* doomed = Add(kKindGroup);
  OpenProject();
  const std::string id = Id(doomed);
  ElementList_Remove(doomed);
  Element_Delete(doomed);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("descriptions 0 notices 1 channels 0 (" + id + " 0 20002)"));
}

// The element is freed right after announcing its deletion: a queue of
// pointers would read freed memory here (the sanitizer build reports it).
TEST_F(PlugInNoticeTest, ACreateRenameAndDeleteBeforeThePassReadNoFreedElement) {
  Watcher(kWatchScene);
  OpenProject();
  Element* made = Add(kKindGroup);
  const std::string id = Id(made);
  PluginHost::Get()->PluginHost_NotifyElement(made, nullptr, 20003);
  ElementList_Remove(made);
  Element_Delete(made);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("descriptions 0 notices 2 channels 0 (" + id + " 0 20003) (" + id + " 0 20002)"));
}

TEST_F(PlugInNoticeTest, NoticesBeforeTheFirstTimePassOfAnOpenedProjectAreDropped) {
  Watcher(kWatchScene);
  PlugInNotices_ProjectOpened();
  Add(kKindGroup);
  EXPECT_EQ(PlugInNotices_State().queued, 0u);
  TimePass();
  Add(kKindGroup);
  EXPECT_EQ(PlugInNotices_State().queued, 1u);
  PlugInNotices_ProjectClosed();
  PlugInNotices_ProjectOpened();
  Add(kKindGroup);
  EXPECT_EQ(PlugInNotices_State().queued, 0u) << "a project opened again closes the gate until its time pass";
}

// Ids come from the project file, so the next project can give an old id to
// another element: what was queued for a closed project is dropped with it.
TEST_F(PlugInNoticeTest, NoticesQueuedWhenTheProjectClosesNeverReachTheNextProject) {
  Watcher(kWatchAll);
  OpenProject();
  PluginHost::Get()->PluginHost_NotifyElement(owner_, nullptr, 20003);
  PlugInNotifySelection(owner_, true);
  PlugInNotices_ProjectClosed();
  PlugInNotices_ProjectOpened();
  TimePass();
  Idle();
  EXPECT_TRUE(TakePasses().empty());
  EXPECT_EQ(PlugInNotices_State().queued, 0u);
  EXPECT_EQ(PlugInNotices_State().selectionQueued, 0u);
}

TEST_F(PlugInNoticeTest, ClearingTheSelectionSendsOneSelectionRecordToInstancesWithBothBits) {
  Watcher(kWatchScene, "scene.plm");
  Watcher(kWatchAll, "all.plm");
  OpenProject();
  Element* a = Add(kKindGroup);
  Drain();
  PlugInNotifySelection(a, true);
  PlugInNotifySelection(nullptr, false);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u) << "only the instance with bits 28 and 29";
  EXPECT_THAT(passes[0], HasSubstr("mode 3 pass 0 descriptions 0 notices 1 channels 0 (0 0 20009)"));
}

TEST_F(PlugInNoticeTest, AnInstanceWithoutBit29GetsNoRecord) {
  Watcher("infoflags 0x1000000F\n");
  OpenProject();
  Add(kKindGroup);
  PlugInNotifySelection(nullptr, false);
  Idle();
  EXPECT_TRUE(TakePasses().empty());
  EXPECT_TRUE(feedback_.alerts.empty());
}

// A watcher that throws, answers an error or moves the scene to another
// time inside its notice neither stops the others' notice nor says a word.
TEST_F(PlugInNoticeTest, AWatcherThatFailsInsideItsNoticeLeavesTheOthersTheirsAndNoAlert) {
  const struct {
    const char* script;
    std::size_t records;  // both watchers' records
  } cases[] = {
      {"throw PINF\n", 2},
      {"answer PINF 9\n", 2},
      // The scene moved to frame 5 changes the elements' flags: one pass more.
      {"call PINF SYNC 1 5\n", 4},
  };
  for (const auto& c : cases) {
    Watcher(std::string(kWatchScene) + c.script, "failing.plm");
    Watcher(kWatchScene, "quiet.plm");
    OpenProject();
    Element* made = Add(kKindGroup);
    Idle();
    const auto passes = TakePasses();
    ASSERT_EQ(passes.size(), c.records) << c.script << ::testing::PrintToString(passes);
    EXPECT_EQ(passes[0], passes[1]) << c.script;
    EXPECT_THAT(passes[1], HasSubstr("notices 1 channels 0 (" + Id(made) + " 0 20001)")) << c.script;
    EXPECT_FALSE(PlugInNotices_State().open) << c.script;
    EXPECT_TRUE(feedback_.alerts.empty()) << c.script;
    PlugInFreeAll();
    PlugInUnloadAll();
    fs::remove(dir_ / "failing.plm");
    fs::remove(dir_ / "quiet.plm");
  }
}

// A plug-in that asks for another pass in every pass would keep the loop
// going for ever: the run ends after the limit and the program goes on.
TEST_F(PlugInNoticeTest, AWatcherThatAsksForAPassEveryTimeStopsAtTheLimit) {
  Watcher(std::string(kWatchScene) + "call PINF PIRQ\n");
  OpenProject();
  Add(kKindGroup);
  Idle();
  const auto passes = TakePasses();
  EXPECT_EQ(passes.size(), std::size_t(kPlugInMaxPasses));
  EXPECT_THAT(passes.back(), HasSubstr("pass " + std::to_string(kPlugInMaxPasses - 1)));
  EXPECT_FALSE(PlugInNotices_State().open);
  EXPECT_EQ(PlugInNotices_State().queued, 1u) << "what is left waits for the next change";
}

TEST_F(PlugInNoticeTest, SolvedNoticesOfATimePassLoseTheirDuplicates) {
  Watcher(kWatchScene);
  OpenProject();
  PlugInBeginTimePass();
  Atlas::ObjectNode* node = owner_;
  PlugInCollectSolved({{node, nullptr, 20006}, {node, nullptr, 20006}});
  PlugInDeliverTimePass();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_THAT(passes[0], HasSubstr("notices 1 channels 0 (" + Id(owner_) + " 0 20006)"));
}

}  // namespace

namespace {

class RedrawSetsDouble : public ViewRedrawJobServices {
 public:
  ViewRedrawJob* ViewRedrawJob_Start(std::int32_t, const std::vector<DependencyRecord>&) override { return nullptr; }
  void ViewRedrawJob_AddElement(std::int32_t kind, Element* e) override { added.emplace_back(kind, e); }
  std::vector<std::pair<std::int32_t, Element*>> added;
};

// Inside a drag's solve the described elements join the redraw of the
// camera window and of the dragged window; a time pass adds nothing.
TEST_F(PlugInNoticeTest, ADragSolvePassRedrawsTheDescribedElementsInTheCameraAndDraggedWindows) {
  RedrawSetsDouble jobs;
  ViewRedrawJobs::Install(&jobs);
  Watcher(kWatchScene);
  OpenProject();
  Element* made = Add(kKindGroup);
  PlugInBeginDragPass(2);
  PlugInDeliverDuringSolve();
  PlugInEndPass();
  EXPECT_EQ(jobs.added, (std::vector<std::pair<std::int32_t, Element*>>{{4, made}, {2, made}}));
  EXPECT_EQ(TakePasses().size(), 1u);
  jobs.added.clear();
  Add(kKindGroup);
  Idle();
  EXPECT_TRUE(jobs.added.empty());
  ViewRedrawJobs::Install(nullptr);
}

}  // namespace

namespace {

// A plug-in that writes over the record it was given hands the next one
// nothing of its making.
TEST_F(PlugInNoticeTest, APlugInThatWritesOverItsRecordLeavesTheNextOnesIntact) {
  // Both write over theirs, so whichever is called second would see it.
  Watcher(std::string(kWatchScene) + "scribble PINF\n", "one.plm");
  Watcher(std::string(kWatchScene) + "scribble PINF\n", "two.plm");
  OpenProject();
  Element* made = Add(kKindGroup);
  Idle();
  const auto passes = TakePasses();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0], passes[1]) << "both saw the same record";
  EXPECT_THAT(passes[1], HasSubstr("notices 1 channels 0 (" + Id(made) + " 0 20001)"));
}

}  // namespace
