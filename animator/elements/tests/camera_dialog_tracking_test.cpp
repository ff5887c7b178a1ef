// The camera dialog's Tracker button opens the tracker display on the
// camera's footage, editing the camera's own targets; a second press
// fronts the same window.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/dialogs/tests/with_image_preview.h"
#include "animator/elements/camera_track_pick.h"
#include "animator/elements/camera_track_services.h"
#include "animator/elements/camera_tracker_data.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_deleted_notice.h"
#include "animator/scene/element_removal.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "animator/palettes/tw_display_tracker.h"
#include "framework/draw/image_buffer.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"
#include "framework/controls/user_control.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

namespace fs = std::filesystem;
using camera_test::CameraDialogTest;

// Adds real image files to the dialog fixture. Each test writes numbered frames into its own
// temporary folder and gives the camera a match move record that points at them, so the dialog and
// the tracker display read footage from disk.
class CameraTrackerTest : public CameraDialogTest {
 protected:
  void SetUp() override {
    CameraDialogTest::SetUp();
    VideoImage::Vid_RegisterEngines();
    // The process id and the test's name keep tests that run at the same time in separate folders.
    folder = fs::temp_directory_path() / ("camera-tracker-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  // Display windows go first, since a tracker window works on a camera's targets, and the base
  // fixture, which ends the scene, goes last. The caches are disposed of before the files they
  // were read from are deleted. The error code overload keeps a failed removal from throwing.
  void TearDown() override {
    DisplayWindowsFree();
    VideoImage::Vid_CacheDisposeAll();
    VideoImage::Vid_DisposeInventories();
    std::error_code e;
    fs::remove_all(folder, e);
    CameraDialogTest::TearDown();
  }
  // Three 40 x 30 frames and a record with one target over them.
  void GiveFootage(CameraElement* c) {
    // Frame n is filled with red 40 * n, so the files hold 40, 80 and 120 and a test can tell from
    // one pixel which frame it sees.
    for (int n = 1; n <= 3; ++n) {
      ImageBuffer image(FWRect(0, 0, 40, 30), 32);
      image.Allocate();
      image.Fill(FWColor::RGB(std::uint8_t(40 * n), 0, 0));
      char name[32];
      std::snprintf(name, sizeof name, "plate%04d.png", n);
      Atlas::FS_Locator file((folder / name).c_str());
      // A failed assertion leaves this helper but not the calling test, which then goes on with a
      // camera whose record was not replaced.
      ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
    }
    // Replaces any earlier record, so references into the old record's targets end here.
    c->matchMove = std::make_unique<MatchMoveRecord>();
    MatchMoveRecord& r = *c->matchMove;
    r.file = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder / "plate0001.png").c_str()), true);
    r.tl = 3;
    // The range is a first index and a count, not a last index: 0 and 3 cover the indexes 0 to 2.
    r.frames[0] = 0;
    r.frames[1] = 3;
    r.colour = {255, 255, 0, 0};
    TrackingTarget t;
    t.name = FWStr<255>("Target #0");
    t.points.resize(3);
    // Values 0 and 1 are the place in image pixels, here the middle of the 40 x 30 frame, and
    // value 3 is the score.
    for (TrackingPoint& p : t.points) p.values[0] = 20, p.values[1] = 15, p.values[3] = 1;
    r.targets.push_back(t);
  }
  // The footage with three copies of its target, listed on the page.
  ListBox* ThreePointsListed(CameraElement* c) {
    GiveFootage(c);
    // Passing a vector's own element to push_back is allowed even when the vector has to grow. The
    // copies are independent, so a change to one target does not show in the others.
    c->matchMove->targets.push_back(c->matchMove->targets[0]);
    c->matchMove->targets.push_back(c->matchMove->targets[0]);
    CameraDialog()->Notice_Refresh();
    // Null when view 1125 is not a list box, so callers assert the result before using it.
    return dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  }
  // Frames of a bright spot at (x, 15) moving 2 pixels right a frame over
  // a speckle, in place of the footage's.
  void WriteMovingSpot(int frames, int x) {
    // Writes under the same names as GiveFootage and must run after it, or the plain red frames
    // would replace the spot.
    for (int n = 1; n <= frames; ++n) {
      ImageBuffer image(FWRect(0, 0, 40, 30), 32);
      image.Allocate();
      for (int y = 0; y < 30; ++y)
        for (int col = 0; col < 40; ++col) {
          // The centre column is x + 2 * (n - 1): from x = 12 it is 12, 14 and 16 in frames 1 to
          // 3.
          const int dx = col - (x + 2 * (n - 1)), dy = y - 15;
          // Grey from 20 to 36 that depends on the pixel's place alone. The background therefore
          // stands still from frame to frame while the spot moves over it.
          std::uint32_t g = 20 + std::uint32_t((col * 7 + y * 13) % 17);
          // The spot has radius 2 and fades outwards: 230 at the centre, 210 one pixel away, 190
          // on the diagonal and 150 at two pixels. It stays well above the speckle, and the
          // subtraction cannot wrap below zero.
          if (dx * dx + dy * dy <= 4) g = 230 - std::uint32_t(20 * (dx * dx + dy * dy));
          image.Row32(y)[col] = 0xFF000000u | g << 16 | g << 8 | g;
        }
      char name[32];
      std::snprintf(name, sizeof name, "plate%04d.png", n);
      Atlas::FS_Locator file((folder / name).c_str());
      ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
    }
  }
  bool TrackerButtonLive() { return !CameraDialog()->ViewMngr().FindViewById(128)->IsDisabled(); }
  fs::path folder;
};

