// The tracker display on a real PNG sequence and an in-memory camera's
// tracks: its size, buttons and title, frame keys, moving a sample by hand,
// prediction, the splitter, and finding the camera's window.
#include "animator/palettes/tw_display_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "animator/palettes/tracker_frames.h"
#include "base/fw_string.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/window_system.h"

namespace {

using VideoImage::Vid_FileLocator;

// One track as a test sets it up and looks at it. Entry f of `samples` and `flags` belongs to data
// frame f, counted from 0, so both vectors must be as long as the owner's `count`. In a sample the
// first two numbers are x and y in image pixels.
struct Track {
  std::string name;
  bool active = true;
  std::int32_t pattern = 0, search = 0;
  std::vector<std::array<float, 4>> samples;
  std::vector<std::uint32_t> flags;
};

// A camera's tracks as the display sees them; `posts` counts the changes.
class Tracks final : public TrackerData {
 public:
  // `first` is where the data starts in the sequence and `count` is how many frames it has. Add
  // sizes new tracks by `count`, so changing it later would leave the tracks already added with
  // the wrong length.
  Tracks(const Element* camera, std::int32_t first, std::int32_t count) : camera_(camera), first(first), count(count) {}
  // Gives the track the same place on each frame with no flag set. The 5 and 0.5 differ from the 0
  // and 1 that a move by hand leaves, which lets a test see that those two numbers were rewritten.
  void Add(const std::string& name, float x, float y) {
    Track t;
    t.name = name;
    t.samples.assign(std::size_t(count), {x, y, 5, 0.5f});
    t.flags.assign(std::size_t(count), 0);
    tracks.push_back(t);
  }
  const Element* Camera() const override { return camera_; }
  std::int32_t FirstFrame() const override { return first; }
  std::int32_t FrameCount() const override { return count; }
  // Opaque red. The drawing tests look for it as 0xFF0000, with the alpha byte masked off.
  std::uint32_t Colour() const override { return 0xFFFF0000u; }
  std::int32_t TrackPatternSize(std::int32_t t) const override { return tracks[std::size_t(t)].pattern; }
  std::int32_t TrackSearchSize(std::int32_t t) const override { return tracks[std::size_t(t)].search; }
  // The setters below do not count here, so `posts` shows when the display itself announces a
  // change and not merely that it wrote one.
  void PostChange() override { ++posts; }
  void UseOptions(const TrackerOptions& o) override { options = o; }
  // Tracks nothing: it notes the request, lets the test play the job's part through
  // `whileTracking`, and returns `stopAt` as the outcome. The call owns the modifier and the
  // feedback, and both are gone once it returns.
  std::int32_t TrackFrames(const Vid_FileLocator&, std::int32_t patternSize, std::int32_t start, std::int32_t frames,
                           bool prepare, std::unique_ptr<MatchMovie::Modifier> modifier,
                           std::unique_ptr<MatchMovie::Feedback> feedback) override {
    runs.push_back({patternSize, start, frames, prepare});
    auto* m = dynamic_cast<MatchMoveModifier*>(modifier.get());
    // The view is kept by value, since the modifier does not outlive the call. Without a modifier
    // of the expected type a default view is stored, so a stale one from an earlier run cannot
    // pass a test.
    runView = m ? m->View() : TrackerChannelView{};
    // An empty std::function throws when called, and most runs here have no callback.
    if (whileTracking && feedback) whileTracking(*feedback);
    return stopAt;
  }
  std::int32_t TrackCount() const override { return std::int32_t(tracks.size()); }
  void TrackName(std::int32_t t, FWString& out) const override { out = tracks[std::size_t(t)].name.c_str(); }
  bool TrackActive(std::int32_t t) const override { return tracks[std::size_t(t)].active; }
  void SetTrackActive(std::int32_t t, bool on) override { tracks[std::size_t(t)].active = on; }
  // A frame outside the data has no flags, so asking past either end gives 0. The other accessors
  // index directly and need f within 0 to count - 1.
  std::uint32_t TrackFlags(std::int32_t t, std::int32_t f) const override {
    return f >= 0 && f < count ? tracks[std::size_t(t)].flags[std::size_t(f)] : 0;
  }
  void SetTrackFlags(std::int32_t t, std::int32_t f, std::uint32_t w) override {
    tracks[std::size_t(t)].flags[std::size_t(f)] = w;
  }
  void SmoothTrack(std::int32_t t) override { smoothed.push_back(t); }
  // Prediction stands in as a plain copy of the previous frame's sample. f must be 1 or more: with
  // 0 the index f - 1 would turn into a huge unsigned number.
  void PredictTrack(std::int32_t t, std::int32_t f) override {
    tracks[std::size_t(t)].samples[std::size_t(f)] = tracks[std::size_t(t)].samples[std::size_t(f - 1)];
  }
  void TrackSample(std::int32_t t, std::int32_t f, float out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = tracks[std::size_t(t)].samples[std::size_t(f)][std::size_t(i)];
  }
  void SetTrackSample(std::int32_t t, std::int32_t f, const float s[4]) override {
    for (int i = 0; i < 4; ++i) tracks[std::size_t(t)].samples[std::size_t(f)][std::size_t(i)] = s[i];
  }

