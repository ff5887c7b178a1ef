/*
 * Answers the TW_ calls from memory, so window code can run without a real host. They work on the
 * one live TestHost reached through gHost, and handles are plain pointers to its objects, cast
 * back on entry. Drawing goes from a context through Fill into a surface's pixels, clipped to its
 * bounds. A test builds a TestHost, adds controls, scripts the input in user and mouse, runs the
 * code and then reads calls, fields and pixels.
 */
#include "ui_test_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Set by the TestHost constructor and cleared by its destructor. It is used without a null check,
// so a TestHost must exist before the code under test calls in.
TestHost* gHost = nullptr;

// A context draws into one surface with its own pen and colours.
struct TestContext {
  // Borrowed: deleting a context leaves the surface alone, and the surface must outlive any
  // drawing through it.
  TestSurface* surface = nullptr;
  TW_Color fore{0, 0, 0};
  TW_Color back{255, 255, 255};
  std::int32_t penH = 0, penV = 0;
};

// Packs the channels as 0xRRGGBB, the form the surfaces store: red 255, green 128, blue 0 gives
// 0xFF8000.
std::uint32_t Pixel(const TW_Color& c) { return (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) | c.blue; }

// Looks the handle up before it is cast, so one that is null or no longer in the live list gives
// null and the drawing calls do nothing.
TestContext* Ctx(TW_Context c) {
  auto& live = gHost->contexts;
  if (!c || std::find(live.begin(), live.end(), static_cast<void*>(c)) == live.end()) return nullptr;
  return reinterpret_cast<TestContext*>(c);
}

// Right and bottom are left out, so an empty rectangle, or one outside the surface, writes
// nothing. The index counts from the surface's own origin: with bounds {10, 20, 14, 30}, h 12 and
// v 21 give (21 - 20) * 4 + 2 = 6.
void Fill(TestSurface& s, const TW_Rect& r, std::uint32_t value) {
  for (std::int32_t v = std::max(r.top, s.bounds.top); v < std::min(r.bottom, s.bounds.bottom); ++v)
    for (std::int32_t h = std::max(r.left, s.bounds.left); h < std::min(r.right, s.bounds.right); ++h)
      s.pixels[std::size_t(v - s.bounds.top) * std::size_t(s.bounds.right - s.bounds.left) +
               std::size_t(h - s.bounds.left)] = value;
}

void Count(const char* name) { ++gHost->calls[name]; }

// length comes in as the buffer's capacity and goes out as the bytes copied, without the
// terminator: capacity 4 and "Settings" give "Set" and 3.
void CopyOut(const std::string& text, char* buffer, std::int32_t* length) {
  // One byte is held back for the terminator, and the max keeps a capacity of 0 from becoming a
  // huge unsigned count. The zero byte is written even then, so the buffer needs room for at least
  // one.
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(std::max(*length - 1, 0)));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  *length = std::int32_t(n);
}

// Draw-immediate has to be noted at the change itself: grip tracking switches it on just around
// the redraw, and a later look would find it off again.
void Changed(TestControl& c) { c.drawImmediateAtChange = c.drawImmediate; }

}  // namespace

// Takes surface coordinates. at() checks only the vector's end, so an h past the right edge can
// land in the next row; callers keep within bounds.
std::uint32_t TestSurface::At(std::int32_t h, std::int32_t v) const {
  return pixels.at(std::size_t(v - bounds.top) * std::size_t(bounds.right - bounds.left) + std::size_t(h - bounds.left));
}

// A second host throws before gHost is touched, so the first goes on answering.
TestHost::TestHost() {
  if (gHost) throw std::logic_error("one test host at a time");
  gHost = this;
  dialogSurface.bounds = TW_Rect{0, 0, 64, 64};
  dialogSurface.pixels.assign(64 * 64, 0xFFFFFF);
}

// Frees what the tested code left behind. A window under test must be gone by now, since its
// destructor calls back into the host. Pictures go with buffers, where AddPicture lists them too.
TestHost::~TestHost() {
  for (void* c : contexts) delete static_cast<TestContext*>(c);
  for (TestSurface* b : buffers) delete b;
  for (TestControl* c : controls) delete c;
  gHost = nullptr;
}

// The handle is the address of the dialog's surface, which is why TW_MakeContextForDialog can cast
// it straight back.
TW_Dialog TestHost::Dialog() { return reinterpret_cast<TW_Dialog>(&dialogSurface); }

