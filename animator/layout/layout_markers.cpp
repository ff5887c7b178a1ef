/*
 * Keeps the time markers as a list inside the shared layout module state and serves both their
 * menus and their stored form. Markers are addressed by position in that list, so deleting one
 * renumbers those after it. Each popup function only turns the menu's answer into an item number
 * and hands it to the matching Choose function, which makes the change. Names are held to 255
 * bytes on adding, renaming and writing. Reading builds a separate list first and replaces the
 * current one only once the whole payload has passed its checks.
 */
#include "animator/layout/layout_markers.h"

#include <algorithm>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/layout/layout_model.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

constexpr std::int32_t kMarkerMenu = 535;
constexpr std::int32_t kTimeFlagMenu = 216;
constexpr std::uint32_t kLocked = 1u << 0;
constexpr std::uint32_t kSelected = 1u << 1;
// The stored name field is one byte longer than the longest name.
constexpr std::uint32_t kNameField = 256;
constexpr std::int32_t kNameMaximum = 255;

std::vector<TimeMarker>& Markers() { return Layout_ModuleState().markers; }

// Turns a list position into a pointer, or null when it is out of range, which is how the
// functions below ignore a bad index. The pointer points into the vector, so adding or deleting
// markers can invalidate it.
TimeMarker* At(std::int32_t index) {
  auto& list = Markers();
  return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

// The name cut to 255 bytes without splitting a character.
std::string Fitted(const std::string& name) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character sits at bytes
  // 254 and 255, the cut at 255 would split it, so n steps back to 254 and the whole character
  // goes.
  if (name.size() <= std::size_t(kNameMaximum)) return name;
  std::size_t n = std::size_t(kNameMaximum);
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The item of a resource popup's answer: entries without commands answer
// the menu id in the high half and the entry in the low one.
std::int32_t ItemOf(std::int32_t answer, std::int32_t menu) {
  // For menu 535, an answer of 535 * 65536 + 4 gives item 4. An answer whose high half is another
  // number gives 0, which both Choose functions treat as no choice.
  return (answer >> 16) == menu ? (answer & 0xffff) : 0;
}

}  // namespace

void TimeMarkers_Add(double time, const std::string& name) { TimeMarkers_AddWithFlags(time, name, 0); }

void TimeMarkers_AddWithFlags(double time, const std::string& name, std::uint32_t flags) {
  Markers().push_back({time, Fitted(name), flags});
  // Adding a marker also turns marker display on, so a new marker is not left hidden. This applies
  // to markers read from a payload too.
  Layout_ModuleState().markersShown = true;
}

void TimeMarkers_Delete(std::int32_t index) {
  if (At(index)) Markers().erase(Markers().begin() + index);
}

void TimeMarkers_Clear() { Markers().clear(); }

bool TimeMarker_IsLocked(std::int32_t index) { return At(index) && (At(index)->flags & kLocked); }
bool TimeMarker_IsSelected(std::int32_t index) { return At(index) && (At(index)->flags & kSelected); }

void TimeMarker_SetSelected(std::int32_t index, bool on) {
  if (TimeMarker* m = At(index)) m->flags = on ? m->flags | kSelected : m->flags & ~kSelected;
}

std::int32_t TimeMarkers_SelectedRange(double* first, double* last, std::int32_t* firstIndex,
                                       std::int32_t* lastIndex) {
  std::int32_t count = 0;
  const auto& list = Markers();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!(list[i].flags & kSelected)) continue;
    const double t = list[i].time;
    // The count test comes first so that the caller's outputs are not read before the first
    // selected marker has filled them. The strict comparisons keep the earlier list entry on equal
    // times.
    if (count == 0 || t < *first) *first = t, *firstIndex = std::int32_t(i);
    if (count == 0 || t > *last) *last = t, *lastIndex = std::int32_t(i);
    ++count;
  }
  return count;
}

MarkerPopupModify::~MarkerPopupModify() = default;

void MarkerPopupModify::Prepare(FWPopupMenu* popup) {
  // The check call counts entries from zero: its 4 is the entry that TimeMarker_Choose receives as
  // item 5.
  if (popup && popup->GetMenu() && TimeMarker_IsLocked(index_)) popup->GetMenu()->SetItemChecked(4, true);
}

bool TimeMarker_Choose(std::int32_t index, std::int32_t item) {
  TimeMarker* marker = At(index);
  if (!marker) return false;
  switch (item) {
    case 1: TimeMarkers_Delete(index); return true;
    case 2: TimeMarkers_Clear(); return true;
    case 4: {
      AskForNameServices* dialogs = AskForNameDialogs::Get();
      std::string name = marker->name;
      if (!dialogs || !dialogs->AskForName(name, kNameMaximum)) return false;
      marker->name = Fitted(name);
      return true;
    }
    // The lock bit flips, but the answer is false because neither the list nor a name changed.
    case 5: marker->flags ^= kLocked; return false;
    default: return false;
  }
}

bool TimeMarker_PopupMenu(std::int32_t index, const FWPoint* point) {
  if (!At(index)) return false;
  MarkerPopupModify prep(index);
  return TimeMarker_Choose(index, ItemOf(FWPopUpMenuResource(kMarkerMenu, 0, 0, point, &prep), kMarkerMenu));
}