  std::vector<Track> tracks;
  std::int32_t posts = 0;
  std::vector<std::int32_t> smoothed;
  TrackerOptions options;
  // `start` counts data frames from 0, while the display counts from 1, so a run from display
  // frame 4 is noted with start 3.
  struct Run {
    std::int32_t patternSize, start, frames;
    bool prepare;
  };
  std::vector<Run> runs;
  TrackerChannelView runView;
  // What TrackFrames answers. With 0 the display stays on its frame; with 3 it goes to data frame
  // 3, which it calls frame 4.
  std::int32_t stopAt = 0;
  // Called with the display's progress while a run goes.
  std::function<void(MatchMovie::Feedback&)> whileTracking;

 private:
  const Element* camera_;

 public:
  std::int32_t first, count;
};

// The cameras serve as identities alone. These addresses hold no Element, so they may be compared
// but must not be dereferenced.
const Element* CameraA() { return reinterpret_cast<const Element*>(0x1000); }
const Element* CameraB() { return reinterpret_cast<const Element*>(0x2000); }

class TrackerDisplayTest : public ImageDisplayTest {
 protected:
  // A sequence of `frames` frames, frame n's red byte 16 n.
  Vid_FileLocator Sequence(int frames, int w, int h) {
    // Files are numbered from 1, and so are the red bytes: file 3 is 48, or 0x30. This tells
    // frames apart up to 15 files; at 16 the product is 256 and no longer fits the red byte.
    for (int n = 1; n <= frames; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "shot%04d.png", n);
      Png(name, w, h, 0xFF000000u | std::uint32_t(16 * n) << 16);
    }
    return Vid_FileLocator(In("shot0001.png"), true);
  }
  // Opens the window the way the program does and then looks it up by camera. A refused source
  // gives nullptr, which callers check before using the display.
  TWDisplayTracker* Open(const Vid_FileLocator& source, std::unique_ptr<Tracks> tracks) {
    // Read before the move below, after which `tracks` is empty.
    const Element* camera = tracks->Camera();
    if (!TrackerWindowForCamera(source, std::move(tracks))) return nullptr;
    return FindTrackerWindow(camera);
  }
  // A frame has one colour throughout, so its first pixel identifies the file it came from.
  static std::uint32_t ShownRed(const TWDisplayTracker& d) { return d.Frames().Shown().Row32(0)[0] >> 16 & 0xFF; }
  // The cast holds because Open hands over nothing but Tracks. Once a test has moved its tracks
  // into the window, this is its way back to them.
  static Tracks& Of(TWDisplayTracker& d) { return static_cast<Tracks&>(d.Data()); }
};