// Each control is allocated on its own, so its handle stays valid while the vector grows. The
// order of adding is the order of TW_FindControlByIndex, and of two equal ids TW_FindControlByID
// finds the first.
TW_Control TestHost::Add(std::int32_t id, std::int32_t type, std::int32_t value, const std::string& text) {
  auto* c = new TestControl;
  c->id = id;
  c->type = type;
  c->value = value;
  c->text = text;
  c->dialog = Dialog();
  controls.push_back(c);
  return reinterpret_cast<TW_Control>(c);
}

// A bare cast: the handle must be a non-null one from Add.
TestControl& TestHost::Of(TW_Control control) { return *reinterpret_cast<TestControl*>(control); }

TestSurface& TestHost::SurfaceOf(TW_ImageBuffer buffer) { return *reinterpret_cast<TestSurface*>(buffer); }

TestHost& Host() { return *gHost; }

// A second picture of the same kind and id takes the first one's place in the map, while the first
// surface stays in buffers.
TW_DiskImageRef TestHost::AddPicture(std::uint32_t kind, std::int32_t id, std::int32_t width, std::int32_t height,
                                     std::uint32_t colour) {
  auto* s = new TestSurface;
  s->bounds = TW_Rect{0, 0, width, height};
  s->pixels.assign(std::size_t(width * height), colour);
  buffers.push_back(s);
  pictures[{kind, id}] = s;
  return reinterpret_cast<TW_DiskImageRef>(s);
}

bool TestHost::Type(TW_Control control, char character) {
  TestControl& c = Of(control);
  // Goes through unsigned char so that a character above 127 reaches the filter as a positive code
  // where char is signed.
  if (c.filter && !c.filter(control, static_cast<unsigned char>(character))) return false;
  // Neither Count nor Changed is called here, so typing leaves no trace in what is recorded about
  // the tested code.
  c.text.push_back(character);
  return true;
}

