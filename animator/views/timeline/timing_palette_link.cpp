/*
 * Lets the timing palette read and edit the layout's markers and use its menus, ruler drawing and
 * time formats. The link keeps no data: calls go to the layout's shared module state, the time bar
 * functions or the views' drag services. A drag's steps are passed on to the views in the order
 * the palette reports them.
 */
#include "animator/views/timeline/timing_palette_link.h"

#include <string>

#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_time_bar.h"
#include "animator/palettes/timing_layout_services.h"
#include "animator/views/time_drag_services.h"

namespace {

// With three markers 0 to 2 pass, while -1 and 3 fail; with none, every index fails.
bool Inside(std::int32_t index) {
  return index >= 0 && std::size_t(index) < Layout_ModuleState().markers.size();
}

class TimingPaletteLink final : public TimingLayoutServices {
 public:
  std::int32_t MarkerCount() override { return std::int32_t(Layout_ModuleState().markers.size()); }
  double MarkerTime(std::int32_t index) override {
    return Inside(index) ? Layout_ModuleState().markers[std::size_t(index)].time : 0;
  }
  // Changes the time in place, so the marker keeps its index even if its time passes a
  // neighbour's.
  void SetMarkerTime(std::int32_t index, double time) override {
    if (Inside(index)) Layout_ModuleState().markers[std::size_t(index)].time = time;
  }
  bool MarkerLocked(std::int32_t index) override { return Inside(index) && TimeMarker_IsLocked(index); }
  std::string MarkerName(std::int32_t index) override {
    return Inside(index) ? Layout_ModuleState().markers[std::size_t(index)].name : std::string();
  }
  bool MarkersShown() override { return Layout_ModuleState().markersShown; }
  std::int32_t TimeDisplayMode() override { return Layout_ModuleState().timeDisplayMode; }
  void DrawTicks(FWDrawContext& context, const FWRect& rect, double origin, double scale) override {
    // The origin and scale are the caller's, so the palette's ruler can show another stretch of
    // time than the layout's.
    TimeBar_DrawRuler(context, rect, TimeBarView{origin, scale});
  }
  void DrawTimeFlag(FWDrawContext& context, const FWRect& rect, double origin, double scale,
                    double time) override {
    TimeBar_DrawTimeFlag(context, rect, TimeBarView{origin, scale}, TimeDisplayMode(), time);
  }
  void DrawMarkerFlag(FWDrawContext& context, const FWRect& rect, double origin, double scale,
                      std::int32_t index) override {
    TimeBar_DrawMarkerFlag(context, rect, TimeBarView{origin, scale}, TimeDisplayMode(), index);
  }
  FWRect TimeFlagBox(FWPoint at, double time) override {
    // The formatter fills in text and box together; only the box is wanted here.
    std::string text;
    FWRect box;
    TimeBar_FormatTime(TimeDisplayMode(), at, text, box, time);
    return box;
  }
  FWRect MarkerFlagBox(FWPoint at, std::int32_t index) override {
    std::string text;
    FWRect box;
    TimeBar_FormatMarkerNumber(at, text, box, index);
    return box;
  }
  bool MarkerMenu(std::int32_t index, FWPoint global) override {
    // The index is checked first, so the menu opens only for an existing marker. The address
    // passed is that of this method's own copy of the point.
    return Inside(index) && TimeMarker_PopupMenu(index, &global);
  }
  bool TimeMenu(FWPoint global) override { return Layout_MarkerMenu(global); }
  void ScrubBegin() override {
    // The services are looked up at each call, and without any the step does nothing.
    if (TimeDragServices* views = TimeDragViews::Get()) views->ScrubBegin();
  }
  void ScrubTimeChanged() override {
    if (TimeDragServices* views = TimeDragViews::Get()) views->ScrubStep();
  }
  void ScrubIdle() override {
    if (TimeDragServices* views = TimeDragViews::Get()) views->ScrubFinish();
  }
  void ScrubEnd() override {
    if (TimeDragServices* views = TimeDragViews::Get()) views->ScrubEnd();
  }
};

}  // namespace

void TimingPaletteLink_Install(bool install) {
  // One object made on the first call and kept until the program ends, so the installed pointer
  // stays valid; uninstalling only clears the pointer.
  static TimingPaletteLink link;
  TimingLayout::Install(install ? &link : nullptr);
}