TEST_F(TrackerDisplayTest, ASmallSequenceOpensInA170SquareAreaWithItsButtonsAndTitle) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 3);
  tracks->Add("Target #0", 10, 10);
  TWDisplayTracker* d = Open(Sequence(3, 40, 30), std::move(tracks));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsVisible());
  EXPECT_EQ(d->ImageArea().Width(), 170);
  EXPECT_EQ(d->ImageArea().Height(), 170);
  const FWRect& shown = d->DestinationRect();
  EXPECT_EQ(shown.Width(), 40);
  EXPECT_EQ(shown.Height(), 30);
  // An odd remainder cannot be split evenly, so the two margins may differ by one pixel.
  EXPECT_LE(std::abs((shown.left - d->ImageArea().left) - (d->ImageArea().right - shown.right)), 1) << "centred";
  EXPECT_EQ(d->ListArea().top, d->ImageArea().bottom + 22);
  // The ratio is compared as the title's last five characters, which leaves the text before it
  // free.
  EXPECT_EQ(std::string(d->GetTitle().CString()).substr(std::string(d->GetTitle().CString()).size() - 5), "(1:1)");

  // Levels run 2:1, 1:1, 1:2 in single steps, and a positive step magnifies. From 1:1 one step up
  // gives 1:2, and two steps down from there pass 1:1 and end at 2:1.
  d->ZoomBy(1);
  EXPECT_EQ(std::string(d->GetTitle().CString()).substr(std::string(d->GetTitle().CString()).size() - 5), "(1:2)");
  d->ZoomBy(-2);
  EXPECT_EQ(std::string(d->GetTitle().CString()).substr(std::string(d->GetTitle().CString()).size() - 5), "(2:1)");
  // A step far past the end stops at the lowest level, -64; the highest is 64.
  d->ZoomBy(-1000);
  EXPECT_EQ(d->ZoomLevel(), -64);

  // Thirteen buttons less the probe (8-bit footage), each with its icon and tip.
  for (std::int32_t id = 10003; id <= 10015; ++id) {
    // The cast gives null both for a missing control and for one of another class, so one check
    // covers both.
    auto* button = dynamic_cast<FWIconPushButton*>(d->FindControl(id));
    if (id == 10010) {
      EXPECT_EQ(button, nullptr) << "no probe for 8-bit footage";
      continue;
    }
    ASSERT_NE(button, nullptr) << id;
    EXPECT_NE(button->ShownImage(), nullptr) << id;
    const FWRect frame = button->GetFrame();
    EXPECT_LE(frame.bottom, d->ListArea().top) << id;
    FWDynamicString tip;
    // FWPoint takes the vertical coordinate first. Two pixels in from the corner lies inside the
    // button.
    ASSERT_TRUE(d->GetHelpText(FWPoint(std::int16_t(frame.top + 2), std::int16_t(frame.left + 2)), tip)) << id;
    EXPECT_GT(tip.Length(), 0u) << id;
  }
  // The loop above has already shown both buttons to exist and to be of this class, so the casts
  // are used unchecked. The two are modes that exclude each other: choosing one must release the
  // other.
  auto* edit = dynamic_cast<FWIconPushButton*>(d->FindControl(10006));
  auto* zoom = dynamic_cast<FWIconPushButton*>(d->FindControl(10007));
  EXPECT_TRUE(edit->IsOn());
  EXPECT_FALSE(zoom->IsOn());
  d->DoControl(zoom);
  EXPECT_EQ(d->ModeNow(), TWDisplayTracker::kZoom);
  EXPECT_TRUE(zoom->IsOn());
  EXPECT_FALSE(edit->IsOn());
  // Overlay buttons are independent switches. This one starts on, so a single press turns it off,
  // and the button's look has to follow the state.
  d->DoControl(d->FindControl(10013));
  EXPECT_FALSE(d->OverlayOn(10013)) << "the names toggle";
  EXPECT_FALSE(dynamic_cast<FWIconPushButton*>(d->FindControl(10013))->IsOn());
}