extern "C" {

TW_Context TW_MakeContextForDialog(TW_Dialog dialog) {
  Count("MakeContextForDialog");
  if (!dialog) return nullptr;
  auto* c = new TestContext;
  c->surface = reinterpret_cast<TestSurface*>(dialog);
  gHost->contexts.push_back(c);
  return reinterpret_cast<TW_Context>(c);
}

TW_Context TW_MakeContextForImageBuffer(TW_ImageBuffer buffer) {
  Count("MakeContextForImageBuffer");
  if (!buffer) return nullptr;
  auto* c = new TestContext;
  c->surface = reinterpret_cast<TestSurface*>(buffer);
  gHost->contexts.push_back(c);
  return reinterpret_cast<TW_Context>(c);
}

// An unknown handle throws here, while the drawing calls ignore one; a double destroy thus fails
// the test.
void TW_DestroyContext(TW_Context context) {
  Count("DestroyContext");
  auto& live = gHost->contexts;
  auto it = std::find(live.begin(), live.end(), static_cast<void*>(context));
  if (it == live.end()) throw std::logic_error("a context destroyed twice or never made");
  delete static_cast<TestContext*>(*it);
  live.erase(it);
}

// Gives null for empty or inverted bounds and for more than maxBufferPixels, which a test can
// lower to make the call fail.
TW_ImageBuffer TW_MakeImageBuffer(const TW_Rect* bounds) {
  Count("MakeImageBuffer");
  // Widened before the subtraction: right 2147483647 and left -1 are 2147483648 apart, more than a
  // signed 32-bit number holds.
  const std::int64_t w = std::int64_t(bounds->right) - bounds->left, h = std::int64_t(bounds->bottom) - bounds->top;
  if (w <= 0 || h <= 0 || w * h > gHost->maxBufferPixels) return nullptr;
  auto* s = new TestSurface;
  s->bounds = *bounds;
  s->pixels.assign(std::size_t(w * h), 0xFFFFFF);
  gHost->buffers.push_back(s);
  return reinterpret_cast<TW_ImageBuffer>(s);
}

// Contexts made for this buffer stay in the live list and still point at it, so they must not draw
// any more.
void TW_DestroyImageBuffer(TW_ImageBuffer buffer) {
  Count("DestroyImageBuffer");
  auto& live = gHost->buffers;
  auto it = std::find(live.begin(), live.end(), reinterpret_cast<TestSurface*>(buffer));
  if (it == live.end()) throw std::logic_error("a buffer destroyed twice or never made");
  delete *it;
  live.erase(it);
}

void TW_GetBufferBounds(TW_ImageBuffer buffer, TW_Rect* out) { *out = gHost->SurfaceOf(buffer).bounds; }

// A disk image and its buffer are the same surface under two handle types; null passes through as
// null.
TW_ImageBuffer TW_GetDiskImageBuffer(TW_DiskImageRef image) { return reinterpret_cast<TW_ImageBuffer>(image); }

TW_Dialog TW_GetControlDialog(TW_Control control) { return control ? gHost->Of(control).dialog : nullptr; }

void TW_MoveTo(TW_Context context, int32_t h, int32_t v) {
  if (TestContext* c = Ctx(context)) c->penH = h, c->penV = v;
}

// Both ends are painted, hence the added 1: from (2, 5) to (6, 5) the rectangle is {2, 5, 7, 6},
// five pixels.
void TW_LineTo(TW_Context context, int32_t h, int32_t v) {
  TestContext* c = Ctx(context);
  if (!c) return;
  // Straight lines only, enough for frames and arrows.
  TW_Rect r{std::min(c->penH, h), std::min(c->penV, v), std::max(c->penH, h) + 1, std::max(c->penV, v) + 1};
  // A slanted line paints nothing, as its rectangle would fill a whole block; the pen still moves
  // to the end.
  if (c->penH == h || c->penV == v) Fill(*c->surface, r, Pixel(c->fore));
  c->penH = h, c->penV = v;
}

void TW_SetForeColor(TW_Context context, const TW_Color* color) {
  if (TestContext* c = Ctx(context)) c->fore = *color;
}
// When the context is not live, out keeps what the caller put there.
void TW_GetForeColor(TW_Context context, TW_Color* out) {
  if (TestContext* c = Ctx(context)) *out = c->fore;
}
void TW_SetBackColor(TW_Context context, const TW_Color* color) {
  if (TestContext* c = Ctx(context)) c->back = *color;
}
void TW_GetBackColor(TW_Context context, TW_Color* out) {
  if (TestContext* c = Ctx(context)) *out = c->back;
}

void TW_PaintRect(TW_Context context, const TW_Rect* rect) {
  Count("PaintRect");
  if (TestContext* c = Ctx(context)) Fill(*c->surface, *rect, Pixel(c->fore));
}

void TW_EraseRect(TW_Context context, const TW_Rect* rect) {
  if (TestContext* c = Ctx(context)) Fill(*c->surface, *rect, Pixel(c->back));
}

void TW_FrameRect(TW_Context context, const TW_Rect* rect) {
  TestContext* c = Ctx(context);
  // Without this check an empty width would still paint, because the left strip below is always
  // one pixel wide.
  if (!c || rect->right <= rect->left || rect->bottom <= rect->top) return;
  const std::uint32_t p = Pixel(c->fore);
  Fill(*c->surface, TW_Rect{rect->left, rect->top, rect->right, rect->top + 1}, p);
  Fill(*c->surface, TW_Rect{rect->left, rect->bottom - 1, rect->right, rect->bottom}, p);
  Fill(*c->surface, TW_Rect{rect->left, rect->top, rect->left + 1, rect->bottom}, p);
  Fill(*c->surface, TW_Rect{rect->right - 1, rect->top, rect->right, rect->bottom}, p);
}

// Fills flat with the first colour and ignores the second, so a second call does not bring the old
// pixels back.
void TW_HiliteRect(TW_Context context, const TW_Rect* rect, const TW_Color* a, const TW_Color*) {
  Count("HiliteRect");
  if (TestContext* c = Ctx(context)) Fill(*c->surface, *rect, Pixel(*a));
}

// Copies without scaling: the destination's size sets how many pixels are taken, and only left and
// top of source count.
void TW_DrawImage(TW_Context context, TW_ImageBuffer buffer, const TW_Rect* source, const TW_Rect* destination) {
  Count("DrawImage");
  TestContext* c = Ctx(context);
  if (!c || !buffer) return;
  const TestSurface& from = gHost->SurfaceOf(buffer);
  for (std::int32_t v = 0; v < destination->bottom - destination->top; ++v)
    for (std::int32_t h = 0; h < destination->right - destination->left; ++h) {
      const std::int32_t sh = source->left + h, sv = source->top + v;
      // Pixels with nothing behind them keep their old colour: a destination 10 wide over an image
      // 6 wide, both from the left edge, changes 6 columns.
      if (sh < from.bounds.left || sh >= from.bounds.right || sv < from.bounds.top || sv >= from.bounds.bottom) continue;
      Fill(*c->surface, TW_Rect{destination->left + h, destination->top + v, destination->left + h + 1,
                                destination->top + v + 1},
           from.At(sh, sv));
    }
}

int32_t TW_GetTextSize(TW_Context) { return gHost->textSize; }

void TW_GetFontMetrics(TW_Context, int32_t* ascent, int32_t* descent, int32_t* leading) {
  *ascent = gHost->ascent;
  *descent = gHost->descent;
  *leading = gHost->leading;
}

// Text leaves no pixels; a test sees only the count.
void TW_DrawTextInRect(TW_Context, const char*, int32_t, const TW_Rect*) { Count("DrawTextInRect"); }

TW_Rect* TW_GetMonitorBounds(TW_Rect* out) {
  *out = gHost->monitor;
  return out;
}

// Does not look at the handle, so the value can still be read after TW_DestroyDialog.
TW_ExtraData TW_GetDialogExtraData(TW_Dialog) { return gHost->dialogExtra; }

TW_Control TW_FindControlByID(TW_Dialog, int32_t id) {
  for (TestControl* c : gHost->controls)
    if (c->id == id) return reinterpret_cast<TW_Control>(c);
  return nullptr;
}

// Null has an answer here, as it has for the type; the value and text functions need a real
// control.
int32_t TW_GetControlID(TW_Control control) { return control ? gHost->Of(control).id : -1; }
int32_t TW_GetControlType(TW_Control control) { return control ? gHost->Of(control).type : 0; }
int32_t TW_GetControlValue(TW_Control control) { return gHost->Of(control).value; }

// Stores and records only; the control's hit function is not called.
void TW_SetControlValue(TW_Control control, int32_t value) {
  Count("SetControlValue");
  gHost->Of(control).value = value;
  Changed(gHost->Of(control));
}

// Titles and edit texts share one field, so for setting them only the counted names tell the two
// kinds of call apart.
void TW_GetControlTitle(TW_Control control, char* buffer, int32_t* length) {
  CopyOut(gHost->Of(control).text, buffer, length);
}

void TW_SetControlTitle(TW_Control control, const char* title) {
  Count("SetControlTitle");
  gHost->Of(control).text = title;
  Changed(gHost->Of(control));
}

void TW_GetEditTextString(TW_Control control, char* buffer, int32_t* length) {
  CopyOut(gHost->Of(control).text, buffer, length);
}

void TW_SetEditTextString(TW_Control control, const char* text) {
  Count("SetEditTextString");
  gHost->Of(control).text = text;
  Changed(gHost->Of(control));
}

int32_t TW_GetControlDrawImmediate(TW_Control control) { return gHost->Of(control).drawImmediate; }
void TW_SetControlDrawImmediate(TW_Control control, int32_t on) { gHost->Of(control).drawImmediate = on; }

// Nothing is drawn, but drawImmediateAtChange is updated, so it tells of redraws too and not just
// of new values.
void TW_InvalControl(TW_Control control) {
  Count("InvalControl");
  Changed(gHost->Of(control));
}

int32_t TW_GetControlEnable(TW_Control control) { return gHost->Of(control).enabled; }
int32_t TW_GetCurrentTabPanel(TW_Control control) { return gHost->Of(control).tab; }
void TW_SetCurrentTabPanel(TW_Control control, int32_t index) { gHost->Of(control).tab = index; }

void TW_GetColorButtonColor(TW_Control button, int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha) {
  const TestControl& c = gHost->Of(button);
  *red = c.argb[0], *green = c.argb[1], *blue = c.argb[2], *alpha = c.argb[3];
}

void TW_SetColorButtonColor(TW_Control button, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  TestControl& c = gHost->Of(button);
  c.argb[0] = red, c.argb[1] = green, c.argb[2] = blue, c.argb[3] = alpha;
}

TW_ExtraData TW_GetControlExtraData(TW_Control control) { return gHost->Of(control).extra; }
void TW_SetControlExtraData(TW_Control control, TW_ExtraData data) { gHost->Of(control).extra = data; }

void TW_GetControlBounds(TW_Control control, TW_Rect* out) { *out = gHost->Of(control).bounds; }
void TW_SetControlBounds(TW_Control control, const TW_Rect* rect) { gHost->Of(control).bounds = *rect; }

// The layout id is noted but builds nothing: the dialog's controls are those the test added.
TW_Dialog TW_MakeDialog(TW_ResourceFileRef, int32_t id) {
  Count("MakeDialog");
  if (gHost->makeDialogFails) return nullptr;
  gHost->dialogLive = true;
  gHost->madeLayout = id;
  return gHost->Dialog();
}

// Controls and surface stay, so a test can read what the dialog showed after it is gone.
void TW_DestroyDialog(TW_Dialog) {
  Count("DestroyDialog");
  gHost->dialogLive = false;
}

// The whole run is one call of user, which plays the person by calling hit functions, the key
// filter or TW_StopDialog.
int32_t TW_ExecuteDialog(TW_Dialog) {
  Count("ExecuteDialog");
  // Reset first, so that the answer of an earlier run cannot pass for this one's.
  gHost->stopped = -1;
  if (gHost->user) gHost->user();
  return gHost->stopped == -1 ? 0 : gHost->stopped;
}

// Only stores the answer and does not break off user; of several stops the last counts.
void TW_StopDialog(TW_Dialog, int32_t ok) {
  Count("StopDialog");
  gHost->stopped = ok;
}

void TW_MoveDialog(TW_Dialog, int32_t h, int32_t v) { gHost->dialogH = h, gHost->dialogV = v; }

void TW_GetDialogSize(TW_Dialog, int32_t* width, int32_t* height) {
  *width = gHost->dialogWidth;
  *height = gHost->dialogHeight;
}

void TW_SetDialogSize(TW_Dialog, int32_t width, int32_t height) {
  gHost->dialogWidth = width;
  gHost->dialogHeight = height;
}

void TW_GetDialogFrameOffset(TW_Dialog, int32_t* h, int32_t* v) {
  *h = gHost->frameH;
  *v = gHost->frameV;
}

void TW_SetDialogTitle(TW_Dialog, const char* title) { gHost->title = title; }
void TW_SetDialogExtraData(TW_Dialog, TW_ExtraData data) { gHost->dialogExtra = data; }
void TW_SetDialogKeyFilterFunction(TW_Dialog, TW_KeyFilterProc function) { gHost->keyFilter = function; }

int32_t TW_CountControls(TW_Dialog) { return int32_t(gHost->controls.size()); }

TW_Control TW_FindControlByIndex(TW_Dialog, int32_t index) {
  if (index < 0 || std::size_t(index) >= gHost->controls.size()) return nullptr;
  return reinterpret_cast<TW_Control>(gHost->controls[std::size_t(index)]);
}

void TW_SetControlHitFunction(TW_Control control, TW_ControlHitProc function) { gHost->Of(control).hit = function; }

// A filter set under another kind is dropped, and the control's filter stays as it was.
void TW_SetEditTextFilter(TW_Control control, int32_t kind, TW_EditFilterProc function) {
  if (kind == 5) gHost->Of(control).filter = function;
}

void TW_SetUserControlDraw(TW_Control control, TW_UserDrawProc function) { gHost->Of(control).draw = function; }
void TW_SetUserControlClick(TW_Control control, TW_UserClickProc function) { gHost->Of(control).click = function; }
void TW_SetUserControlMouseMoved(TW_Control control, TW_UserMouseProc function) {
  gHost->Of(control).mouse = function;
}

// onPoll runs first, so it can still change the script for this very answer.
int32_t TW_TrackMouseDown(TW_Control, int32_t* h, int32_t* v) {
  if (gHost->onPoll) gHost->onPoll();
  // Once the script is used up the button counts as released, which ends a tracking loop; h and v
  // are not written.
  if (gHost->mouseAt >= gHost->mouse.size()) return 0;
  const TestMouse& m = gHost->mouse[gHost->mouseAt++];
  *h = m.h;
  *v = m.v;
  return m.down ? 1 : 0;
}

// A lookup that gives the same surface each time and makes no new object, which is why
// TW_DestroyDiskImage has nothing to free.
TW_DiskImageRef TW_MakeDiskImage(TW_ResourceFileRef, uint32_t kind, int32_t id) {
  auto it = gHost->pictures.find({kind, id});
  return it == gHost->pictures.end() ? nullptr : reinterpret_cast<TW_DiskImageRef>(it->second);
}

void TW_DestroyDiskImage(TW_DiskImageRef) { Count("DestroyDiskImage"); }

void TW_SetControlVisible(TW_Control control, int32_t visible) {
  Count(visible ? "ShowControl" : "HideControl");
  gHost->Of(control).visible = visible;
}

// Six pixels a character.
int32_t TW_MeasureText(TW_Context, const char*, int32_t count) { return 6 * count; }

}  // extern "C"

// The test program is a plug-in of no selectors and no resource file.
#include "plugins/kit/plugin_shell.h"

// With no name in the table, the CTWU_Window constructor asks for its dialog even though no
// resource file could be opened.
const PlugInShellTable& PlugInShell_Table() {
  static const PlugInShellTable table{nullptr, 0, nullptr};
  return table;
}