TEST_F(CameraTrackerTest, TheTrackerButtonOpensTheDisplayOnTheCamerasFootageAndItsTargets) {
  CameraElement* c = Shown();
  EXPECT_FALSE(TrackerButtonLive()) << "no footage";
  // Click reaches the dialog even though the button is disabled, so this checks that the handler
  // itself opens nothing without footage.
  Click(128);
  EXPECT_EQ(FindTrackerWindow(c), nullptr);

  GiveFootage(c);
  CameraDialog()->Notice_Refresh();
  ASSERT_TRUE(TrackerButtonLive());
  Click(128);
  TWDisplayTracker* tracker = FindTrackerWindow(c);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsVisible());
  EXPECT_EQ(tracker->TrackableFrames(), 3);
  ASSERT_EQ(tracker->Data().TrackCount(), 1);

  // A sample dragged in the display on frame 2 moves the camera's target.
  tracker->GoToFrame(2);
  const FWPoint press = tracker->ImageToWindow(20, 15);
  ASSERT_EQ(tracker->BeginMove(press), 0);
  // FWPoint takes the vertical part first: 4 down and 3 to the right. At one window pixel for each
  // image pixel, (20, 15) becomes (23, 19).
  tracker->MoveSampleTo(FWPoint(std::int16_t(press.v + 4), std::int16_t(press.h + 3)));
  tracker->EndMove();
  const TrackingPoint& moved = c->matchMove->targets[0].points[1];
  EXPECT_NEAR(moved.values[0], 23, 0.01);
  EXPECT_NEAR(moved.values[1], 19, 0.01);
  EXPECT_EQ(moved.word & 2u, 2u) << "set by hand";
  EXPECT_EQ(c->matchMove->targets[0].points[0].values[0], 20) << "frame 1 keeps its place";

  // Counted before the window is hidden, so a second window made by the next press would show as a
  // higher count.
  const std::int32_t windows = DisplayWindowCount();
  tracker->Hide();
  Click(128);
  EXPECT_EQ(DisplayWindowCount(), windows) << "the same window again";
  EXPECT_TRUE(tracker->IsVisible());
}

// A double click on the footage's picture (item 116) opens the display as
// the Tracker button does; a single click, or one without footage, does not.
TEST_F(CameraTrackerTest, ADoubleClickOnThePreviewOpensTheTrackerDisplay) {
  CameraElement* c = Shown();
  auto* preview = FWFindControl<FWUserControl>(CameraDialog(), kCameraPreviewItem);
  ASSERT_NE(preview, nullptr);
  auto press = [&] {
    FWEvent down(kMouseDownEvent, CameraDialog(), 0);
    preview->DoMouseDown(&down);
  };
  // Moves the headless clock one tick past the double click time, at 17 ms a tick, so the next
  // press cannot pair with the one before.
  auto wait = [&] { ws_->AdvanceMs((FWDoubleClickTicks() + 1) * 17); };
  EXPECT_TRUE(preview->IsDisabled()) << "no footage";
  press(), press();
  EXPECT_EQ(FindTrackerWindow(c), nullptr);

  GiveFootage(c);
  CameraDialog()->Notice_Refresh();
  ASSERT_FALSE(preview->IsDisabled());
  // Separates the presses made while the item was disabled from the next one, which must count as
  // a first click.
  wait();
  press();
  EXPECT_EQ(FindTrackerWindow(c), nullptr) << "one click";
  wait();
  press();
  EXPECT_EQ(FindTrackerWindow(c), nullptr) << "two clicks apart";
  // The clock has not moved since the press above, so these two make the double click.
  press();
  TWDisplayTracker* tracker = FindTrackerWindow(c);
  ASSERT_NE(tracker, nullptr) << "a double click";
  EXPECT_TRUE(tracker->IsVisible());
  EXPECT_EQ(tracker->TrackableFrames(), 3);
}

TEST_F(CameraTrackerTest, TrackInTheDisplayFollowsTheFootageIntoTheCamerasTarget) {
  CameraElement* c = Shown();
  GiveFootage(c);
  WriteMovingSpot(3, 12);
  // A reference into the targets vector: adding or removing targets while it is in use would leave
  // it dangling.
  TrackingTarget& t = c->matchMove->targets[0];
  t.values[0] = 7;  // template
  t.values[1] = 4;  // search radius
  // Tracking starts from this sample, which is put on the spot's centre in the first frame.
  t.points[0].values[0] = 12, t.points[0].values[1] = 15, t.points[0].word = 2;
  CameraDialog()->Notice_Refresh();
  Click(128);
  TWDisplayTracker* tracker = FindTrackerWindow(c);
  ASSERT_NE(tracker, nullptr);
  tracker->DoControl(tracker->FindControl(10008));
  // The later samples began at x = 20 from GiveFootage, so values near 12 + 2 = 14 and 12 + 4 = 16
  // can come from following the spot but not from samples left alone.
  EXPECT_NEAR(t.points[1].values[0], 14, 0.5);
  EXPECT_NEAR(t.points[2].values[0], 16, 0.5);
  EXPECT_NEAR(t.points[2].values[1], 15, 0.5);
  EXPECT_EQ(t.points[2].word & 1u, 0u);
  EXPECT_GT(t.points[2].values[3], 0.5f) << "the score";
}

