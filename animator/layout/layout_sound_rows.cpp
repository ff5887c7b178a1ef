/*
 * Selects a span of a sound or moves the sound by dragging in its time-bar row. SoundRow_Press
 * finds what was hit and a time for it; the caller hands both to SoundRow_Drag, which places the
 * cell anew and runs the matching drag. Both drags record the old values for undo before they
 * change the sound through SoundElementServices, and redraw through one TimeDragSession.
 * SoundRows_DrawOver is separate: it finds the shown rows of a sound and lets a callback paint
 * over them.
 */
#include "animator/layout/layout_sound_rows.h"

#include <algorithm>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_window_services.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_sound_strip.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/undo_services.h"
#include "animator/views/time_drag_services.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

// Undo fields of a sound: its start time and the two ends of its span.
constexpr std::int32_t kFieldSoundStart = 20;
constexpr std::int32_t kFieldSoundIn = 24;
constexpr std::int32_t kFieldSoundOut = 25;

struct SoundPlace {
  TimeBarCellPlace cell;
  Element* sound = nullptr;
  SoundElementServices* sounds = nullptr;
  FWRect strip;
};

// Accepts only cells with sub code 4 or 5 that hold a sound element, and needs the sound services.
// On false, out may be partly filled and must not be used.
bool PlaceSound(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell, SoundPlace& out) {
  if (!TimeBar_PlaceCell(model, slot, row, cell, out.cell)) return false;
  const std::int32_t sub = out.cell.cell->SubCode();
  out.sound = out.cell.cell->object;
  out.sounds = SoundElements::Get();
  if ((sub != 4 && sub != 5) || !out.sound || out.sound->kind != kKindSound || !out.sounds) return false;
  return SoundStrip_Rect(out.sound, out.cell.rect, out.cell.view, true, out.strip);
}

double PerPixel(const TimeBarView& view) { return view.scale > 0 ? 1 / view.scale : 0; }
// The scale is pixels per unit of time: with firstTime 2 and scale 50, a point 100 pixels right of
// the edge is at time 4. A scale of 0 or less gives firstTime instead of a division by zero.
double TimeAt(const TimeBarView& view, const FWRect& rect, std::int32_t x) {
  return view.scale > 0 ? view.firstTime + (x - rect.left) / view.scale : view.firstTime;
}

// Snapping a sound's times: keys mode rounds to the decade.
double Snap(const SoundPlace& p, std::int32_t x, std::int16_t mode) {
  return Layout_SnapTime(TimeAt(p.cell.view, p.cell.rect, x), PerPixel(p.cell.view), mode == kSnapKeys ? kSnapFree : mode,
                         true);
}

// Without an undo service nothing is recorded and the drag goes on.
void Record(Element* sound, std::int32_t field, double value) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(sound, field, 8, &value);
}

// Ends the facade the move drag turned on, on every path.
struct FacadeScope {
  SoundElementServices* sounds;
  Element* sound;
  // Set only by a drag that switched the facade on, so one that was already active stays active
  // afterwards.
  bool turnedOn = false;
  ~FacadeScope() {
    if (turnedOn) sounds->SoundFacade_SetActive(sound, false);
  }
};

// pressTime, fixed, first and last count from the sound's start, while the services take times
// with the start added. Shift keeps the far end of the old span: with start 10 and span 12 to 14,
// a press at 1 fixes 4, and the span becomes 11 to 14.
std::int32_t SelectSpan(SoundPlace& p, FWWindow* window, std::int16_t snapMode, FWPoint press, double pressTime,
                        TimeDragSession& session) {
  SoundElementServices& sounds = *p.sounds;
  const double start = sounds.SoundElementStartTime(p.sound);
  const double length = sounds.SoundElement_Length(p.sound);
  double in = 0, out = 0;
  sounds.SoundElement_GetSelection(p.sound, in, out);
  session.BeginStep();
  Record(p.sound, kFieldSoundIn, in);
  Record(p.sound, kFieldSoundOut, out);
  const bool shift = FWIsKeyDown(FWKey::kShift) != 0;
  double fixed = pressTime;
  if (shift) {
    if (pressTime < in - start) fixed = out - start;
    else if (pressTime > out - start) fixed = in - start;
    else return kSoundPressStrip;  // inside the span: nothing changes
  } else {
    // Without Shift the old span is emptied at once, and the new one grows from the press.
    sounds.SoundElement_SetSelection(p.sound, start, start);
    session.Redraw();
  }
  double first = in - start, last = out - start;
  FWPoint lastPoint = press;
  const auto track = [&](FWPoint mouse) {
    const double t = Snap(p, mouse.h, snapMode) - start;
    // The span is held within 0 and the sound's length, however far the mouse goes.
    first = std::max(0.0, std::min(fixed, t));
    last = std::min(length, std::max(fixed, t));
    // With Shift the sound keeps its old span during the drag and gets the new one after the
    // release.
    if (!shift) sounds.SoundElement_SetSelection(p.sound, start + first, start + last);
    session.Redraw();
  };
  track(press);
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    // Only horizontal movement changes the span, so vertical movement causes no redraw.
    if (mouse.h == lastPoint.h) continue;
    lastPoint = mouse;
    track(mouse);
  }
  sounds.SoundElement_SetSelection(p.sound, start + first, start + last);
  return kSoundPressStrip;
}

