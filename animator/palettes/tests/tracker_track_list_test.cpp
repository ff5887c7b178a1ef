// The tracker display's track list: what fits, where the current column
// scrolls to, hits and clicks, and the colours of its cells.
#include "animator/palettes/tracker_track_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"

namespace {

// Runs the track list and the free functions on tracks against Tracks, an in-memory implementation
// of the TrackerTracks interface. Clicks and moves write through the interface's setters into
// public vectors, which the tests then compare directly, while smooth and predict requests are
// only recorded. Name and Cell build click points for the fixed layout of kArea, so those points
// and the pixel offsets in the drawing test depend on its 102-wide name part and 16-pixel cells.
// Frame indices count from 0 here, except in TrackerPredictActive, which takes a frame number
// counted from 1.
struct Track {
  std::string name;
  bool active = true;
  std::vector<std::uint32_t> flags;
  std::vector<std::array<float, 4>> samples;
};

class Tracks : public TrackerTracks {
 public:
  // Every track starts active, with all flags 0 (present, not set by hand) and all samples zero,
  // so a test writes only the entries it depends on.
  Tracks(std::int32_t count, std::int32_t frames) {
    for (std::int32_t i = 0; i < count; ++i)
      tracks.push_back({"track " + std::to_string(i), true, std::vector<std::uint32_t>(std::size_t(frames), 0),
                        std::vector<std::array<float, 4>>(std::size_t(frames), {0, 0, 0, 0})});
  }
  std::int32_t TrackCount() const override { return std::int32_t(tracks.size()); }
  void TrackName(std::int32_t t, FWString& out) const override { out = FWDynamicString(tracks[t].name.c_str()); }
  bool TrackActive(std::int32_t t) const override { return tracks[t].active; }
  void SetTrackActive(std::int32_t t, bool on) override { tracks[t].active = on; }
  std::uint32_t TrackFlags(std::int32_t t, std::int32_t f) const override {
    // A frame past the stored flags reads as 0, the same as a present frame not set by hand. The
    // setter below indexes directly, so it needs a frame inside the vector.
    return f < std::int32_t(tracks[t].flags.size()) ? tracks[t].flags[f] : 0;
  }
  void SetTrackFlags(std::int32_t t, std::int32_t f, std::uint32_t w) override { tracks[t].flags[f] = w; }
  void SmoothTrack(std::int32_t t) override { smoothed.push_back(t); }
  void PredictTrack(std::int32_t t, std::int32_t f) override { predicted.push_back({t, f}); }
  void TrackSample(std::int32_t t, std::int32_t f, float out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = tracks[t].samples[std::size_t(f)][std::size_t(i)];
  }
  void SetTrackSample(std::int32_t t, std::int32_t f, const float in[4]) override {
    for (int i = 0; i < 4; ++i) tracks[t].samples[std::size_t(f)][std::size_t(i)] = in[i];
  }
  std::vector<Track> tracks;
  // Requests are kept in call order and no sample is changed, so a comparison checks both which
  // tracks were asked for and in what sequence.
  std::vector<std::int32_t> smoothed;
  std::vector<std::pair<std::int32_t, std::int32_t>> predicted;
};

// 102 + 2 + 10 cells of 16 wide, five rows of 16 high.
const FWRect kArea(0, 0, 262, 80);

FWPoint Name(std::int32_t row) { return FWPoint(std::int16_t(row * 16 + 8), 40); }
// FWPoint takes the vertical coordinate first. The column counts from the left edge of the cells
// on screen, so the frame hit is firstColumn + column; Cell(1, 2) is the point v 24, h 142.
FWPoint Cell(std::int32_t row, std::int32_t column) {
  return FWPoint(std::int16_t(row * 16 + 8), std::int16_t(102 + column * 16 + 8));
}

TEST(TrackerTrackList, ThreeTracksInFiveRowsShowThreeAndNeedNoScrolling) {
  Tracks tracks(3, 40);
  TrackerTrackList list(tracks, kArea, 40);
  EXPECT_EQ(list.VisibleRows(), 3);
  EXPECT_EQ(list.ScrollRange(), 0);
  Tracks many(8, 40);
  TrackerTrackList longer(many, kArea, 40);
  EXPECT_EQ(longer.VisibleRows(), 5);
  // Eight tracks less five visible rows leave three rows to scroll, and a request for row 9 is
  // held at that limit.
  EXPECT_EQ(longer.ScrollRange(), 3);
  longer.ScrollToRow(9);
  EXPECT_EQ(longer.firstRow, 3);
}

TEST(TrackerTrackList, TheCurrentColumnIsCentredAndTheLastFrameStaysAtTheRightEdge) {
  Tracks tracks(1, 40);
  TrackerTrackList list(tracks, kArea, 40);
  EXPECT_EQ(list.VisibleColumns(), 10);
  list.SetCurrentColumn(20);
  // Half of the ten visible columns go before the current one: 20 - 5 = 15. Column 38 would give
  // 33 but is held at 40 - 10 = 30, and column 1 would give -4 but is held at 0.
  EXPECT_EQ(list.firstColumn, 15);
  list.SetCurrentColumn(38);
  EXPECT_EQ(list.firstColumn, 30) << "frame 40 at the right edge";
  list.SetCurrentColumn(1);
  EXPECT_EQ(list.firstColumn, 0);
  list.SetFrameCount(6);
  EXPECT_EQ(list.firstColumn, 0);
  EXPECT_EQ(list.VisibleColumns(), 6);
}

TEST(TrackerTrackList, HitsInTheirOrder) {
  Tracks tracks(2, 40);
  TrackerTrackList list(tracks, kArea, 40);
  list.SetCurrentColumn(20);
  struct Case {
    FWPoint at;
    TrackerListHit kind;
    // A -1 marks a value the hit does not define; the loop compares the track only for box, name
    // and cell hits, and the frame only for cells.
    std::int32_t track, frame;
  };
  // With column 20 current the first column shown is 15, so screen column 2 is frame 17. The last
  // two points lie in row 3, below both tracks: the name edge is still hit there, but the cell
  // area gives nothing.
  for (Case c : {Case{FWPoint(20, 4), kTrackerHitBox, 1, -1}, Case{Name(0), kTrackerHitName, 0, -1},
                 Case{Cell(1, 2), kTrackerHitCell, 1, 17}, Case{FWPoint(60, 101), kTrackerHitNameEdge, -1, -1},
                 Case{FWPoint(60, 150), kTrackerHitNothing, -1, -1}}) {
    const TrackerListHitResult hit = list.HitTest(c.at);
    EXPECT_EQ(hit.kind, c.kind) << c.at.v << "," << c.at.h;
    if (c.kind == kTrackerHitCell || c.kind == kTrackerHitName || c.kind == kTrackerHitBox) {
      EXPECT_EQ(hit.track, c.track);
    }
    if (c.kind == kTrackerHitCell) EXPECT_EQ(hit.frame, c.frame);
  }
}

TEST(TrackerTrackList, NameClicksToggleSoloAndSmooth) {
  Tracks tracks(3, 10);
  TrackerTrackList list(tracks, kArea, 10);
  EXPECT_TRUE(list.Click(Name(1), false, false, false));
  EXPECT_FALSE(tracks.tracks[1].active);
  // Solo activates the clicked track and deactivates the others, so track 1, already off from the
  // plain click, stays off.
  list.Click(Name(2), false, false, true);
  EXPECT_EQ((std::vector<bool>{tracks.tracks[0].active, tracks.tracks[1].active, tracks.tracks[2].active}),
            (std::vector<bool>{false, false, true}));
  list.Click(Name(0), true, false, false);
  list.Click(Name(0), true, true, false);
  // Only track 2 is active by now, yet tracks 0 and 1 are smoothed too: smoothing by a name click
  // ignores the active state, unlike TrackerSmoothActive. The first click adds 0, the second adds
  // 0, 1, 2.
  EXPECT_EQ(tracks.smoothed, (std::vector<std::int32_t>{0, 0, 1, 2}));
  EXPECT_FALSE(list.Click(FWPoint(60, 250), false, false, false)) << "beyond the cells";
}

TEST(TrackerTrackList, AControlClickMakesThisAndEveryLaterFrameTheOppositeOfThisOne) {
  Tracks tracks(1, 10);
  // A reference into the track's own vector, so the list's writes through SetTrackFlags show up
  // here without fetching it again.
  auto& flags = tracks.tracks[0].flags;
  flags = {0, 0, 0, kTrackAbsent, 0, kTrackSetByHand, 0, 0, 0, 0};
  TrackerTrackList list(tracks, kArea, 10);
  list.Click(Cell(0, 4), false, false, true);  // present: absent from here on
  // Only the absent bit (1) changes, so frame 5 goes from 2 to 3 and keeps its set-by-hand bit.
  // Frames before the clicked one are left as they were.
  EXPECT_EQ(flags, (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 3, 1, 1, 1, 1}));
  list.Click(Cell(0, 3), false, false, true);  // absent: present again from here on
  EXPECT_EQ(flags, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
  list.Click(Cell(0, 1), false, false, false);
  EXPECT_EQ(flags[1], kTrackSetByHand);
  list.Click(Cell(0, 1), false, false, false);
  EXPECT_EQ(flags[1], 0u);
}

TEST(TrackerTrackList, CellOutlinesShowPresenceAndTheCurrentColumn) {
  Tracks tracks(1, 10);
  tracks.tracks[0].flags = {0, kTrackAbsent, 0, kTrackAbsent | kTrackSetByHand, 0, 0, 0, 0, 0, 0};
  TrackerTrackList list(tracks, kArea, 10);
  // Samples the top left pixel of a cell in the first row, with the alpha byte masked off.
  auto outline = [&](std::int32_t column) { return list.Image()->Row32(0)[102 + 16 * column] & 0xFFFFFFu; };
  list.SetCurrentColumn(0);
  list.Draw();
  EXPECT_EQ(outline(0), 0xFF0000u) << "present, current: red";
  EXPECT_EQ(outline(1), 0x808080u) << "absent: grey";
  EXPECT_EQ(outline(2), 0x000000u) << "present: black";
  list.SetCurrentColumn(1);
  list.Draw();
  EXPECT_EQ(outline(1), 0x0000FFu) << "absent, current: blue";
  EXPECT_EQ(list.Image()->Row32(8)[102 + 16 * 3 + 8] & 0xFFFFFFu, 0x606060u) << "set by hand: the inner box";
  EXPECT_EQ(list.Image()->Row32(8)[102 + 16 * 2 + 8] & 0xFFFFFFu, 0xFFFFFFu);
}

// Of two tracks within 4 pixels the earlier is picked; an absent or
// inactive one is passed over, and its path breaks at its absent frames.
TEST(TrackerTracks, PicksMovesAndPaths) {
  Tracks tracks(3, 6);
  tracks.tracks[0].samples[2] = {10, 10, 0.5f, 0.8f};
  tracks.tracks[1].samples[2] = {12, 11, 0, 0.9f};
  tracks.tracks[2].samples[2] = {30, 30, 0, 0.9f};
  // Track 1 is nearer to this point, half a pixel off on each axis against 1.5 and 0.5 for track
  // 0, so the result shows that order decides and not distance.
  EXPECT_EQ(TrackerPickTrack(tracks, 2, 11.5f, 10.5f), 0);
  tracks.tracks[0].flags[2] = kTrackAbsent;
  EXPECT_EQ(TrackerPickTrack(tracks, 2, 11.5f, 10.5f), 1);
  tracks.tracks[1].active = false;
  EXPECT_EQ(TrackerPickTrack(tracks, 2, 11.5f, 10.5f), -1);
  EXPECT_EQ(TrackerPickTrack(tracks, 2, 34, 30), 2) << "4 pixels away";
  EXPECT_EQ(TrackerPickTrack(tracks, 2, 34.1f, 30), -1);

  TrackerMoveSample(tracks, 2, 2, 31.5f, 29);
  // A move by hand also raises the fourth value from 0.9 to 1.
  EXPECT_EQ(tracks.tracks[2].samples[2], (std::array<float, 4>{31.5f, 29, 0, 1}));
  EXPECT_EQ(tracks.tracks[2].flags[2], 0u) << "marked on release only";
  TrackerEndMove(tracks, 2, 2);
  EXPECT_EQ(tracks.tracks[2].flags[2], kTrackSetByHand);

  tracks.tracks[0].flags = {0, 0, kTrackAbsent, 0, kTrackAbsent, kTrackAbsent};
  // The absent frames 4 and 5 at the end add no empty run.
  EXPECT_EQ(TrackerPathRuns(tracks, 0, 6), (std::vector<std::vector<std::int32_t>>{{0, 1}, {3}}));
}

// Smooth and ":" reach the active tracks only; ":" on the first frame
// has nothing before it, on frame 2 it asks for the second sample (index 1).
TEST(TrackerTracks, SmoothAndPredictTakeTheActiveTracks) {
  Tracks tracks(3, 6);
  tracks.tracks[1].active = false;
  EXPECT_EQ(TrackerSmoothActive(tracks), 2);
  EXPECT_EQ(tracks.smoothed, (std::vector<std::int32_t>{0, 2}));

  EXPECT_EQ(TrackerPredictActive(tracks, 1), 0);
  EXPECT_EQ(TrackerPredictActive(tracks, 0), 0);
  EXPECT_TRUE(tracks.predicted.empty());
  EXPECT_EQ(TrackerPredictActive(tracks, 2), 2);
  EXPECT_EQ(tracks.predicted, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {2, 1}}));
}

}  // namespace