TEST_F(TrackerDisplayTest, ZoomedInThePanStopsAtTheImageEdges) {
  TWDisplayTracker* d = Open(Sequence(1, 150, 150), std::make_unique<Tracks>(CameraA(), 0, 1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PanLimit().h, 0);
  d->PanTo(50, 50);
  EXPECT_EQ(d->Pan().h, 0) << "a fitting image does not pan";
  d->ZoomBy(1);
  // At level 1 an image pixel takes two window pixels, and two pixels of the area's width are not
  // counted. An area 170 wide shows (170 - 2) / 2 = 84 image pixels.
  const int visible = (d->ImageArea().Width() - 2) / 2;
  // Pan 0 is the centred image, so half of the hidden part can be reached on either side: with 84
  // visible that is (150 - 84) / 2 = 33.
  EXPECT_EQ(d->PanLimit().h, (150 - visible) / 2);
  d->PanTo(1000, -1000);
  EXPECT_EQ(d->Pan().h, (150 - visible) / 2);
  EXPECT_EQ(d->Pan().v, -d->PanLimit().v);
  // With 84 visible, the centre moves from 75 to 75 + 33 = 108, and 42 more pixels reach 150.
  // Positive pan goes right and down, so the negative vertical pan ends at the top.
  EXPECT_EQ(d->SourceRect().right, 150) << "exactly to the right edge";
  EXPECT_EQ(d->SourceRect().top, 0) << "exactly to the top edge";
}

TEST_F(TrackerDisplayTest, FrameKeysStepThroughTheTrackableFramesAndShowEach) {
  // Data from sequence frame 1 on, 10 frames: only 3 of the 4 are there.
  TWDisplayTracker* d = Open(Sequence(4, 8, 8), std::make_unique<Tracks>(CameraA(), 1, 10));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->TrackableFrames(), 3);
  // The data starts one file into the sequence, so display frame 1 is file 2 with red 16 * 2 = 32,
  // and display frame 3 is file 4 with 64.
  EXPECT_EQ(ShownRed(*d), 32u) << "display frame 1 is sequence frame first + 1";
  EXPECT_TRUE(d->FrameKey(0, ']'));
  EXPECT_EQ(d->CurrentFrame(), 3);
  EXPECT_EQ(ShownRed(*d), 64u);
  // The jog control counts frames from 1 as the display does, while the list's column counts from
  // 0. Both must follow a frame key.
  EXPECT_EQ(dynamic_cast<FWJogController*>(d->FindControl(10000))->GetValue(), 3);
  EXPECT_EQ(d->List().currentColumn, 2);
  // The result tells whether the key was taken, not whether the frame changed.
  EXPECT_TRUE(d->FrameKey(FWKey::kRight, 0)) << "taken at the last frame";
  EXPECT_EQ(d->CurrentFrame(), 3);
  EXPECT_TRUE(d->FrameKey(0, 'q'));
  EXPECT_EQ(d->CurrentFrame(), 2);
  EXPECT_EQ(ShownRed(*d), 48u);
  EXPECT_TRUE(d->FrameKey(FWKey::kHome, 0));
  EXPECT_EQ(d->CurrentFrame(), 1);
  EXPECT_FALSE(d->FrameKey(0, 'z'));
}

TEST_F(TrackerDisplayTest, MovingASampleTakesTheEarlierNearTrackAndPostsOnceOnRelease) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 3);
  tracks->Add("absent", 20, 20);
  tracks->Add("first", 21, 20);
  tracks->Add("second", 22, 21);
  // Index 1 is the frame the display calls 2, the one the test goes to below.
  tracks->tracks[0].flags[1] = kTrackAbsent;
  TWDisplayTracker* d = Open(Sequence(3, 60, 60), std::move(tracks));
  ASSERT_NE(d, nullptr);
  Tracks& data = Of(*d);
  d->GoToFrame(2);
  // At twice the size the drag of 10 down and 6 right in the window becomes 5 and 3 in the image,
  // so a missing conversion would show.
  d->ZoomBy(1);
  // All three tracks lie within two image pixels of this point, so the choice rests on the flag
  // and on the tracks' order.
  const FWPoint press = d->ImageToWindow(21.0f, 20.0f);
  ASSERT_EQ(d->BeginMove(press), 1) << "the absent track is skipped, the earlier near one wins";
  d->MoveSampleTo(FWPoint(std::int16_t(press.v + 10), std::int16_t(press.h + 6)));
  const auto& s = data.tracks[1].samples[1];
  EXPECT_NEAR(s[0], 21 + 3, 0.01);
  EXPECT_NEAR(s[1], 20 + 5, 0.01);
  // A placed sample gets 0 and 1 here in place of the 5 and 0.5 that Add wrote.
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 1);
  EXPECT_EQ(data.posts, 0) << "no change while dragging";
  // The sample follows the mouse at once, but the flag and the post wait for EndMove, so one drag
  // makes one change.
  EXPECT_EQ(data.tracks[1].flags[1] & kTrackSetByHand, 0u);
  d->EndMove();
  EXPECT_EQ(data.posts, 1);
  EXPECT_EQ(data.tracks[1].flags[1], kTrackSetByHand);
  EXPECT_EQ(data.tracks[1].samples[0][0], 21) << "other frames keep their samples";
  EXPECT_EQ(data.tracks[2].samples[1][0], 22);

  // Away from every track nothing is picked and nothing posted.
  EXPECT_EQ(d->BeginMove(d->ImageToWindow(50, 50)), -1);
  // Ending a move that never picked a track has to be accepted and must not post.
  d->EndMove();
  EXPECT_EQ(data.posts, 1);
}

