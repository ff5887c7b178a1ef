// User items on the host's user views: a one-based item, the popup list
// opened and tracked with the headless mouse, and the image array on the
// plug-in's pictures.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"
#include "plugins/kit/ui/window.h"

namespace kitui {

namespace {

constexpr std::int16_t kAnchor = 10, kPopupView = 12, kOneBasedView = 16;

std::string N(std::int32_t v) { return std::to_string(v); }

class OneBasedItem : public CTWU_Item1 {
 public:
  using CTWU_Item1::CTWU_Item1;
  bool IsOneBased() const override { return true; }
  std::int32_t Stored() const { return value_; }
};

// A list of entries given as words: a leading '!' disables one, '+' checks it.
class WordList : public CTextBase {
 public:
  WordList(std::int32_t mode, const std::vector<std::string>& words) : CTextBase(mode) {
    for (std::string w : words) {
      Entry e;
      while (!w.empty() && (w[0] == '!' || w[0] == '+')) {
        (w[0] == '!' ? e.enabled : e.checked) = w[0] == '+';
        w.erase(0, 1);
      }
      e.text = w;
      entries.push_back(e);
    }
  }
  PStr255 GetText(std::int32_t i) const override { return PStrFrom(entries[std::size_t(i)].text.c_str()); }
  bool IsChecked(std::int32_t i) const override { return entries[std::size_t(i)].checked; }
  bool IsEnabled(std::int32_t i) const override { return entries[std::size_t(i)].enabled; }
  void SetChecked(std::int32_t i, bool on) override { entries[std::size_t(i)].checked = on; }
  std::int32_t Count() const override { return std::int32_t(entries.size()); }
  std::string Checks() const {
    std::string text;
    for (const Entry& e : entries) text += e.checked ? '1' : '0';
    return text;
  }
  struct Entry {
    std::string text;
    bool enabled = true, checked = false;
  };
  std::vector<Entry> entries;
};

Point CentreOf(const Rect16& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

void OneBasedCase(const Words&) {
  CTWU_Window window(kTestLayout, "Items");
  const TW_Control view = window.FindControl(kOneBasedView);
  OneBasedItem item(view);
  Log("one-based: type " + N(TW_GetControlType(view)) + " stored 0 reads " + N(ControlGetValue(view)));
  ControlSetValue(view, 5);
  Log("one-based: set 5 stores " + N(item.Stored()) + " reads " + N(ControlGetValue(view)));
}

// popup <mode> <where> <entry>...: the popup opened from the anchor with the
// entries, the mouse pressed on the anchor, moved along where (none, or
// steps below) and released.  The geometry comes from a first opening
// released at once.
void PopupCase(const Words& words) {
  if (words.size() < 3) return;
  CTWU_Window window(kTestLayout, "Popup");
  const TW_Dialog dialog = window.Dialog();
  TW_ShowDialogModeless(dialog);
  WordList list(std::atoi(words[1].c_str()), Words(words.begin() + 3, words.end()));
  const std::string checks = list.Checks();
  CTWU_Popup popup(window.FindControl(kPopupView));
  popup.SetList(&list);
  const TW_Control anchor = window.FindControl(kAnchor);
  const Rect16 anchorBounds = ControlGetBounds16(anchor);
  const Point start = CentreOf(anchorBounds);
  Released(dialog, start);
  popup.Open(anchor, 5, nullptr);
  const Rect16 frame = popup.Frame();
  // The measuring opening chose nothing: the checks are as given again.
  for (std::size_t i = 0; i < list.entries.size(); ++i) list.entries[i].checked = checks[i] == '1';

  // Steps apart by '+': eN the centre of entry N, withinN two points inside it.
  const std::string& where = words[2];
  std::vector<Point> path{start};
  for (std::size_t at = 0; at < where.size();) {
    const std::size_t end = std::min(where.find('+', at), where.size());
    const std::string step = where.substr(at, end - at);
    at = end + 1;
    if (step[0] == 'e') {
      path.push_back(CentreOf(popup.EntryRect(std::atoi(step.c_str() + 1))));
    } else if (step.rfind("within", 0) == 0) {
      const Rect16 e = popup.EntryRect(std::atoi(step.c_str() + 6));
      path.push_back(Point{e.left + 2, (e.top + e.bottom) / 2});
      path.push_back(Point{e.right - 3, (e.top + e.bottom) / 2});
    }
  }
  if (path.size() == 1) Released(dialog, start); else Drag(dialog, path);
  gHiliteRectCalls = 0;
  const std::int32_t chosen = popup.Open(anchor, 5, nullptr);
  Log("popup " + where + ": size " + N(frame.right - frame.left) + " " + N(frame.bottom - frame.top) + " -> " +
      N(chosen) + " checks " + list.Checks() + " highlights " + N(gHiliteRectCalls) + " shown " +
      N(TW_GetControlVisible(window.FindControl(kPopupView))));

  if (words[2] == "none" && list.Count() > 0) {
    // The drawn frame, as the dialog shows it.
    popup.Draw();
    const Rect16 f = popup.Frame();
    Log("popup frame: outline " + Hex(DialogPixel(dialog, f.left, f.top)) + " " +
        Hex(DialogPixel(dialog, f.right - 1, f.bottom - 1)) + " top-left " +
        Hex(DialogPixel(dialog, f.left + 1, f.top + 1)) + " " + Hex(DialogPixel(dialog, f.left + 5, f.top + 1)) +
        " bottom-right " + Hex(DialogPixel(dialog, f.right - 2, f.bottom - 2)) + " " +
        Hex(DialogPixel(dialog, f.right - 8, f.bottom - 2)));
  }
}

// gone: a popup destroyed while its dialog lives; the dialog then runs,
// showing and drawing the popup's view, and takes a click on it.
void GoneCase(const Words&) {
  CTWU_Window window(kTestLayout, "Gone");
  const TW_Control view = window.FindControl(kPopupView);
  auto popup = std::make_unique<CTWU_Popup>(view);
  const bool held = TW_GetControlExtraData(view) != 0;
  popup.reset();
  TW_SetControlVisible(view, 1);
  const bool ok = RunWith(window, 20, [](TW_Dialog dialog) {
    const TW_Control v = TW_FindControlByID(dialog, kPopupView);
    TW_InvalControl(v);
    const Rect16 r = ControlGetBounds16(v);
    Click(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Key(kKeyEscape);
  });
  Log("gone: held " + N(held) + " then " + N(TW_GetControlExtraData(view) != 0) + " run " + N(ok));
}

// images: an array given 25 ids, ids after a 0, and a picture only a 'cicn' holds.
void ImageArrayCase(const Words&) {
  std::vector<std::int16_t> ids(25, 16027);
  CTWU_ImgArr many(ids.data(), 25);
  int loaded = 0;
  for (int i = 0; i < 25; ++i) loaded += many.Get(i) != nullptr;
  const std::int16_t gap[] = {16027, 0, 16028};
  CTWU_ImgArr stopped(gap, 3);
  const std::int16_t icon[] = {16031};
  CTWU_ImgArr fallback(icon, 1);
  TW_Rect bounds{};
  TW_GetBufferBounds(fallback.GetBuffer(0), &bounds);
  const std::int16_t missing[] = {16027, 16099, 16028};
  CTWU_ImgArr ended(missing, 3);
  Log("images: 25 ids load " + N(loaded) + "; after a 0 " + N(stopped.Get(0) != nullptr) + N(stopped.Get(1) != nullptr) +
      N(stopped.Get(2) != nullptr) + "; cicn only " + N(fallback.Get(0) != nullptr) + " " +
      N(bounds.right - bounds.left) + " x " + N(bounds.bottom - bounds.top) + " pixel " +
      Hex(BufferPixel(fallback.GetBuffer(0), bounds.left + 2, bounds.top)) + "; after a missing one " +
      N(ended.Get(0) != nullptr) + N(ended.Get(1) != nullptr) + N(ended.Get(2) != nullptr));
}

}  // namespace kitui
