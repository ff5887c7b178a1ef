// The drawn scroll bar on its user view, driven by the headless mouse; its
// pictures are read back from an image buffer it is drawn into.
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/drawing.h"
#include "plugins/kit/ui/scroller.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"
#include "plugins/kit/ui/window.h"

namespace kitui {

namespace {

constexpr std::int16_t kScrollerView = 13;

std::string N(std::int32_t v) { return std::to_string(v); }

// The scroller drawn into a buffer the size of the dialog.
class Canvas {
 public:
  Canvas() {
    TW_Rect bounds;
    TW_SetRect(&bounds, 0, 0, 400, 300);
    buffer_ = TW_MakeImageBuffer(&bounds);
    context_ = TW_MakeContextForImageBuffer(buffer_);
  }
  ~Canvas() {
    TW_DestroyContext(context_);
    TW_DestroyImageBuffer(buffer_);
  }
  void Draw(CScroller& scroller) {
    const TW_Context saved = GetCurrentContext();
    SetCurrentContext(context_);
    scroller.Draw();
    SetCurrentContext(saved);
  }
  // The ground of a picture drawn at part's place, clear of its border,
  // its arrow and its bevel; the track's above the second arrow, off the
  // tile's dots and the thumb.
  std::string Ground(const CScroller& scroller, int part) const {
    const TW_Rect& r = scroller.Part(part);
    if (part != 3) {
      const std::int32_t inset = part == 2 ? 4 : 1;
      return Hex(BufferPixel(buffer_, r.left + inset, r.top + inset));
    }
    const TW_Rect& thumb = scroller.Part(2);
    std::int32_t v = scroller.Part(1).top - 1;
    while (v > r.top && ((1 + (v - r.top) % 16) % 4 == 0 || (v >= thumb.top && v < thumb.bottom))) --v;
    return Hex(BufferPixel(buffer_, r.left + 1, v));
  }
  std::string At(std::int32_t h, std::int32_t v) const { return Hex(BufferPixel(buffer_, h, v)); }

 private:
  TW_ImageBuffer buffer_ = nullptr;
  TW_Context context_ = nullptr;
};

// Counts the reports; at the first, the tracked part as it is drawn.
class Owner : public CScrollerOwner {
 public:
  void ScrollerChanged(CScroller& scroller, std::int32_t value) override {
    ++reports;
    values += " " + N(value);
    if (reports == 1) {
      canvas.Draw(scroller);
      for (int part = 0; part < 4; ++part) pressed += " " + canvas.Ground(scroller, part);
    }
  }
  int reports = 0;
  std::string values, pressed;
  Canvas canvas;
};

Point CentreOf(const TW_Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string Span(const TW_Rect& r) { return N(r.top) + "-" + N(r.bottom); }

}  // namespace

// scroller damaged: the pictures of image base 17027 are cut, empty or
// garbage; what loads, the parts' places, a drawing and a click on the
// first arrow.
void DamagedScroller(CTWU_Window& window, const Words&) {
  const TW_Control view = window.FindControl(kScrollerView);
  TW_Rect bounds{};
  TW_GetControlBounds(view, &bounds);
  Owner owner;
  CScroller scroller(&owner, bounds, 3, 1, 17027);
  scroller.SetRange(0, 10, 5);
  std::string loaded;
  for (int slot = 0; slot < CTWU_ImgArr::kSlots; ++slot) loaded += N(scroller.Get(slot) != nullptr);
  Canvas canvas;
  canvas.Draw(scroller);
  // Where the first arrow's picture would stand.
  const Point centre{scroller.Part(3).left + 5, scroller.Part(3).top + 4};
  Released(window.Dialog(), centre);
  const bool taken = scroller.Track(centre.h, centre.v, view);
  Log("scroller damaged: loaded " + loaded + " parts " + Span(scroller.Part(0)) + " " + Span(scroller.Part(1)) +
      " " + Span(scroller.Part(2)) + " click taken " + N(taken) + " value " + N(scroller.Value()) + " reports " +
      N(owner.reports));
}

// scroller disabled | hold | hold-second | reenter | thumb-end | thumb-start
// | page-up | page-down: a vertical scroller on its view, 0 to 10 at 5 with a page of 3
// (0 to 0 when disabled).
void ScrollerCase(const Words& words) {
  if (words.size() < 2) return;
  const std::string& what = words[1];
  CTWU_Window window(kTestLayout, "Scroller");
  const TW_Dialog dialog = window.Dialog();
  TW_ShowDialogModeless(dialog);
  if (what == "damaged") return DamagedScroller(window, words);
  const TW_Control view = window.FindControl(kScrollerView);
  TW_Rect bounds{};
  TW_GetControlBounds(view, &bounds);
  Owner owner;
  CScroller scroller(&owner, bounds, 3, 1, -1);
  scroller.SetRange(0, what == "disabled" ? 0 : 10, 5);
  const Point arrow0 = CentreOf(scroller.Part(0)), arrow1 = CentreOf(scroller.Part(1)),
              thumb = CentreOf(scroller.Part(2));
  const TW_Rect& track = scroller.Part(3);

  if (what == "disabled") {
    Canvas canvas;
    canvas.Draw(scroller);
    // Where a thumb would stand below the first arrow, the track shows.
    Log("scroller disabled: parts" + std::string(" ") + canvas.Ground(scroller, 0) + " " + canvas.Ground(scroller, 1) +
        " below the arrow " + canvas.At(track.left + 1, scroller.Part(0).bottom + 2));
    Released(dialog, arrow0);
    const bool taken = scroller.Track(arrow0.h, arrow0.v, view);
    Log("scroller disabled: click taken " + N(taken) + " value " + N(scroller.Value()) + " reports " +
        N(owner.reports));
    return;
  }
  std::vector<Point> path;
  if (what == "hold") path = {arrow0, arrow0};
  else if (what == "hold-second") path = {arrow1, arrow1};
  else if (what == "reenter") path = {arrow0, {arrow0.h, arrow0.v + 40}, arrow0};
  else if (what == "thumb-end") path = {thumb, {thumb.h, thumb.v + 20}, {thumb.h, 1000}};
  else if (what == "thumb-start") path = {thumb, {thumb.h, -1000}};
  else if (what == "page-up") path = {{thumb.h, scroller.Part(2).top - 2}, {thumb.h, scroller.Part(2).top - 2}};
  else if (what == "page-down") path = {{thumb.h, scroller.Part(2).bottom + 2}, {thumb.h, scroller.Part(2).bottom + 2}};
  else return;
  Drag(dialog, path);
  const bool taken = scroller.Track(path[0].h, path[0].v, view);
  Log("scroller " + what + ": taken " + N(taken) + " value " + N(scroller.Value()) + " reports " + N(owner.reports) +
      " (" + owner.values.substr(1) + ") flags " + N(std::int32_t(scroller.Flags())));
  Log("scroller " + what + ": first report drew" + owner.pressed);
  Log("scroller " + what + ": arrows " + Span(scroller.Part(0)) + " " + Span(scroller.Part(1)) + " thumb " +
      Span(scroller.Part(2)));
}

}  // namespace kitui