// Footage taken away while the tracker reads it: the run stops at the
// first frame it cannot read, says so, and tracks nothing on a picture
// that is not that frame.
TEST_F(CameraTrackerTest, FootageRemovedDuringARunStopsItWhereTheFramesEnd) {
  CameraElement* c = Shown();
  GiveFootage(c);
  constexpr int kFrames = 6;
  WriteMovingSpot(kFrames, 10);
  MatchMoveRecord& r = *c->matchMove;
  // The frame count and the range are raised together, because GiveFootage set both for three
  // frames.
  r.tl = kFrames;
  r.frames[1] = kFrames;
  TrackingTarget& t = r.targets[0];
  t.values[0] = 7, t.values[1] = 4;
  t.points.assign(kFrames, TrackingPoint{});
  // Places every sample at (1, 1), far from the spot's path, so a sample that the run did not
  // reach can be recognised afterwards.
  for (TrackingPoint& p : t.points) p.values[0] = 1, p.values[1] = 1, p.values[3] = 1;
  t.points[0].values[0] = 10, t.points[0].values[1] = 15, t.points[0].word = kTrackSampleKey;

  // Frames 4 to 6 go once frame 3 (index 2) is read.
  class Remover final : public MatchMovie::Feedback {
   public:
    explicit Remover(fs::path folder) : folder_(std::move(folder)) {}
    void FrameStarted(std::int32_t frame, const ImageBuffer&) override {
      // Frames are indexed from 0 here while the files count from 1: index 2 is plate0003, and the
      // files removed are those of the indexes 3 to 5.
      if (frame != 2) return;
      for (int n = 4; n <= kFrames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "plate%04d.png", n);
        fs::remove(folder_ / name);
      }
    }
    void TrackPlaced(std::int32_t, float, float) override {}
    void FrameDone() override {}

   private:
    fs::path folder_;
  };
  VideoImage::Vid_FileLocator source = r.file;
  VideoImage::Vid_SetLocatorKindFromContent(source);  // as the tracker display gives it
  // Works on the camera's own record and not on a copy, so the results are read from t after the
  // run.
  CameraTrackerData data(c);
  // The run owns the feedback object through the unique_ptr. The result is the index where
  // tracking stopped, 3, and not the number of frames asked for, 6.
  const std::int32_t stopped =
      data.TrackFrames(source, 7, 0, kFrames, false, nullptr, std::make_unique<Remover>(folder));
  EXPECT_EQ(stopped, 3) << "stopped at index 3, the first frame gone";
  // The spot starts at 10 and has moved 2 * 2 pixels by index 2.
  EXPECT_NEAR(t.points[2].values[0], 14, 0.5) << "tracked while the frames were there";
  EXPECT_EQ(t.points[2].word & kTrackSampleOff, 0u);
  for (int k = 3; k < kFrames; ++k) {
    EXPECT_EQ(t.points[std::size_t(k)].values[0], 1) << "index " << k << " left as it was";
    EXPECT_EQ(t.points[std::size_t(k)].word, 0u) << "index " << k;
  }
}

// The names of the camera's track points, in order.
std::vector<std::string> Names(const CameraElement* c) {
  // A camera without a record gives an empty vector, just as one without points does.
  std::vector<std::string> names;
  if (c->matchMove)
    for (const TrackingTarget& t : c->matchMove->targets) names.push_back(t.name.CString());
  return names;
}

TEST_F(CameraTrackerTest, AddedPointsAreNumberedByTheCountAndDeletingKeepsTheOthersOrder) {
  CameraElement* c = Shown();
  ListBox* list = dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  ASSERT_NE(list, nullptr) << "the list stands in view 125";
  EXPECT_TRUE(CameraDialog()->ViewMngr().FindViewById(127)->IsDisabled()) << "nothing to delete";
  // The camera has no match move record yet, so the first press has to make one as well as the
  // point.
  Click(126);
  Click(126);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Target #0", "Target #1"}));
  EXPECT_EQ(c->matchMove->targets[0].points.size(), 1u);
  // With no footage to measure, the new point goes to the middle of an assumed 100 x 100 image.
  EXPECT_EQ(c->matchMove->targets[0].points[0].values[0], 50) << "made on a 100 x 100 image";
  ASSERT_EQ(list->GetRowCount(), 2);
  EXPECT_FALSE(CameraDialog()->ViewMngr().FindViewById(127)->IsDisabled());
  list->SelectItem(0);
  Click(127);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Target #1"}));
  // One point is left, so the new one gets the number 1 again. Names can repeat and cannot serve
  // as keys.
  Click(126);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Target #1", "Target #1"})) << "the present count names it";

  Click(126);
  Click(126);  // four: #1, #1, #2, #3
  // SelectItem adds to the selection, so what was selected before has to be cleared first.
  list->ClearSelection();
  list->SelectItem(1);
  list->SelectItem(2);
  ASSERT_TRUE(list->GetItem(1)->IsSelected() && list->GetItem(2)->IsSelected()) << "several rows at once";
  // Taking out row 1 and then row 2 by their old indexes would leave #1 and #2, because the rows
  // move up after the first removal. The expected #1 and #3 catch that.
  Click(127);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Target #1", "Target #3"}));
}

