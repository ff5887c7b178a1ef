// The tracker display's channel view (what tracking sees) and its
// arithmetic: frames, zoom, title and the image's place in its area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "animator/palettes/ig_correlate.h"
#include "animator/palettes/match_movie.h"
#include "animator/palettes/tracker_channel_view.h"
#include "animator/palettes/tracker_geometry.h"
#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"
#include "framework/window_system.h"

namespace {

// Checks the channel view, the tracker's geometry arithmetic and the tracking feedback on small
// images whose results can be worked out by hand. Viewed pushes one pixel through
// TrackerApplyChannelView, which rewrites an image in place, and the correlator and modifier tests
// show that tracking works on pixels changed in the same way. The geometry tests fix how frames,
// zoom and pan are clamped. The feedback tests feed the axes from TrackerAxisGeometry to
// MatchMoveFeedback, which is driven in the order FrameStarted, TrackPlaced, FrameDone.
std::uint32_t Viewed(std::uint32_t pixel, TrackerChannelView view) {
  ImageBuffer image(FWRect(0, 0, 1, 1), 32);
  image.Allocate();
  image.Row32(0)[0] = pixel;
  TrackerApplyChannelView(image, view);
  return image.Row32(0)[0];
}

TEST(TrackerChannelView, EachModeWithAndWithoutGrey) {
  constexpr std::uint32_t p = 0x80C06020;  // alpha 128, red 192, green 96, blue 32
  struct Case {
    std::int32_t mode;
    bool grey;
    std::uint32_t out;
  };
  // The weighted sum is 29824, or 116.5 after dividing by 256; adding 255 first rounds it up to
  // 117 (0x75).
  const std::uint32_t l = (76 * 192 + 149 * 96 + 29 * 32 + 255) / 256;
  // Each result is opaque although the input alpha is 128. Luminance and alpha come out grey even
  // with grey off, while a single colour channel then stays in its own byte.
  for (Case c : {Case{kTrackerColour, true, 0xFFC06020}, Case{kTrackerLuminance, false, 0xFF000000 | l << 16 | l << 8 | l},
                 Case{kTrackerRed, true, 0xFFC0C0C0}, Case{kTrackerRed, false, 0xFFC00000},
                 Case{kTrackerGreen, false, 0xFF006000}, Case{kTrackerBlue, true, 0xFF202020},
                 Case{kTrackerBlue, false, 0xFF000020}, Case{kTrackerAlpha, false, 0xFF808080}}) {
    TrackerChannelView view;
    view.mode = c.mode;
    view.grey = c.grey;
    EXPECT_EQ(Viewed(p, view), c.out) << c.mode << " " << c.grey;
  }
}

TEST(TrackerChannelView, CompositingLaysThePixelOverTheBackgroundByItsAlpha) {
  TrackerChannelView view;
  view.hasBackground = true;
  // The background bytes run blue, green, red, so index 0 is blue.
  view.background[0] = 255;  // blue background
  EXPECT_EQ(Viewed(0x00FF0000, view), 0xFF0000FFu) << "transparent: the background";
  EXPECT_EQ(Viewed(0xFFFF0000, view), 0xFFFF0000u) << "opaque: the pixel";
  // Alpha 128 gives red 128 and leaves 255 - 128 = 127 of the blue background.
  EXPECT_EQ(Viewed(0x80FF0000, view), 0xFF80007Fu);
}

// The correlator reads green: with red shown alone the frame is black to
// it, shown as grey the red is tracked.
TEST(TrackerChannelView, RedWithoutMonochromeGivesTrackingNothingToFind) {
  ImageBuffer frame(FWRect(0, 0, 40, 40), 32);
  frame.Allocate();
  // Red varies from 40 to 239 while green and blue stay 0, so whatever the correlator finds must
  // come from the grey view.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) frame.Row32(y)[x] = 0xFF000000u | std::uint32_t((x * 37 + y * 91) % 200 + 40) << 16;
  IGCorrelateScalar correlator;
  TrackerChannelView view;
  view.mode = kTrackerRed;
  view.grey = true;
  ImageBuffer grey(FWRect(0, 0, 40, 40), 32);
  grey.Allocate();
  // The view overwrites the pixels it is given, so the grey version is made on a copy and the
  // original is kept for the run without grey.
  ImageCopyPixels(&frame, &grey);
  TrackerApplyChannelView(grey, view);
  correlator.SetPattern(&grey, 20, 20, 9);
  float x = -1, y = -1;
  EXPECT_NEAR(correlator.MatchNear(&grey, 20, 20, 3, &x, &y), 1.0f, 1e-6f);
  view.grey = false;
  TrackerApplyChannelView(frame, view);
  // The correlator still holds the pattern taken from the grey image, but the green channel it
  // searches is now 0 throughout, so nothing matches.
  EXPECT_EQ(correlator.MatchNear(&frame, 20, 20, 3, &x, &y), 0.0f);
}

// What the tracking job gets: the display's view, the background bytes
// truncated; mode 1 with no colour leaves the pixels but their alpha.
TEST(TrackerChannelView, TheTrackingModifierCarriesTheDisplaysView) {
  const float background[4] = {1.0f, 0.5f, 0.999f, 2.0f};
  MatchMoveModifier composited(kTrackerGreen, false, background);
  EXPECT_TRUE(composited.View().hasBackground);
  EXPECT_EQ(composited.View().background[0], 255);
  // 0.5 * 255 is 127.5 and 0.999 * 255 is about 254.7; both drop the fraction. The 2.0 below is
  // held at 255.
  EXPECT_EQ(composited.View().background[1], 127);
  EXPECT_EQ(composited.View().background[2], 254);
  EXPECT_EQ(composited.View().background[3], 255);
  // A null background means no compositing, so a pixel with alpha 0 keeps its colour instead of
  // giving way to a background.
  MatchMoveModifier plain(kTrackerColour, true, nullptr);
  ImageBuffer frame(FWRect(0, 0, 2, 1), 32);
  frame.Allocate();
  frame.Row32(0)[0] = 0x10203040;
  frame.Row32(0)[1] = 0x00FFFFFF;
  plain.ModifyFrame(frame);
  EXPECT_EQ(frame.Row32(0)[0], 0xFF203040u);
  EXPECT_EQ(frame.Row32(0)[1], 0xFFFFFFFFu);
}

TEST(TrackerGeometry, FramesShownAndTrackable) {
  // The offset 4 is added to a frame that is first held within 1 to 10, so 0 counts as 1 and gives
  // 5, and 30 counts as 10 and gives 14. The sum is then held to the sequence's length: 8 + 4 = 12
  // becomes 9.
  EXPECT_EQ(TrackerSequenceFrame(1, 4, 10, 100), 5);
  EXPECT_EQ(TrackerSequenceFrame(0, 4, 10, 100), 5);
  EXPECT_EQ(TrackerSequenceFrame(30, 4, 10, 100), 14) << "held within the data's frames";
  EXPECT_EQ(TrackerSequenceFrame(8, 4, 10, 9), 9) << "and the sequence's";
  EXPECT_EQ(TrackerTrackableFrames(4, 10, 100), 10);
  // Of 9 sequence frames, 4 come before the data, which leaves 5. An offset past the end gives 0
  // and not a negative count.
  EXPECT_EQ(TrackerTrackableFrames(4, 10, 9), 5);
  EXPECT_EQ(TrackerTrackableFrames(12, 10, 9), 0);
}

TEST(TrackerGeometry, TheTitleShowsTheZoomAndIsCutToThirty) {
  struct Case {
    float level;
    const char* title;
  };
  for (Case c : {Case{0, "shot (1:1)"}, Case{1, "shot (1:2)"}, Case{-1, "shot (2:1)"}, Case{-3, "shot (4:1)"}}) {
    FWDynamicString out;
    TrackerTitle(FWDynamicString("shot"), c.level, out);
    EXPECT_EQ(std::string(out.CString()), c.title);
  }
  FWDynamicString out;
  // The name alone has 36 characters, so it exceeds the limit before the zoom is added.
  TrackerTitle(FWDynamicString("a sequence with a long name.0001.png"), 0, out);
  EXPECT_EQ(out.Length(), 30u);
  // Level n of 0 or more magnifies by n + 1, and a negative level by 1 / (1 - n), so -3 gives 1/4.
  EXPECT_FLOAT_EQ(TrackerMagnification(2), 3);
  EXPECT_FLOAT_EQ(TrackerMagnification(-3), 0.25f);
}

TEST(TrackerGeometry, ASmallSequenceIsCentredInAnAreaOfAtLeast170) {
  EXPECT_EQ(TrackerImageArea(FWRect(0, 0, 100, 60)), FWRect(0, 0, 170, 170));
  // The minimum of 170 applies to width and height separately.
  EXPECT_EQ(TrackerImageArea(FWRect(0, 0, 640, 60)), FWRect(0, 0, 640, 170));
  std::int32_t pan = 12;
  // The pan is passed by reference and clamped in place. The area loses one pixel at each end,
  // which leaves 168 for an image of 100, and half of the remaining 68 is the 34 below; with the
  // whole image shown there is nothing to pan, so 12 becomes 0.
  const TrackerAxis axis = TrackerAxisGeometry(100, 15, 170, 1, pan);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(axis.panLimit, 0);
  EXPECT_EQ(axis.destinationSpan, 100);
  EXPECT_EQ(axis.destinationStart, 15 + 1 + 34) << "centred in the inset area";
  EXPECT_FLOAT_EQ(axis.sourceSpan, 100);
}

TEST(TrackerGeometry, ThePanStopsAtTheImagesEdges) {
  // 200 pixels at 2x in an area of 102 (100 inside): 50 shown, 75 either way.
  for (std::int32_t asked : {1000, 75, -1000}) {
    std::int32_t pan = asked;
    const TrackerAxis axis = TrackerAxisGeometry(200, 0, 102, 2, pan);
    // The limit is half of what is hidden: (200 - 50) / 2 = 75. A pan of 0 shows the middle,
    // starting at 75, so a pan of 75 starts at 150 and ends exactly at 200.
    EXPECT_EQ(axis.panLimit, 75);
    EXPECT_EQ(pan, std::clamp(asked, -75, 75));
    EXPECT_FLOAT_EQ(axis.sourceSpan, 50);
    EXPECT_GE(axis.sourceStart, 0);
    EXPECT_LE(axis.sourceStart + axis.sourceSpan, 200);
    EXPECT_EQ(axis.destinationSpan, 100);
  }
  std::int32_t pan = 75;
  EXPECT_FLOAT_EQ(TrackerAxisGeometry(200, 0, 102, 2, pan).sourceStart, 150) << "the right edge exactly";
}

TEST(TrackerGeometry, FrameKeysStepWithinTheTrackableFrames) {
  struct Case {
    std::uint16_t key;
    std::uint8_t character;
    // An expected 0 means the key causes no move; it cannot be mistaken for a frame, as frames
    // count from 1.
    std::int32_t current, expected;
  };
  // Five trackable frames.
  for (Case c : {Case{FWKey::kHome, 0, 4, 1}, Case{0, '[', 3, 1}, Case{0, ']', 2, 5}, Case{FWKey::kLeft, 0, 3, 2},
                 Case{FWKey::kDown, 0, 3, 2}, Case{0, 'q', 3, 2}, Case{0, 'Q', 3, 2}, Case{FWKey::kRight, 0, 3, 4},
                 Case{FWKey::kUp, 0, 3, 4}, Case{0, 'w', 3, 4}, Case{0, 'W', 4, 5},
                 // At either end, on the frame already shown, or not a frame key: nothing.
                 Case{FWKey::kLeft, 0, 1, 0}, Case{0, 'w', 5, 0}, Case{0, ']', 5, 0}, Case{FWKey::kHome, 0, 1, 0},
                 Case{0, 'x', 3, 0}, Case{FWKey::kEnd, 0, 3, 0}}) {
    EXPECT_EQ(TrackerKeyFrame(c.key, c.character, c.current, 5), c.expected)
        << "key " << c.key << " char " << int(c.character) << " from " << c.current;
  }
  EXPECT_EQ(TrackerKeyFrame(0, 'w', 1, 0), 0) << "no trackable frames";
}

TEST(TrackerGeometry, TheListHeightFollowsTheTrackCount) {
  // One track gets the same height as two; from there each further track adds 16 until five tracks
  // reach the maximum of 104.
  const std::int32_t expected[] = {40, 56, 56, 72, 88, 104, 104, 104};
  for (std::int32_t n = 0; n < 8; ++n) EXPECT_EQ(TrackerListHeight(n), expected[n]) << n << " tracks";
}

TEST(TrackerFeedback, TheFrameIsStretchedAsShownAndEachPlacedTrackGetsACross) {
  // A 4 x 2 frame at 2x: the whole image into an 8 x 4 buffer.
  ImageBuffer frame(FWRect(0, 0, 4, 2), 32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) frame.Row32(y)[x] = 0xFF000000u | std::uint32_t(y * 16 + x);
  ImageBuffer composite(FWRect(0, 0, 8, 4), 32);
  std::int32_t pan = 0;
  // Sharing one pan is harmless here because the whole image fits both ways and each call leaves
  // it at 0.
  const TrackerAxis h = TrackerAxisGeometry(4, 0, 10, 2, pan), v = TrackerAxisGeometry(2, 0, 6, 2, pan);
  ASSERT_EQ(h.destinationSpan, 8);
  ASSERT_EQ(v.destinationSpan, 4);
  int shown = 0;
  MatchMoveFeedback feedback(composite, h, v, 0xFFFF0000u, 1, [&](const ImageBuffer& b) {
    ++shown;
    EXPECT_EQ(&b, &composite);
  });

  // The pixels are numbered by row and column, so the comparison below would show any that landed
  // in the wrong place.
  feedback.FrameStarted(3, frame);
  EXPECT_EQ(feedback.Frame(), 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(composite.Row32(y)[x], frame.Row32(y / 2)[x / 2]) << x << "," << y;

  // Image pixel (1, 0) is drawn at the centre of its magnified pixel: (3, 1).
  feedback.TrackPlaced(0, 1, 0);
  // Pixel (1, 0) covers columns 2 to 3 and rows 0 to 1 of the composite, and its centre falls on
  // (3, 1). A cross size of 1 adds one pixel on each side.
  for (int x = 2; x <= 4; ++x) EXPECT_EQ(composite.Row32(1)[x], 0xFFFF0000u) << "arm at " << x;
  for (int y = 0; y <= 2; ++y) EXPECT_EQ(composite.Row32(y)[3], 0xFFFF0000u) << "arm at row " << y;
  EXPECT_EQ(composite.Row32(1)[5], frame.Row32(0)[2]) << "the arm ends at the cross size";
  EXPECT_EQ(composite.Row32(3)[3], frame.Row32(1)[1]);
  // A sample off the shown part (or not a number) draws nothing there.
  feedback.TrackPlaced(1, 1e30f, -1e30f);
  feedback.TrackPlaced(1, std::nanf(""), 0);
  EXPECT_EQ(composite.Row32(3)[7], frame.Row32(1)[3]);
  EXPECT_EQ(shown, 0) << "nothing shown before the frame is done";
  feedback.FrameDone();
  EXPECT_EQ(shown, 1);
}

TEST(TrackerFeedback, APannedZoomStretchesOnlyTheShownPart) {
  // 8 pixels at 4x in an area of 10 (8 inside): 2 pixels shown, panned right to pixels 6 and 7.
  ImageBuffer frame(FWRect(0, 0, 8, 1), 32);
  for (int x = 0; x < 8; ++x) frame.Row32(0)[x] = 0xFF000000u | std::uint32_t(x);
  // Each axis needs its own pan: the vertical call clamps its pan to 0, and would wipe out the 3
  // that the horizontal call leaves behind.
  std::int32_t pan = 100, none = 0;
  const TrackerAxis h = TrackerAxisGeometry(8, 0, 10, 4, pan), v = TrackerAxisGeometry(1, 0, 6, 4, none);
  ASSERT_EQ(pan, 3);
  ImageBuffer composite(FWRect(0, 0, 8, 4), 32);
  // A cross size of 0 draws a single pixel, and FrameDone has to cope with an empty callback.
  MatchMoveFeedback feedback(composite, h, v, 0xFF00FF00u, 0, nullptr);
  feedback.FrameStarted(0, frame);
  // Six pixels lie to the left of the shown part, so composite columns 0 to 3 repeat pixel 6 and 4
  // to 7 repeat pixel 7. The cross drawn next overwrites this row, so the stretch is checked
  // first.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(composite.Row32(2)[x], frame.Row32(0)[6 + x / 4]) << x;
  feedback.TrackPlaced(0, 7, 0);
  // Pixel 7 is one past the first shown: (7 - 6) * 4 + 2 = 6 across, and 0 * 4 + 2 = 2 down.
  EXPECT_EQ(composite.Row32(2)[6], 0xFF00FF00u) << "pixel 7's centre";
  feedback.FrameDone();
}

TEST(TrackerChannelView, TheChannelMenuSetsTheViewAndMarksItsEntries) {
  struct Case {
    std::int32_t command, mode, markedEntry;
  };
  // Commands count from 1 and entries from 0, so command 4 marks entry 3.
  for (Case c : {Case{4, kTrackerColour, 3}, Case{5, kTrackerLuminance, 4}, Case{7, kTrackerRed, 6},
                 Case{8, kTrackerGreen, 7}, Case{9, kTrackerBlue, 8}, Case{10, kTrackerAlpha, 9}}) {
    TrackerChannelView view;
    // The view starts in a mode other than the one chosen, so a command that did nothing would
    // fail the check.
    view.mode = c.command == 4 ? kTrackerAlpha : kTrackerColour;
    ASSERT_TRUE(TrackerChannelChoice(c.command, view));
    EXPECT_EQ(view.mode, c.mode) << "command " << c.command;
    // Starts at 2 because entries 0 and 1 are the background and grey switches, which are marked
    // independently of the mode. Entries 2 and 5 are separators and must stay unmarked.
    for (std::int32_t e = 2; e < 10; ++e)
      EXPECT_EQ(TrackerChannelMarked(view, e), e == c.markedEntry) << "command " << c.command << " entry " << e;
  }
  TrackerChannelView view;
  EXPECT_FALSE(TrackerChannelMarked(view, 0));
  EXPECT_TRUE(TrackerChannelMarked(view, 1));
  // Commands 1 and 2 flip a switch: background compositing starts off and is turned on, grey
  // starts on and is turned off.
  ASSERT_TRUE(TrackerChannelChoice(1, view));
  ASSERT_TRUE(TrackerChannelChoice(2, view));
  EXPECT_TRUE(view.hasBackground);
  EXPECT_FALSE(view.grey);
  EXPECT_TRUE(TrackerChannelMarked(view, 0));
  EXPECT_FALSE(TrackerChannelMarked(view, 1));
  // Separators and unknown commands change nothing.
  for (std::int32_t command : {0, 3, 6, 11, -1}) EXPECT_FALSE(TrackerChannelChoice(command, view)) << command;
  EXPECT_EQ(view.mode, kTrackerColour);
}

}  // namespace