TEST_F(TrackerDisplayTest, ADraggedSampleIsShownUnderTheMouseBeforeTheButtonIsLetGo) {
  // One frame: no path from another frame's sample crosses the old place.
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 1);
  tracks->Add("a", 20, 20);
  TWDisplayTracker* d = Open(Sequence(1, 60, 60), std::move(tracks));
  ASSERT_NE(d, nullptr);
  // Paints the window now, so the checks before the drag read a finished picture.
  FWUpdateWindowNow(d->GetNativeWindow());
  auto shown = [&](FWPoint p) { return OnWindow(d, p); };
  auto screen = [&](FWPoint p) { return OnScreen(d, p); };
  // The target is 10 pixels down and 15 right, well off the arms of the old cross and still inside
  // the image.
  const FWPoint press = d->ImageToWindow(20, 20), to(std::int16_t(press.v + 10), std::int16_t(press.h + 15));
  ASSERT_EQ(shown(press), 0xFF0000u) << "the cross where the sample is";
  ASSERT_EQ(shown(to), 0x100000u) << "the frame where the mouse goes";
  // DoMouseDown follows the drag to its end before returning, so the pointer's path is laid out
  // beforehand: pressed at the start, pressed at the target, then released there. The script takes
  // screen points, the event a window point.
  ws->ScriptPointer({{screen(press), true}, {screen(to), true}, {screen(to), false}});
  FWEvent down(kMouseDownEvent, d, 0);
  down.where = press;
  d->DoMouseDown(&down);
  ws->EndPointerScript();
  ASSERT_EQ(Of(*d).posts, 1) << "the drag ran and ended";
  // No event has been taken since the press: what the window shows, the
  // drag itself painted.
  EXPECT_EQ(shown(to), 0xFF0000u) << "the cross under the mouse";
  EXPECT_EQ(shown(press), 0x100000u) << "and gone from where it was";
}

TEST_F(TrackerDisplayTest, TheLoupeMagnifiesAroundTheMouseWhileASampleIsDragged) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 2);
  tracks->Add("a", 30, 30);
  TWDisplayTracker* d = Open(Sequence(2, 60, 60), std::move(tracks));
  ASSERT_NE(d, nullptr);
  FWRect source, destination;
  const FWPoint press = d->ImageToWindow(30, 30);
  ASSERT_EQ(d->BeginMove(press), 0);
  const FWPoint to(std::int16_t(press.v + 3), std::int16_t(press.h + 2));
  d->MoveSampleTo(to);
  // A drag alone does not bring up the loupe, even though the image is at 1:1.
  EXPECT_FALSE(d->LoupeShown(source, destination)) << "neither the option nor Alt";
  d->SetLoupe(true);
  ASSERT_TRUE(d->LoupeShown(source, destination));
  float x = 0, y = 0;
  ASSERT_TRUE(d->WindowToImage(to, x, y));
  const int px = int(x), py = int(y);
  // FWRect takes left, top, right, bottom, with right and bottom outside: from px - 7 to px + 8 is
  // 15 pixels, with the mouse's pixel in the middle.
  EXPECT_EQ(source, FWRect(px - 7, py - 7, px + 8, py + 8)) << "15 image pixels round the mouse";
  EXPECT_EQ(destination.Width(), 63);
  EXPECT_EQ(destination.Height(), 63);
  // An odd width has a middle pixel: 63 wide round h runs from h - 31 to h + 32, and (2h + 1) / 2
  // is h again.
  EXPECT_EQ((destination.left + destination.right) / 2, to.h);
  EXPECT_EQ((destination.top + destination.bottom) / 2, to.v);
  d->ZoomBy(1);
  EXPECT_FALSE(d->LoupeShown(source, destination)) << "zoomed in there is no loupe";
  // Back to 1:1 before the release, so that the last check fails to find a loupe because the drag
  // ended and not because of the zoom.
  d->ZoomBy(-1);
  d->EndMove();
  EXPECT_FALSE(d->LoupeShown(source, destination)) << "gone on release";
}