TEST_F(CameraTrackerTest, ResetSetsTheSelectedPointsSamplesOnly) {
  CameraElement* c = Shown();
  ListBox* list = ThreePointsListed(c);
  ASSERT_NE(list, nullptr);
  list->SelectItem(0);
  list->SelectItem(2);
  // No selection notice is sent before this press, so the button has to take the chosen rows from
  // the list itself.
  Click(130);
  for (std::size_t t : {0u, 2u})
    for (const TrackingPoint& p : c->matchMove->targets[t].points) {
      // The frames are 40 x 30, so (100, 100) is a fixed starting place and not the middle of this
      // footage.
      EXPECT_EQ(p.values[0], 100);
      EXPECT_EQ(p.values[1], 100);
      EXPECT_EQ(p.values[2], 0);
      EXPECT_EQ(p.values[3], 1);
    }
  EXPECT_EQ(c->matchMove->targets[1].points[0].values[0], 20) << "not selected";
}

TEST_F(CameraTrackerTest, TheRangeFieldsKeepTheLastFrameWhenTheFirstMoves) {
  CameraElement* c = Shown();
  GiveFootage(c);
  // The range comes from the record, so the test can set 100 frames although the folder holds
  // three files.
  c->matchMove->tl = 100;
  c->matchMove->frames[0] = 0;
  c->matchMove->frames[1] = 100;
  CameraDialog()->Notice_Refresh();
  EXPECT_EQ(FieldValue(122), 0);
  EXPECT_EQ(FieldValue(123), 99) << "the last frame of the whole footage";
  Type(123, "99");
  EXPECT_EQ(c->matchMove->frames[1], 100) << "typing it back changes nothing";
  // The fields show first and last index while the record stores first and count. Moving the first
  // to 10 keeps the last at 99, so the count becomes 99 - 10 + 1 = 90.
  Type(122, "10");
  EXPECT_EQ(c->matchMove->frames[0], 10);
  EXPECT_EQ(c->matchMove->frames[1], 90);
  // Here the first index stays at 10, and the count becomes 49 - 10 + 1 = 40.
  Type(123, "49");
  EXPECT_EQ(c->matchMove->frames[1], 40);
}

TEST_F(CameraTrackerTest, ThePageShowsTheFootageAndEditsTheSettingsAndTheSelectedPoint) {
  CameraElement* c = Shown();
  GiveFootage(c);
  c->matchMove->targets.push_back(c->matchMove->targets[0]);
  c->matchMove->pixelAspect = 1.0660001f;
  c->matchMove->booleans[0] = true;
  CameraDialog()->Notice_Refresh();
  auto text = [&](std::int32_t id) {
    return std::string(FWFindControl<StaticText>(CameraDialog(), id)->GetLabelText().CString());
  };
  EXPECT_EQ(text(118), "40 x 30");
  EXPECT_EQ(text(120), "3 frames");
  EXPECT_EQ(FWGetPopupValue(CameraDialog(), 115), 3) << "the PAL preset";
  Choose(115, 2);
  EXPECT_FLOAT_EQ(c->matchMove->pixelAspect, 0.9f);

  // Click delivers the notice but does not toggle the box, so the new state is set beforehand.
  FWSetCheckBoxValue(CameraDialog(), 105, false, nullptr);
  Click(105);
  EXPECT_FALSE(c->matchMove->booleans[0]);
  Type(110, "7");
  EXPECT_EQ(c->matchMove->size, 7);
  Type(146, "2");
  EXPECT_EQ(c->matchMove->filterValues[1], 2);
  Choose(145, 1);
  EXPECT_EQ(c->matchMove->filterValues[0], 1);

  // The template and search fields edit the one selected point.
  ListBox* list = dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(CameraDialog()->ViewMngr().FindViewById(140)->IsVisible()) << "nothing selected";
  list->SelectItem(1);
  // Selecting a row in code does not tell the dialog. This click on the list delivers the notice
  // that makes the page show the point's fields.
  Click(1125);
  EXPECT_TRUE(CameraDialog()->ViewMngr().FindViewById(140)->IsVisible());
  Type(140, "11");
  Type(141, "9");
  EXPECT_EQ(c->matchMove->targets[1].values[0], 11);
  EXPECT_EQ(c->matchMove->targets[1].values[1], 9);
  EXPECT_EQ(c->matchMove->targets[0].values[0], 0) << "the other point keeps its own";
}

