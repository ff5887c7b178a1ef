/*
 * Draws the track list into an off-screen image and turns clicks on it into changes of the tracks.
 * Draw and HitTest share VisibleRows, VisibleColumns and CellRect, so a click lands on what was
 * drawn as long as scroll, frame count and name width are unchanged since the last Draw. Only
 * Resize and Click redraw by themselves; after a scroll, a new current column, frame count or name
 * width, Draw has to be called. Columns count frames from 0. The free functions work on the tracks
 * alone and redraw nothing.
 */
#include "animator/palettes/tracker_track_list.h"

#include <algorithm>

#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

TrackerTrackList::TrackerTrackList(TrackerTracks& tracks, const FWRect& area, std::int32_t frameCount)
    : tracks_(tracks), frameCount_(std::max(0, frameCount)) {
  Resize(area);
}

std::int32_t TrackerTrackList::ColumnsThatFit() const {
  // Whole cells only, after the name column and a gap of 2 pixels.
  return std::max(0, (area_.Width() - nameWidth - 2) / kCellWidth);
}

std::int32_t TrackerTrackList::VisibleRows() const {
  // The upper bound is held at 0 or more because std::clamp needs it not to lie below the lower
  // one. With room for 4 rows, 10 tracks and firstRow 8, 2 rows are visible.
  return std::clamp(area_.Height() / kRowHeight, 0, std::max(0, tracks_.TrackCount() - firstRow));
}

std::int32_t TrackerTrackList::VisibleColumns() const {
  return std::clamp(ColumnsThatFit(), 0, std::max(0, frameCount_ - firstColumn));
}

std::int32_t TrackerTrackList::ScrollRange() const {
  // 10 tracks with room for 4 rows can scroll down to first row 6.
  return std::max(0, tracks_.TrackCount() - area_.Height() / kRowHeight);
}

void TrackerTrackList::ScrollToRow(std::int32_t row) { firstRow = std::clamp(row, 0, ScrollRange()); }

void TrackerTrackList::SetCurrentColumn(std::int32_t column) {
  currentColumn = column;
  const std::int32_t fit = ColumnsThatFit();
  // Centres the column, then holds the view within the frames. With 100 frames and room for 10,
  // column 50 starts the view at 45 and column 98 at 90. The max comes last so that fewer frames
  // than fit start at 0.
  firstColumn = std::max(0, std::min(column - fit / 2, frameCount_ - fit));
}

void TrackerTrackList::SetFrameCount(std::int32_t frames) {
  frameCount_ = std::max(0, frames);
  SetCurrentColumn(currentColumn);
}

void TrackerTrackList::Resize(const FWRect& area) {
  // The origin is dropped, so an area that only moved keeps its image.
  const FWRect local(0, 0, area.Width(), area.Height());
  if (image_ && local == area_) return;
  area_ = local;
  image_ = std::make_unique<ImageBuffer>(area_, 32);
  // Has to precede Draw, which returns early for an image without pixels.
  image_->Allocate();
  Draw();
}

void TrackerTrackList::SetNameWidth(std::int32_t width) {
  // A list 200 wide holds the width within 20 to 180; one narrower than 40 gets 20.
  nameWidth = std::clamp(width, 20, std::max(20, area_.Width() - 20));
  // A new name width changes how many columns fit, so the view is centred again.
  SetCurrentColumn(currentColumn);
}

// Row and column count from the first visible ones, not from track 0 or frame 0.
FWRect TrackerTrackList::CellRect(std::int32_t row, std::int32_t column) const {
  const std::int32_t left = nameWidth + 2 + column * kCellWidth, top = row * kRowHeight;
  return FWRect(left, top, left + kCellWidth, top + kRowHeight);
}

