#pragma once
// Time markers: the program's list (in insertion order), its operations,
// the context menus of a marker and of the current-time flag, and the
// 'kmrk' payload the workspace chunks keep the list in.
#include <cstdint>
#include <string>

#include "base/fw_rect.h"
#include "framework/resource_popup_menus.h"

namespace Atlas {
class Strm_Stream;
}

void TimeMarkers_Add(double time, const std::string& name);
void TimeMarkers_AddWithFlags(double time, const std::string& name, std::uint32_t flags);
void TimeMarkers_Delete(std::int32_t index);
void TimeMarkers_Clear();
bool TimeMarker_IsLocked(std::int32_t index);
bool TimeMarker_IsSelected(std::int32_t index);
void TimeMarker_SetSelected(std::int32_t index, bool on);
// The number of selected markers: the earliest and latest of them (the
// first in list order wins ties); the outputs stay as they were for none.
std::int32_t TimeMarkers_SelectedRange(double* first, double* last, std::int32_t* firstIndex,
                                       std::int32_t* lastIndex);

// Menu 535 for the marker at the global point; true when the list or a name
// changed.  TimeMarker_Choose acts on an item as the menu does.
bool TimeMarker_PopupMenu(std::int32_t index, const FWPoint* point);
bool TimeMarker_Choose(std::int32_t index, std::int32_t item);
// Checks the lock entry (the fifth) of a locked marker's menu.
class MarkerPopupModify : public FWMenuPopupPrep {
 public:
  explicit MarkerPopupModify(std::int32_t index) : index_(index) {}
  ~MarkerPopupModify() override;
  void Prepare(FWPopupMenu* popup) override;

 private:
  std::int32_t index_;
};

// Menu 216 of the current-time flag at the point: a new marker, marker
// display, the time display mode; true when something changed.
// Layout_MarkerMenuChoose acts on an item as the menu does.
bool Layout_MarkerMenu(const FWPoint& point);
bool Layout_MarkerMenuChoose(std::int32_t item);

// The 'kmrk' payload: version 2, the count, then each marker.  Reading a
// damaged payload raises the stream's format error and keeps the markers.
void TimeMarkers_WriteChunk(Atlas::Strm_Stream& s);
void TimeMarkers_ReadChunk(Atlas::Strm_Stream& s, std::uint32_t size);