// Entry 0 of the pixel aspect popup asks for the footage's own aspect
// between 0.1 and 10: a number outside asks again through the range alert,
// whose Cancel keeps the aspect; text that is no number keeps it too.
TEST_F(CameraTrackerTest, TheCustomPixelAspectTakesOnlyValuesFromATenthToTen) {
  CameraElement* c = Shown();
  GiveFootage(c);
  // Both limits belong to the range: 0.1 and 10 are taken without an alert, while 0.0999 and 10.01
  // raise it. The words nan and inf, which C's number parsing accepts, must count as text that is
  // no number.
  struct Case {
    const char* typed;
    const char* alert;  // what the range alert is answered with; null: no alert
    float aspect;
  } cases[] = {
      {"0.1", nullptr, 0.1f},
      {"10", nullptr, 10.0f},
      {"0.0999", "", 1.066f},  // the alert's Cancel
      {"10.01", "", 1.066f},
      {"-2", "", 1.066f},
      {"0.05", "2.5", 2.5f},   // the alert asks again and takes a value inside
      {"nan", nullptr, 1.066f},
      {"inf", nullptr, 1.066f},
      {"wide", nullptr, 1.066f},
      {"1.5", nullptr, 1.5f},
  };
  auto key = [&](std::uint16_t k) {
    ws_->InjectKeyDown(k);
    ws_->InjectKeyUp(k);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // Each case starts again from the preset's aspect, so a value accepted in one case cannot pass
    // for a kept value in the next.
    c->matchMove->pixelAspect = 1.066f;
    CameraDialog()->Notice_Refresh();
    ws_->SetFocus(0);  // the keys go to the question in front
    // The answers are queued before Choose, because the question is asked and answered inside that
    // call.
    ws_->InjectText(k.typed);
    key(FWKey::kReturn);
    if (k.alert && *k.alert) {
      ws_->InjectText(k.alert);
      key(FWKey::kReturn);
    } else if (k.alert) {
      key(FWKey::kEscape);
    }
    // Both counters run on through the whole test, so their values are taken here and compared
    // after the choice.
    const int beeps = ws_->BeepCount(), starved = ws_->StarvedWaits();
    Choose(115, 0);
    EXPECT_FLOAT_EQ(c->matchMove->pixelAspect, k.aspect);
    // Entry 3 is the preset for 1.066; the other aspects in the table match no preset and show as
    // entry 0. The exact float comparison works because both sides come from the same literal.
    EXPECT_EQ(FWGetPopupValue(CameraDialog(), 115), k.aspect == 1.066f ? 3 : 0) << "the popup shows what is kept";
    EXPECT_EQ(ws_->BeepCount(), beeps);
    EXPECT_EQ(ws_->StarvedWaits(), starved) << "no question waited for keys not given";
    FWNativeMessage left;
    // A key left over would mean that a question closed early, and it would then answer the next
    // case's question.
    EXPECT_FALSE(ws_->PeekMessage(left, false, [](const FWNativeMessage& m) {
      return m.kind == FWNativeKind::kKeyDown || m.kind == FWNativeKind::kText;
    })) << "every key was read by a question";
  }

  // Cancel changes nothing, and the popup shows the preset again.
  c->matchMove->pixelAspect = 1.066f;
  CameraDialog()->Notice_Refresh();
  // Empties the message queue so that the last check sees only what the cancelled question posted.
  Drain();
  ws_->SetFocus(0);
  ws_->InjectText("4");
  key(FWKey::kEscape);
  Choose(115, 0);
  EXPECT_FLOAT_EQ(c->matchMove->pixelAspect, 1.066f);
  EXPECT_EQ(FWGetPopupValue(CameraDialog(), 115), 3);
  EXPECT_TRUE(Drain().empty()) << "nothing posted";
}

TEST_F(CameraTrackerTest, TheViewsSeeTheTrackPointsWhileTheRecordShowsThem) {
  CameraElement* c = Shown();
  CameraTrackServices* tracks = CameraTracks::Get();
  ASSERT_NE(tracks, nullptr) << "installed with the cameras";
  EXPECT_FALSE(tracks->Camera_TrackPointsShown(c)) << "no track data";
  GiveFootage(c);
  // The points count as shown when the record exists and this flag is set; the marker size then
  // serves as the hit radius, so 6 gives 6.0.
  c->matchMove->booleans[0] = true;
  c->matchMove->size = 6;
  EXPECT_TRUE(tracks->Camera_TrackPointsShown(c));
  EXPECT_EQ(tracks->Camera_TrackHitRadius(c), 6.0f);
  // A project's marker size past what is drawn would grab a point from
  // anywhere in the window.
  c->matchMove->size = 1 << 30;
  EXPECT_EQ(tracks->Camera_TrackHitRadius(c), 1000.0f) << "the drawn square's largest half side";
  c->matchMove->booleans[0] = false;
  EXPECT_FALSE(tracks->Camera_TrackPointsShown(c)) << "points hidden";
}