TEST_F(TrackerDisplayTest, PredictionAndSmoothingTakeTheActiveTracks) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 3);
  tracks->Add("a", 10, 10);
  tracks->Add("b", 30, 30);
  // Frame 0 gets places of its own, so a copy into the next frame shows: track 0 would go from 10
  // to 12, and track 1 from 30 to 40 if it were not skipped.
  tracks->tracks[0].samples[0] = {12, 14, 0, 1};
  tracks->tracks[1].active = false;
  tracks->tracks[1].samples[0] = {40, 40, 0, 1};
  TWDisplayTracker* d = Open(Sequence(3, 60, 60), std::move(tracks));
  ASSERT_NE(d, nullptr);
  Tracks& data = Of(*d);
  // The key is taken on the first frame too, but there is no earlier sample to predict from, so
  // PredictTrack must not be reached.
  EXPECT_TRUE(d->FrameKey(0, ':'));
  EXPECT_EQ(data.posts, 0) << "nothing before frame 1";
  d->GoToFrame(2);
  EXPECT_TRUE(d->FrameKey(0, ':'));
  EXPECT_EQ(data.tracks[0].samples[1][0], 12);
  EXPECT_EQ(data.tracks[1].samples[1][0], 30) << "an inactive track is left";
  EXPECT_EQ(data.posts, 1);

  d->DoControl(d->FindControl(10009));
  // One entry, index 0: the inactive track is left out of smoothing as well.
  EXPECT_EQ(data.smoothed, std::vector<std::int32_t>{0});
  EXPECT_EQ(data.options.smoothKind, d->Options().smoothKind);
  EXPECT_EQ(data.posts, 2);
}

TEST_F(TrackerDisplayTest, TrackRunsFromTheCurrentFrameAndShowsWhereItStopped) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 6);
  TWDisplayTracker* d = Open(Sequence(6, 20, 20), std::move(tracks));
  ASSERT_NE(d, nullptr);
  Tracks& data = Of(*d);
  d->DoControl(d->FindControl(10008));
  EXPECT_TRUE(data.runs.empty()) << "no tracks: nothing to run";

  // Tracks may be added while the window is open; the next press of the button finds them.
  data.Add("a", 5, 5);
  d->ChannelChoice(7);  // red alone
  d->DoControl(d->FindControl(10008));
  ASSERT_EQ(data.runs.size(), 1u);
  EXPECT_EQ(data.runs[0].start, 0);
  EXPECT_EQ(data.runs[0].frames, 6);
  EXPECT_EQ(data.runs[0].patternSize, 15);
  EXPECT_FALSE(data.runs[0].prepare) << "from frame 1 nothing is asked";
  EXPECT_EQ(data.runView.mode, kTrackerRed) << "tracking sees the channel view";
  EXPECT_EQ(data.posts, 1);
  EXPECT_EQ(d->CurrentFrame(), 1) << "a whole run stays on the frame";

  // A cancelled run shows the last frame it finished.
  data.stopAt = 3;
  d->DoControl(d->FindControl(10008));
  EXPECT_EQ(d->CurrentFrame(), 4);
  EXPECT_EQ(data.runs.size(), 2u);

  // From a later frame the user is asked first; no runs nothing.
  shell_test::RecordingAlerts answers;
  answers.yes = false;
  // The display's questions now go to `answers`, which replies with `yes` and keeps the texts.
  UserFeedback::Install(&answers);
  data.stopAt = 0;
  d->DoControl(d->FindControl(10008));
  ASSERT_EQ(answers.yesNoQuestions.size(), 1u);
  EXPECT_FALSE(answers.yesNoQuestions[0].empty());
  EXPECT_EQ(data.runs.size(), 2u);
  answers.yes = true;
  d->DoControl(d->FindControl(10008));
  // Taken out again while `answers` still exists, since the installed pointer would otherwise
  // dangle.
  UserFeedback::Install(nullptr);
  ASSERT_EQ(data.runs.size(), 3u);
  // The refused run left the display on frame 4, so this one starts at data frame 3, and the
  // user's yes arrives as `prepare`.
  EXPECT_EQ(data.runs[2].start, 3);
  EXPECT_TRUE(data.runs[2].prepare);
}