// The order of the tests settles overlaps: names first, then cells, then the edge. With nameWidth
// 100, beside a row with cells, 98 and 99 hit the name, 100 and 101 the edge, and 102 the first
// cell; below the last row all five hit the edge.
TrackerListHitResult TrackerTrackList::HitTest(FWPoint p) const {
  TrackerListHitResult hit;
  const std::int32_t rows = VisibleRows(), columns = VisibleColumns();
  if (p.h >= 0 && p.h < nameWidth && p.v >= 0)
    for (std::int32_t row = 0; row < rows; ++row) {
      const std::int32_t top = row * kRowHeight;
      if (p.v < top || p.v >= top + kRowHeight) continue;
      hit.track = firstRow + row;
      hit.kind = p.h < 16 ? kTrackerHitBox : kTrackerHitName;
      return hit;
    }
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t column = 0; column < columns; ++column) {
      const FWRect cell = CellRect(row, column);
      if (p.h >= cell.left && p.h < cell.right && p.v >= cell.top && p.v < cell.bottom)
        return {kTrackerHitCell, firstRow + row, firstColumn + column};
    }
  if (p.h >= nameWidth - 2 && p.h <= nameWidth + 2 && p.v >= 0 && p.v < area_.Height()) hit.kind = kTrackerHitNameEdge;
  return hit;
}

std::int32_t TrackerSmoothActive(TrackerTracks& tracks) {
  std::int32_t n = 0;
  for (std::int32_t t = 0; t < tracks.TrackCount(); ++t)
    if (tracks.TrackActive(t)) tracks.SmoothTrack(t), ++n;
  return n;
}

std::int32_t TrackerPredictActive(TrackerTracks& tracks, std::int32_t frame) {
  // Frame 1 has nothing before it to predict from.
  if (frame < 2) return 0;
  std::int32_t n = 0;
  // The frame counts from 1 here and is passed on counted from 0: frame 5 goes in as 4.
  for (std::int32_t t = 0; t < tracks.TrackCount(); ++t)
    if (tracks.TrackActive(t)) tracks.PredictTrack(t, frame - 1), ++n;
  return n;
}

// On a name, alt wins over control, and shift matters only together with alt. On a cell only
// control matters. Other hits, the box and the name edge among them, change nothing and return
// false.
bool TrackerTrackList::Click(FWPoint local, bool alt, bool shift, bool control) {
  const TrackerListHitResult hit = HitTest(local);
  if (hit.kind == kTrackerHitName) {
    if (alt) {
      if (shift)
        for (std::int32_t t = 0; t < tracks_.TrackCount(); ++t) tracks_.SmoothTrack(t);
      else
        tracks_.SmoothTrack(hit.track);
    } else if (control) {
      // Leaves the clicked track as the only active one.
      for (std::int32_t t = 0; t < tracks_.TrackCount(); ++t) tracks_.SetTrackActive(t, t == hit.track);
    } else {
      tracks_.SetTrackActive(hit.track, !tracks_.TrackActive(hit.track));
    }
  } else if (hit.kind == kTrackerHitCell) {
    const std::uint32_t flags = tracks_.TrackFlags(hit.track, hit.frame);
    if (control) {
      // This frame and every later one take the opposite of this one's presence.
      const bool absent = (flags & kTrackAbsent) == 0;
      // The new state was settled from the clicked frame before the loop, so a mixed run comes out
      // uniform, frames beyond the visible columns included. The other flag bits are kept.
      for (std::int32_t f = hit.frame; f < frameCount_; ++f) {
        const std::uint32_t w = tracks_.TrackFlags(hit.track, f);
        tracks_.SetTrackFlags(hit.track, f, absent ? w | kTrackAbsent : w & ~kTrackAbsent);
      }
    } else {
      tracks_.SetTrackFlags(hit.track, hit.frame, flags ^ kTrackSetByHand);
    }
  } else {
    return false;
  }
  Draw();
  return true;
}