// The search box the display draws is twice the target's half size and
// one; a project's half size may be any integer.
TEST_F(CameraTrackerTest, TheSearchSizeOfAnyStoredHalfSizeIsOneTheDisplayCanTake) {
  CameraElement* c = Shown();
  GiveFootage(c);
  CameraTrackerData data(c);
  // Half size 4 gives 2 * 4 + 1 = 9, while zero and negative sizes give 0. 1073741823 is the
  // largest half size whose result still fits, exactly 2147483647. Above it the result is held at
  // that limit, where plain arithmetic would overflow.
  struct Case {
    std::int32_t half, size;
  } cases[] = {{4, 9}, {0, 0}, {-3, 0}, {INT32_MIN, 0}, {1073741823, 2147483647}, {INT32_MAX, INT32_MAX}};
  for (const Case& k : cases) {
    c->matchMove->targets[0].values[1] = k.half;
    EXPECT_EQ(data.TrackSearchSize(0), k.size) << k.half;
  }
  // The record has one target, so index 1 is already past the end and has to be answered without
  // reading the vector.
  EXPECT_EQ(data.TrackSearchSize(1), 0) << "no such track";
}

TEST_F(CameraTrackerTest, TheTargetsSmoothAndPredictThroughTheCamerasTrackPoints) {
  CameraElement* c = Shown();
  GiveFootage(c);
  MatchMoveRecord& r = *c->matchMove;
  r.targets[0].points.resize(5);
  // A single peak of 210 among zeros shows the filter's weights. 102 is 210 * 17 / 35 and -18 is
  // 210 * -3 / 35, the middle and outer weights of a five-point quadratic smoothing.
  for (int i = 0; i < 5; ++i) r.targets[0].points[std::size_t(i)].values[1] = i == 2 ? 210.0f : 0.0f;
  CameraTrackerData data(c);
  data.UseOptions(TrackerOptions{});  // kind 0, vertical only
  data.SmoothTrack(0);
  EXPECT_NEAR(r.targets[0].points[2].values[1], 102, 1e-3);
  EXPECT_NEAR(r.targets[0].points[0].values[1], -18, 1e-3);
  EXPECT_EQ(r.targets[0].points[2].values[0], 20) << "horizontal off";

  r.targets[0].points[0].values[0] = 10;
  r.targets[0].points[1].values[0] = 12;
  // Continues the step between the two samples before it: 12 + (12 - 10) = 14, in place of the 20
  // stored there.
  data.PredictTrack(0, 2);
  EXPECT_NEAR(r.targets[0].points[2].values[0], 14, 1e-5);
  float out[4];
  data.TrackSample(0, 9, out);
  EXPECT_EQ(out[3], 1) << "past the samples: the default";
  // Writing past the last sample must be ignored and must not lengthen the vector, which stays at
  // five.
  data.SetTrackSample(0, 9, out);
  EXPECT_EQ(r.targets[0].points.size(), 5u);
}

TEST_F(CameraTrackerTest, TheListShowsSeveralRowsAndTheSelectedPointItsFixedPointOrItsLinkedElement) {
  CameraElement* c = Shown();
  Element* other = NewCamera();
  GiveFootage(c);
  TrackingTarget& fixed = c->matchMove->targets[0];
  // In a target, colour holds the fixed point's coordinates: elements 0, 1 and 2 are x, y and z,
  // shown in fields 133, 134 and 135.
  fixed.colour[0] = 1, fixed.colour[1] = 2, fixed.colour[2] = 3, fixed.colour[3] = 1;
  TrackingTarget linked = fixed;
  linked.kind = TrackingTarget::kAttached;
  linked.attached = other;
  // This may move the targets in memory and leave fixed dangling, so the checks below go through
  // the record again.
  c->matchMove->targets.push_back(linked);
  CameraDialog()->Notice_Refresh();
  ListBox* list = dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->ContentRect().Height(), 5 * list->RowPitch()) << "room for five rows at least";

  auto shown = [&](std::int32_t id) { return Dialog_IsControlShown(CameraDialog(), id); };
  EXPECT_FALSE(shown(133) || shown(137)) << "nothing selected";
  list->SelectItem(0);
  Click(1125);
  EXPECT_TRUE(shown(133) && shown(135));
  EXPECT_FALSE(CameraDialog()->ViewMngr().FindViewById(134)->IsDisabled()) << "live for a camera";
  EXPECT_FALSE(shown(137) || shown(138));
  EXPECT_EQ(FieldValue(133), 1);
  EXPECT_EQ(FieldValue(135), 3);
  Type(134, "2.5");
  EXPECT_EQ(c->matchMove->targets[0].colour[1], 2.5) << "y of the fixed point";
  EXPECT_EQ(c->matchMove->targets[0].colour[0], 1);
  EXPECT_EQ(c->matchMove->targets[0].colour[2], 3);

  list->ClearSelection();
  list->SelectItem(1);
  Click(1125);
  EXPECT_FALSE(shown(133));
  EXPECT_TRUE(shown(137) && shown(138));
  // Makes sure the selection seen after the click was made by the click.
  ASSERT_FALSE(Element_IsSelected(other));
  Click(137);
  EXPECT_TRUE(Element_IsSelected(other)) << "Select picks the linked element in the scene";
  // The field is hidden for a linked point, but Type still delivers its notice, and the dialog
  // must not turn the link back into a fixed point.
  Type(134, "9");
  EXPECT_EQ(c->matchMove->targets[1].kind, TrackingTarget::kAttached) << "no fixed point to edit";
}