TEST_F(TrackerDisplayTest, WhileTrackRunsTheWindowShowsEachFrameAsReadWithItsPlacedTracks) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 6);
  TWDisplayTracker* d = Open(Sequence(6, 20, 20), std::move(tracks));
  ASSERT_NE(d, nullptr);
  Tracks& data = Of(*d);
  data.Add("a", 5, 5);
  const FWRect client = d->GetClientRect();
  const FWRect to = d->DestinationRect();
  ASSERT_FALSE(to.IsEmpty());
  // Draws the whole window into a fresh 32-bit buffer and reads one pixel without its alpha. It
  // can be called in the middle of a run, because nothing has to be painted on the screen first.
  auto pixel = [&](std::int32_t x, std::int32_t y) {
    ImageBuffer shown(FWRect(0, 0, client.Width(), client.Height()), 32);
    shown.Allocate();
    d->Draw(nullptr, shown.GetDrawContext());
    return shown.Row32(y)[x] & 0xFFFFFFu;
  };
  // Image pixel (3, 15) and the place of a track at (15.5, 4.5).
  const std::int32_t px = to.left + 3 * to.Width() / 20 + 1, py = to.top + 15 * to.Height() / 20 + 1;
  // A coordinate lands on the middle of its magnified pixel.
  const float m = float(to.Width()) / 20;
  // With the image 20 window pixels wide, m is 1 and the place is 15.5 + 0.5 = 16 across and 4.5 +
  // 0.5 = 5 down.
  const std::int32_t cx = to.left + std::int32_t(15.5f * m + m / 2), cy = to.top + std::int32_t(4.5f * m + m / 2);
  // None of the expected colours is 0, so the checks fail if the callback never runs.
  std::uint32_t unread = 0, during = 0, cross = 0;
  data.whileTracking = [&](MatchMovie::Feedback& feedback) {
    // A 16-bit buffer with the right size but a depth the display cannot use.
    ImageBuffer wide(FWRect(0, 0, 20, 20), 16);
    wide.Allocate();
    feedback.FrameStarted(1, wide);
    feedback.FrameDone();
    unread = pixel(px, py);
    ImageBuffer frame(FWRect(0, 0, 20, 20), 32);
    frame.Allocate();
    // Pure blue, so it can be confused neither with the held frame's dark red nor with the red of
    // the cross.
    frame.Fill(FWColor::RGB(0, 0, 200));
    feedback.FrameStarted(2, frame);
    feedback.TrackPlaced(0, 15.5f, 4.5f);
    feedback.FrameDone();
    during = pixel(px, py);
    cross = pixel(cx, cy);
  };
  d->DoControl(d->FindControl(10008));
  ASSERT_EQ(data.runs.size(), 1u);
  EXPECT_EQ(unread, 0x100000u) << "a frame the job could not stretch leaves the one shown";
  EXPECT_EQ(during, 0x0000C8u) << "the frame the job reads";
  EXPECT_EQ(cross, 0xFF0000u) << "the placed track in the tracks' colour";
  EXPECT_EQ(pixel(px, py), 0x100000u) << "after the run: the frame held";
}

