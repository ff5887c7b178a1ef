#pragma once
// The window records of a project: one FORM 'wndw' per program window
// (the view windows of kinds 1 to 4, the layout window 101 and the path
// window 102) with its placement, and for a view window its ruler switch,
// view options, view set settings and six views (the camera window: its
// one view and the view element).  Reading applies a record to the open
// window of its kind and leaves an absent window alone.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "animator/files/layout_state_chunks.h"
#include "animator/files/project_forms.h"

class ViewSet;
struct ViewRecord;
namespace Atlas {
class Strm_Stream;
}

// The kinds written, in file order.
constexpr std::array<std::int32_t, 6> kWindowRecordKinds = {1, 2, 3, 4, 101, 102};

// One view as a record stores it: the world rectangle, scale and offset.
struct StoredView {
  double x1 = -100, y1 = -100, x2 = 100, y2 = 100;
  double scale = 1, offsetX = 0, offsetY = 0;
  bool present = false;  // a 'w2dt' named it
};

// A 'wndw' as read, before it is applied.
struct WindowState {
  std::uint16_t kind = 1;
  bool visible = false;
  std::int16_t x = 10, y = 50, width = 100, height = 100;
  bool rulers = false;
  std::int32_t options = -1;  // 'dspO'
  // The view set's values; -1 where none was read ('dspF' and 'pltm' 0).
  std::int32_t current = -1, shadeMode = -1, displayFlags = 0, spareA = -1, spareB = -1, lightMode = 0;
  std::int32_t lightSetPosition = 0;  // 1-based in the selection set list; 0 none
  bool sawViewElement = false;
  std::int32_t viewElementKind = 0, viewElementIndex = 0;
  std::int32_t viewNumber = -1;  // 'w2di'
  std::array<StoredView, 7> views;  // slot 0 the camera window's current view
  // The layout window's 'pjww' over its state when the record was read.
  std::optional<LayoutStateRecord> layoutState;
  // The path window's 'pedt' body, taken by the window when it is applied.
  std::optional<std::vector<std::uint8_t>> pathState;
};

void WriteWindowState(Atlas::Strm_Stream& s, std::int32_t kind);
void WriteViewSetSettings(Atlas::Strm_Stream& s, const ViewSet& set);
void WriteViewRecord(Atlas::Strm_Stream& s, const ViewRecord& view);
void WriteViewForm(Atlas::Strm_Stream& s, const ViewSet& set, std::int32_t n);

// A 'wndw' body of `size` bytes of a file of the version (reals are 10-byte
// extended ones below version 210); the stream is bounded to it.
WindowState ParseWindowState(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// A 'w2dt' body into its slot of `views` (views 1 to 6 only).
void ReadViewForm(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version, std::array<StoredView, 7>& views);
// The older 'w2dh' (horizontal) or 'w2dv' (vertical) body into view 1.
void ReadViewFormAxis(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version, bool vertical,
                      std::array<StoredView, 7>& views);
// Applies a record to the open window of its kind (nothing when there is
// none) for a file of the version.  The light set is taken once the
// project's selection sets are read (ViewWindowRecords_FinishRead).
void ApplyWindowState(const WindowState& state, std::int16_t version);
void ReadWindowState(Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context);
// After the read: the light sets the records named, by their positions; for
// records of a project up to version 3014 the panes that version had not
// yet, made from the front and top windows' panes.
void ViewWindowRecords_FinishRead();
// Whether the last project read placed the window kind from its record
// (older projects carry none); forgotten when the project closes.
bool ViewWindowRecords_Placed(std::int32_t kind);
void ViewWindowRecords_ForgetPlacements();

// The 'wndw' writer (every kind in order) and reader.
void WriteWindowStates(Atlas::Strm_Stream& s);