// The list's rows and the points the camera window lights are one
// selection: a row chosen marks its point, a point pressed in the window
// selects its row, and edits of the point or a refill keep it.
TEST_F(CameraTrackerTest, TheListsRowsAndTheCameraWindowsPointsShareOneSelection) {
  CameraElement* c = Shown();
  ListBox* list = ThreePointsListed(c);
  ASSERT_NE(list, nullptr);
  auto marked = [&] {
    std::vector<bool> out;
    for (const TrackingTarget& t : c->matchMove->targets) out.push_back(t.selected);
    return out;
  };
  auto rows = [&] {
    std::vector<bool> out;
    for (std::int32_t i = 0; i < list->GetRowCount(); ++i) out.push_back(list->GetItem(i)->IsSelected());
    return out;
  };
  list->SelectItem(1);
  // Clears the queue just before the notice, so the redraw message found below belongs to the
  // change of selection.
  Drain();
  Click(1125);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
  bool redrawn = false;
  // The redraw is asked for by a message of code 3 that carries this camera's record. Other
  // messages may stand beside it, so the results are joined with or.
  for (const ChangeMessage& m : Drain()) redrawn |= m.code == 3 && m.object == c->matchMove.get();
  EXPECT_TRUE(redrawn) << "the camera views draw the point lit";

  // The camera window's press on point 2.
  MatchMove_SelectOnly(*c->matchMove, 2);
  CameraDialogTrackSelectionChanged(CameraDialogElement());
  EXPECT_EQ(rows(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(Dialog_IsControlShown(CameraDialog(), 140)) << "its settings shown";
  Type(133, "4");
  EXPECT_EQ(c->matchMove->targets[2].colour[0], 4);
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, true})) << "the edited point stays selected";
  CameraDialog()->Notice_Refresh();
  EXPECT_EQ(rows(), (std::vector<bool>{false, false, true})) << "a refill keeps the row";
  list->ClearSelection();
  // The cleared rows reach the record through this notice, not through ClearSelection.
  Click(1125);
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));
}

// Forget: the camera window loads its picture again (code 10), so the
// forgotten footage leaves it, as chosen footage comes into it.
TEST_F(CameraTrackerTest, ForgettingTheFootageTellsTheCameraWindow) {
  CameraElement* c = Shown();
  GiveFootage(c);
  // Messages from the setup are dropped, so the code 10 found below was posted by Forget.
  Drain();
  Click(114);
  EXPECT_TRUE(c->matchMove->file.Locator().IsEmpty());
  bool posted = false;
  for (const ChangeMessage& m : Drain()) posted |= m.code == 10;
  EXPECT_TRUE(posted);
}

TEST_F(CameraTrackerTest, ThePickToolLinksThePointTheDialogChoseToThePickedElement) {
  CameraElement* c = Shown();
  Element* other = NewCamera();
  GiveFootage(c);
  CameraDialog()->Notice_Refresh();
  ListBox* list = dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  ASSERT_NE(list, nullptr);
  list->SelectItem(0);
  Click(1125);
  EXPECT_FALSE(TrackPick_Apply(other)) << "no pick asked for";

  Choose(139, 1);
  EXPECT_EQ(App_ToolState().current, kToolCameraPick);
  // A null pick is refused but does not end the pick, which is why the next call can still
  // succeed.
  EXPECT_FALSE(TrackPick_Apply(nullptr)) << "nothing picked";
  ASSERT_TRUE(TrackPick_Apply(other));
  const TrackingTarget& t = c->matchMove->targets[0];
  EXPECT_EQ(t.kind, TrackingTarget::kAttached);
  EXPECT_EQ(t.attached, other);
  EXPECT_EQ(t.points.size(), 3u) << "the samples stay";
  EXPECT_NE(App_ToolState().current, kToolCameraPick) << "the pick tool is left";
  EXPECT_FALSE(TrackPick_Apply(c)) << "one pick only";
  // Applying the pick changes the record, and the dialog brings its page up to date on its next
  // idle call.
  CameraDialog()->DoIdle();
  EXPECT_TRUE(Dialog_IsControlShown(CameraDialog(), 137)) << "the page follows the link at idle time";

  Choose(139, 0);
  EXPECT_EQ(c->matchMove->targets[0].kind, TrackingTarget::kFree);
  EXPECT_EQ(c->matchMove->targets[0].attached, nullptr);

  // A point or camera gone meanwhile leaves nothing to link.
  TrackPick_Begin(c, 1);
  EXPECT_FALSE(TrackPick_Apply(other));
  TrackPick_Begin(c, 0);
  // Announces the deletion without freeing the camera, so its record can still be checked
  // afterwards.
  ElementDeleted_Tell(c);
  EXPECT_FALSE(TrackPick_Apply(other));
  EXPECT_EQ(c->matchMove->targets[0].kind, TrackingTarget::kFree);
  // The tool state belongs to the application and not to this fixture, so it is put back for the
  // tests that follow.
  App_ResetToolState();
}