TEST_F(TrackerDisplayTest, TheSplitterStaysBetweenItsLimits) {
  TWDisplayTracker* d = Open(Sequence(1, 300, 300), std::make_unique<Tracks>(CameraA(), 0, 1));
  ASSERT_NE(d, nullptr);
  const FWRect content = d->GetContentRect();
  d->MoveSplitter(content.top + 10);
  // The 192 equals the 170 of a small image area plus the 22 of the strip between the image and
  // the list.
  EXPECT_EQ(d->ListTop(), content.top + 192);
  d->MoveSplitter(content.bottom);
  EXPECT_EQ(d->ListTop(), content.bottom - 34);
  // Moving the list's top must carry the image area along: 34 stay for the list and 22 for the
  // strip above it.
  EXPECT_EQ(d->ImageArea().bottom, content.bottom - 34 - 22);
  EXPECT_EQ(d->ListArea().top, content.bottom - 34);
}

TEST_F(TrackerDisplayTest, EachCameraFindsItsOwnWindowAndNoFileOpensNone) {
  const Vid_FileLocator source = Sequence(2, 8, 8);
  TWDisplayTracker* a = Open(source, std::make_unique<Tracks>(CameraA(), 0, 2));
  // Both windows show the same files, so only the camera can tell them apart.
  TWDisplayTracker* b = Open(source, std::make_unique<Tracks>(CameraB(), 0, 2));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(FindTrackerWindow(CameraA()), a);
  EXPECT_EQ(FindTrackerWindow(CameraB()), b);
  a->Hide();
  // Selecting a hidden window also shows it again.
  EXPECT_TRUE(TrackerWindowSelect(CameraA()));
  EXPECT_TRUE(a->IsVisible());
  EXPECT_TRUE(DisplayFindTrackerWindow(CameraB()));
  const Element* other = reinterpret_cast<const Element*>(0x3000);
  EXPECT_FALSE(TrackerWindowSelect(other));
  EXPECT_FALSE(DisplayFindTrackerWindow(other));

  // Counted so that a window left behind by a refused opening would be noticed, not just a wrong
  // result.
  const std::int32_t before = DisplayWindowCount();
  EXPECT_FALSE(TrackerWindowForCamera(Vid_FileLocator(), std::make_unique<Tracks>(other, 0, 1)));
  EXPECT_FALSE(TrackerWindowForCamera(Vid_FileLocator(In("missing0001.png"), true),
                                      std::make_unique<Tracks>(other, 0, 1)));
  EXPECT_EQ(DisplayWindowCount(), before);
}

}  // namespace

namespace {

// Sizes from a damaged project (the largest a file can hold) at the
// largest zoom: the boxes are cut to what the window can show, with no
// arithmetic past the integers' range.
TEST_F(TrackerDisplayTest, HugePatternAndSearchSizesDrawWithinTheWindow) {
  auto tracks = std::make_unique<Tracks>(CameraA(), 0, 1);
  tracks->Add("a", 5, 5);
  // The largest 32-bit integer: even doubling it for the zoom would overflow, and the highest
  // level multiplies by 64.
  tracks->tracks[0].pattern = 0x7fffffff;
  tracks->tracks[0].search = 0x7fffffff;
  TWDisplayTracker* d = Open(Sequence(1, 20, 20), std::move(tracks));
  ASSERT_NE(d, nullptr);
  // With either box switched off, the comparison at the end would prove nothing about it.
  ASSERT_TRUE(d->OverlayOn(10014) && d->OverlayOn(10015)) << "both boxes are drawn";
  d->ZoomBy(1000);
  ASSERT_EQ(d->ZoomLevel(), 64);
  const FWRect client = d->GetClientRect();
  const auto picture = [&] {
    ImageBuffer shown(FWRect(0, 0, client.Width(), client.Height()), 32);
    shown.Allocate();
    d->Draw(nullptr, shown.GetDrawContext());
    // The image area only: the toggles' buttons change their looks.
    const FWRect area = d->ImageArea();
    std::vector<std::uint32_t> pixels;
    for (int y = area.top; y < area.bottom; ++y)
      pixels.insert(pixels.end(), shown.Row32(y) + area.left, shown.Row32(y) + area.right);
    return pixels;
  };
  // Taken before the toggles below, while the boxes are still switched on.
  const std::vector<std::uint32_t> boxed = picture();
  // Boxes that big lie wholly outside: the picture is the one without them.
  d->DoControl(d->FindControl(10014));
  d->DoControl(d->FindControl(10015));
  EXPECT_EQ(boxed, picture());
}

}  // namespace