void TrackerTrackList::Draw() {
  if (!image_ || !image_->HasPixels()) return;
  image_->Fill(FWColor::RGB(255, 255, 255));
  FWDrawContext* pen = image_->GetDrawContext();
  if (!pen) return;
  const std::int32_t rows = VisibleRows(), columns = VisibleColumns();
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::int32_t track = firstRow + row, top = row * kRowHeight;
    FWDynamicString name;
    tracks_.TrackName(track, name);
    pen->SetForeColor(tracks_.TrackActive(track) ? FWColor::RGB(0, 0, 0) : FWColor::RGB(128, 128, 128));
    pen->FrameRect(FWRect(2, top + 2, 14, top + 14));
    pen->DrawStringInBox(FWRect(18, top + 2, nameWidth, top + kRowHeight), name.CString());
    for (std::int32_t column = 0; column < columns; ++column) {
      const std::int32_t frame = firstColumn + column;
      const std::uint32_t flags = tracks_.TrackFlags(track, frame);
      const bool absent = (flags & kTrackAbsent) != 0, current = frame == currentColumn;
      // Present frames are black, or red in the current column; absent ones are grey, or blue
      // there.
      FWColor outline = FWColor::RGB(0, 0, 0);
      if (absent && !current) outline = FWColor::RGB(128, 128, 128);
      if (!absent && current) outline = FWColor::RGB(255, 0, 0);
      if (absent && current) outline = FWColor::RGB(0, 0, 255);
      const FWRect cell = CellRect(row, column);
      pen->SetForeColor(outline);
      pen->FrameRect(cell);
      if (flags & kTrackSetByHand) {
        // The inset of 2 keeps the coloured outline visible around the mark.
        const FWRect inner(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
        pen->PaintRectWithColor(&inner, FWColor::RGB(96, 96, 96));
      }
    }
  }
}

// Takes the first active track in list order whose sample lies within 4 of the point, not the
// nearest one. Offsets of 3 and 2 give 13 and hit; 3 and 3 give 18 and miss. Returns -1 when none
// is hit.
std::int32_t TrackerPickTrack(const TrackerTracks& tracks, std::int32_t frame, float x, float y) {
  for (std::int32_t t = 0; t < tracks.TrackCount(); ++t) {
    if (!tracks.TrackActive(t) || (tracks.TrackFlags(t, frame) & kTrackAbsent)) continue;
    float s[4];
    tracks.TrackSample(t, frame, s);
    const float dx = s[0] - x, dy = s[1] - y;
    if (dx * dx + dy * dy <= 16) return t;
  }
  return -1;
}

void TrackerMoveSample(TrackerTracks& tracks, std::int32_t track, std::int32_t frame, float x, float y) {
  // The last two values are reset to 0 and 1 on each move. The flags stay as they are until
  // TrackerEndMove marks the frame.
  const float sample[4] = {x, y, 0, 1};
  tracks.SetTrackSample(track, frame, sample);
}

void TrackerEndMove(TrackerTracks& tracks, std::int32_t track, std::int32_t frame) {
  // Or-ing the bit in keeps the other flags and makes a repeated call harmless, unlike the toggle
  // in Click.
  tracks.SetTrackFlags(track, frame, tracks.TrackFlags(track, frame) | kTrackSetByHand);
}

// Splits the track's present frames at the absent ones. Five frames with frame 2 absent give {0,
// 1} and {3, 4}. A run is opened only when a present frame turns up, so no run is empty, and a
// track absent throughout gives no runs.
std::vector<std::vector<std::int32_t>> TrackerPathRuns(const TrackerTracks& tracks, std::int32_t track,
                                                       std::int32_t frames) {
  std::vector<std::vector<std::int32_t>> runs;
  bool open = false;
  for (std::int32_t f = 0; f < frames; ++f) {
    if (tracks.TrackFlags(track, f) & kTrackAbsent) {
      open = false;
      continue;
    }
    if (!open) runs.emplace_back();
    open = true;
    runs.back().push_back(f);
  }
  return runs;
}