TEST_F(CameraTrackerTest, APointLinkedToAnElementThatIsFreedReturnsToItsFixedPoint) {
  CameraElement* c = Shown();
  Element* other = NewCamera();
  GiveFootage(c);
  TrackingTarget& t = c->matchMove->targets[0];
  t.kind = TrackingTarget::kAttached;
  t.attached = other;
  t.colour[0] = 4;
  // t refers into the vector that grows here and may dangle afterwards, so later lines use the
  // index instead.
  c->matchMove->targets.push_back(t);
  c->matchMove->targets[1].attached = c;
  CameraDialog()->Notice_Refresh();
  ListBox* list = dynamic_cast<ListBox*>(CameraDialog()->ViewMngr().FindViewById(1125));
  ASSERT_NE(list, nullptr);
  list->SelectItem(0);
  // The row has to be chosen so that the page is showing the link at the moment its element goes
  // away.
  Click(1125);
  ASSERT_TRUE(Element_RemoveFromScene(other, false));
  Drain();
  EXPECT_EQ(c->matchMove->targets[0].kind, TrackingTarget::kFree);
  EXPECT_EQ(c->matchMove->targets[0].attached, nullptr);
  EXPECT_EQ(c->matchMove->targets[0].colour[0], 4) << "its fixed point kept";
  EXPECT_EQ(c->matchMove->targets[1].attached, c) << "a point linked elsewhere stays";
  // The page draws the selected point's link without reading the freed element.
  ImageBuffer shown(FWRect(0, 0, 960, 600), 32);
  shown.Allocate();
  CameraDialog()->DoIdle();
  CameraDialog()->ViewMngr().FindViewById(138)->Draw(shown.GetDrawContext());
}

TEST_F(CameraTrackerTest, TheMarkerColourButtonTakesTheTrackPointsColour) {
  CameraElement* c = Shown();
  GiveFootage(c);
  CameraDialog()->Notice_Refresh();
  std::uint8_t argb[4] = {};
  ASSERT_TRUE(Dialog_GetColorButtonValue(CameraDialog(), 109, argb));
  EXPECT_EQ(std::vector<int>(argb, argb + 4), (std::vector<int>{255, 255, 0, 0})) << "shown from the record";
  const std::uint8_t blue[4] = {255, 0, 0, 255};
  // Sets the button's value without a notice; the click then makes the dialog copy it to the
  // record. The bytes run alpha, red, green, blue.
  Dialog_SetColorButtonValue(CameraDialog(), 109, blue);
  Click(109);
  EXPECT_EQ(c->matchMove->colour, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(CameraTrackerTest, ADoubleClickOnThePreviewOpensTheTracker) {
  CameraElement* c = Shown();
  GiveFootage(c);
  CameraDialog()->Notice_Refresh();
  Click(116);
  EXPECT_EQ(FindTrackerWindow(c), nullptr) << "a single click";
  // The clock stands still between the two clicks, so they fall within the double click time.
  Click(116);
  ASSERT_NE(FindTrackerWindow(c), nullptr);
  EXPECT_TRUE(FindTrackerWindow(c)->IsVisible());
}

// The program's image preview on the tracking page: the footage's first
// image, read at idle time, drawn into item 116; gone with the footage.
using CameraFootagePreviewTest = WithImagePreview<CameraTrackerTest>;

TEST_F(CameraFootagePreviewTest, TheTrackingPageShowsTheFootagesFirstImage) {
  CameraElement* c = Shown();
  DFWDialogCamera* d = CameraDialog();
  ASSERT_NE(d->ImagePreview(), nullptr);
  // The preview is loaded in idle calls, so one is needed after each change before the picture is
  // checked.
  d->DoIdle();
  EXPECT_EQ(d->ImagePreview()->GetImage(), nullptr) << "no footage";

  GiveFootage(c);
  d->DoIdle();
  const ImageBuffer* picture = d->ImagePreview()->GetImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetRect(), FWRect(0, 0, 40, 30));
  // The mask drops alpha, and 0x28 is 40, the red of frame 1; frames 2 and 3 would give 0x50 and
  // 0x78.
  EXPECT_EQ(picture->Row32(15)[20] & 0xFFFFFFu, 0x280000u) << "the first frame's red";

  const FWRect client = d->GetClientRect();
  ImageBuffer shown(FWRect(0, 0, client.Width(), client.Height()), 32);
  shown.Allocate();
  // A white ground means that an item which draws nothing cannot pass the colour check.
  shown.Fill(kFWWhite);
  d->ViewMngr().FindViewById(kCameraPreviewItem)->Draw(shown.GetDrawContext());
  FWRect item;
  Dialog_GetControlBounds(d, kCameraPreviewItem, item);
  // The middle of the item is tested because a 40 x 30 picture fitted into another shape can leave
  // margins at the edges.
  const int midX = (item.left + item.right) / 2, midY = (item.top + item.bottom) / 2;
  EXPECT_EQ(shown.Row32(midY)[midX] & 0xFFFFFFu, 0x280000u) << "drawn fitted into the item";

  c->matchMove.reset();
  d->DoIdle();
  EXPECT_EQ(d->ImagePreview()->GetImage(), nullptr) << "the footage's picture goes with it";
}

}  // namespace