bool Layout_MarkerMenuChoose(std::int32_t item) {
  LayoutModuleState& module = Layout_ModuleState();
  switch (item) {
    case 1: {
      AskForNameServices* dialogs = AskForNameDialogs::Get();
      std::string name = "Marker";
      if (!dialogs || !dialogs->AskForName(name, kNameMaximum)) return false;
      TimeMarkers_Add(gProjectTime.currentTime, name);
      return true;
    }
    case 2: module.markersShown = !module.markersShown; return true;
    case 4:
    case 5:
    case 6: {
      // Items 4, 5 and 6 stand for display modes 0, 1 and 2, the reverse of the sum in
      // Layout_MarkerMenu that picks the checked entry. Choosing the current mode again reports no
      // change.
      const std::int16_t mode = std::int16_t(item - 4);
      if (mode == module.timeDisplayMode) return false;
      module.timeDisplayMode = mode;
      return true;
    }
    default: return false;
  }
}

bool Layout_MarkerMenu(const FWPoint& point) {
  const std::int32_t checked = 4 + Layout_ModuleState().timeDisplayMode;
  return Layout_MarkerMenuChoose(ItemOf(FWPopUpMenuResource(kTimeFlagMenu, 0, checked, &point, nullptr),
                                        kTimeFlagMenu));
}

void TimeMarkers_WriteChunk(Atlas::Strm_Stream& s) {
  const auto& list = Markers();
  Atlas::Strm_Write32(s, 2);
  Atlas::Strm_Write32(s, std::uint32_t(list.size()));
  for (const TimeMarker& m : list) {
    const std::string name = Fitted(m.name);
    const bool wide = !IsAscii(name);
    Atlas::Strm_WriteDouble(s, m.time);
    // The fixed field is written for every name. A name with bytes beyond ASCII is followed by a
    // wide copy, and the flag before the field tells the reader to expect it.
    Atlas::Strm_Write32(s, m.flags);
    Atlas::Strm_Write32(s, wide ? 1 : 0);
    Atlas::Strm_WritePString(s, FWDynamicString(name.c_str()), kNameField);
    if (wide) Atlas::Strm_WriteWideString(s, FWDynamicString(name.c_str()));
  }
}

void TimeMarkers_ReadChunk(Atlas::Strm_Stream& s, std::uint32_t size) {
  if (size < 8 || size > Atlas::Strm_BytesLeft(s)) throw Atlas::Strm_FormatErrorX();
  const std::uint32_t end = s.GetPosition() + size;
  const std::uint32_t version = Atlas::Strm_Read32(s);
  const std::uint32_t count = Atlas::Strm_Read32(s);
  if (version != 1 && version != 2) throw Atlas::Strm_FormatErrorX();
  // Each marker takes at least its fixed fields: the count must fit.
  const std::uint64_t fixed = 8 + (version == 2 ? 4 : 0) + 4 + kNameField;
  // A version 2 marker takes at least 8 + 4 + 4 + 256 = 272 bytes, a version 1 marker 268 as it
  // has no flags. The product is taken in 64 bits so a huge count cannot wrap past the test, which
  // also bounds the reserve below.
  if (std::uint64_t(count) * fixed > std::uint64_t(end - s.GetPosition())) throw Atlas::Strm_FormatErrorX();
  std::vector<TimeMarker> read;
  read.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    TimeMarker m;
    m.time = Atlas::Strm_ReadDouble(s);
    m.flags = version == 2 ? Atlas::Strm_Read32(s) : 0;
    const bool wide = Atlas::Strm_Read32(s) == 1;
    FWDynamicString name;
    Atlas::Strm_ReadPString(s, name, kNameField, kNameField);
    if (wide) {
      if (end - s.GetPosition() < 8) throw Atlas::Strm_FormatErrorX();
      FWDynamicString unicode;
      // The wide form is preferred; it must end inside the payload.
      const std::uint32_t at = s.GetPosition();
      // Looks ahead at the wide string's two leading numbers to check its byte count against the
      // payload, then goes back so that Strm_ReadWideString starts at its beginning. If that read
      // answers false, the name from the fixed field stays.
      Atlas::Strm_Read32(s);
      const std::uint32_t bytes = Atlas::Strm_Read32(s);
      if (bytes > end - s.GetPosition()) throw Atlas::Strm_FormatErrorX();
      s.SetPosition(at);
      if (Atlas::Strm_ReadWideString(s, unicode, 4 * kNameMaximum)) name = unicode;
    }
    // A name of another program, or cut by the field, may hold bytes of no UTF-8.
    m.name = FWWholeUtf8(std::string_view(name.Data(), name.Length()), std::uint32_t(kNameMaximum));
    read.push_back(std::move(m));
  }
  if (s.GetPosition() > end) throw Atlas::Strm_FormatErrorX();
  // Nothing has touched the live list until here, so an exception above leaves it as it was.
  TimeMarkers_Clear();
  for (const TimeMarker& m : read) TimeMarkers_AddWithFlags(m.time, m.name, m.flags);
}