std::int32_t MoveSound(SoundPlace& p, FWWindow* window, std::int16_t snapMode, FWPoint press, double pressTime,
                       TimeDragSession& session) {
  SoundElementServices& sounds = *p.sounds;
  TimeDragServices* views = TimeDragViews::Get();
  // A press without movement leaves here, before an undo step is begun.
  if (!views || !views->FWWaitMouseMoved(window, press)) return kSoundPressBand;
  const double start = sounds.SoundElementStartTime(p.sound);
  session.BeginStep();
  Record(p.sound, kFieldSoundStart, start);
  // Tracked times are snapped too, so in frames mode the offset is measured from the snapped
  // press. In free mode, a start of 10 pressed at 12.3 gives offset -2.3, and the mouse at 15 puts
  // the start at 12.7.
  const double anchor = snapMode == kSnapFrames ? Time_SnapToFrame(pressTime) : pressTime;
  const double offset = start - anchor;
  // Declared before the facade is switched on, so that its destructor switches it off however the
  // function is left.
  FacadeScope facade{&sounds, p.sound};
  if (!sounds.SoundFacade_IsActive(p.sound)) {
    sounds.SoundFacade_SetActive(p.sound, true);
    facade.turnedOn = true;
  }
  double now = start;
  session.Track(window, press, [&](FWPoint mouse) {
    now = Snap(p, mouse.h, snapMode) + offset;
    sounds.SoundElementSetStartTime(p.sound, now);
    session.Redraw();
  });
  sounds.SoundElementSetStartTime(p.sound, now);
  return kSoundPressBand;
}

}  // namespace

std::int32_t SoundRow_Press(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                            std::int16_t snapMode, FWPoint press, double* time) {
  SoundPlace p;
  if (!PlaceSound(model, slot, row, cell, p)) return kSoundPressNothing;
  // The strip is tested before the band. Its time counts from the sound's start and is snapped;
  // the band's is neither, as MoveSound does its own snapping. On a miss *time is not written.
  if (p.strip.Contains(press)) {
    if (time) *time = Snap(p, press.h, snapMode) - p.sounds->SoundElementStartTime(p.sound);
    return kSoundPressStrip;
  }
  if (SoundStrip_MoveBand(p.strip).Contains(press)) {
    if (time) *time = TimeAt(p.cell.view, p.cell.rect, press.h);
    return kSoundPressBand;
  }
  return kSoundPressNothing;
}

std::int32_t SoundRow_Drag(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int16_t snapMode,
                           std::int32_t slot, std::int32_t row, std::int32_t cell, FWPoint press,
                           std::int32_t pressResult, double pressTime) {
  SoundPlace p;
  // The cell is looked up again, so a row that no longer shows a sound ends the drag before a
  // session is opened.
  if (!PlaceSound(model, slot, row, cell, p)) return kSoundPressNothing;
  TimeDragSession session(model, context, slot, true);
  if (pressResult == kSoundPressStrip) return SelectSpan(p, window, snapMode, press, pressTime, session);
  if (pressResult == kSoundPressBand) return MoveSound(p, window, snapMode, press, pressTime, session);
  return kSoundPressNothing;
}

bool SoundRows_DrawOver(const Element* sound, const SoundRowDraw& draw) {
  LayoutViewState* view = Layout_ViewState();
  LayoutModel* model = view ? view->model : nullptr;
  LayoutWindowServices* window = LayoutWindowDrawing::Get();
  if (!model || !window || !sound) return false;
  // The rows on the screen whose time bar shows the sound.
  struct Place {
    FWRect row, clip;
    TimeBarView view;
  };
  // Gathered first so that one drawing call covers the rows in all shown panes, and so that
  // nothing is drawn when no row shows the sound.
  std::vector<Place> places;
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  for (std::int32_t slot = 1; slot <= model->grid.paneCount; ++slot) {
    const LayoutPane* pane = model->grid.Pane(slot);
    if (!pane || !pane->shown) continue;
    // Rows count from 1, so a smaller topRow is raised.
    for (std::int32_t row = std::max(model->grid.topRow, 1); row <= last; ++row) {
      const LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row);
      for (std::int32_t cell = 1; r && cell <= r->CellCount(); ++cell) {
        TimeBarCellPlace place;
        if (!TimeBar_PlaceCell(model, slot, row, cell, place)) continue;
        const std::int32_t sub = place.cell->SubCode();
        if ((sub == 4 || sub == 5) && place.cell->object == sound) places.push_back({place.rect, pane->rect, place.view});
      }
    }
  }
  if (places.empty()) return false;
  window->LayoutWindow_DrawNow([&](FWDrawContext& context) {
    for (const Place& p : places) draw(context, p.row, p.clip, p.view.firstTime, p.view.scale);
  });
  return true;
}
