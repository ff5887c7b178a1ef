/*
 * Wraps a host dialog in an object. The window's address is kept in the dialog's extra data, where
 * the host's plain callbacks find it and pass keys and hits on to virtual methods. Run writes the
 * bound variables into the controls, installs the handlers, lets the host execute the dialog and
 * reads the controls back only when the result is not 0. GetItemBinding, overridden by derived
 * windows, says which variable belongs to which item. Modal boxes build on this, put their texts
 * in place of markers and close on a push button.
 */
#include "plugins/kit/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/kit/keys.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/ui/bindings.h"

namespace {

// The one modifier bit that SetModifiers does not take from its argument.
constexpr std::int32_t kSpaceBit = 0x100;

// Gives null also when the extra data is 0, so callers must test the result. The value is cast
// straight to CTWU_Window*, so it has to be stored from a pointer of that type.
CTWU_Window* WindowOfDialog(TW_Dialog dialog) {
  return dialog ? reinterpret_cast<CTWU_Window*>(TW_GetDialogExtraData(dialog)) : nullptr;
}


// Each control of the dialog in the host's walk, with its id.
template <class F>
void EachControl(TW_Dialog dialog, F f) {
  // The count is taken once, so f must not add or remove controls.
  const std::int32_t count = TW_CountControls(dialog);
  for (std::int32_t i = 0; i < count; ++i) {
    const TW_Control control = TW_FindControlByIndex(dialog, i);
    if (control) f(control, static_cast<std::int16_t>(TW_GetControlID(control)));
  }
}

}  // namespace

TW_Control CTWU_Win::FindControl(std::int16_t id) const { return TW_FindControlByID(dialog_, id); }

Point16 CTWU_Win::GetFrameOffset() const {
  std::int32_t h = 0, v = 0;
  TW_GetDialogFrameOffset(dialog_, &h, &v);
  // The host gives h first and 32 bits; Point16 takes v first and 16 bits, hence the swap and the
  // clamps.
  return Point16{Clamp16(v), Clamp16(h)};
}

Point16 CTWU_Win::GetContentSize() const {
  std::int32_t width = 0, height = 0;
  TW_GetDialogSize(dialog_, &width, &height);
  return Point16{Clamp16(height), Clamp16(width)};
}

void CTWU_Win::SetContentSize(Point16 size) { TW_SetDialogSize(dialog_, size.h, size.v); }

// fx runs from the left and fy up from the bottom, and the point they name becomes the dialog's
// centre. On 1920 by 1080, a dialog of 400 by 300 at 0.5 and 0.5 goes to 960 - 200 = 760 and 540 -
// 150 = 390.
void CTWU_Win::CenterOnMonitor(float fx, float fy) {
  const Rect16 monitor = GetMonitorBounds16();
  std::int32_t w = 0, h = 0;
  TW_GetDialogSize(dialog_, &w, &h);
  // A fraction far outside 0..1 (or none at all) must not leave 32 bits.
  const auto at = [](double d) {
    // Converting a double that does not fit an int is undefined, so the range is tested first. NaN
    // fails the first comparison and comes out as INT16_MIN, which the checks below raise to the
    // monitor's edge.
    return d > INT16_MIN ? (d < INT16_MAX ? std::int32_t(std::trunc(d)) : INT16_MAX) : INT16_MIN;
  };
  std::int32_t x = at(monitor.left + double(monitor.right - monitor.left) * fx) - w / 2;
  std::int32_t y = at(monitor.bottom - double(monitor.bottom - monitor.top) * fy) - h / 2;
  // Only left and top are held: a dialog larger than the monitor runs over at the right and
  // bottom.
  if (x <= monitor.left) x = monitor.left;
  if (y <= monitor.top) y = monitor.top;
  TW_MoveDialog(dialog_, x, y);
}

// Stored 0x100 and new bits 0 leave 0x100; stored 0 and new bits 0x100 leave 0.
void CTWU_Win::SetModifiers(std::int32_t bits) { modifiers_ = (bits & ~kSpaceBit) | (modifiers_ & kSpaceBit); }

Point16 CTWU_Win::MousePoint() const { return Point16{Clamp16(mouseV_), Clamp16(mouseH_)}; }

CTWU_Window::CTWU_Window(std::int16_t dialogId, const char* title) {
  const bool open = PlugInShell_ResourceFile() != nullptr;
  // The resources are opened only when they were not open, and only then closed again below, so a
  // file the caller has open stays open.
  const bool opened = !open && PlugInShell_OpenResources();
  // A plug-in of no resource file makes its dialogs from the host's.
  if (open || opened || !PlugInShell_Table().name) dialog_ = TW_MakeDialog(PlugInShell_ResourceFile(), dialogId);
  if (opened) PlugInShell_CloseResources();
  // dialog_ stays null: Run then answers false and the destructor has nothing to do.
  if (!dialog_) return;
  TW_SetDialogExtraData(dialog_, reinterpret_cast<TW_ExtraData>(this));
  TW_SetDialogKeyFilterFunction(dialog_, DialogKeyFilter);
  CenterOnMonitor(0.5f, 0.5f);
  if (title) TW_SetDialogTitle(dialog_, title);
}

CTWU_Window::~CTWU_Window() {
  if (!dialog_) return;
  // Callbacks that still come find no window.
  TW_SetDialogExtraData(dialog_, 0);
  TW_DestroyDialog(dialog_);
  dialog_ = nullptr;
}

bool CTWU_Window::Run() {
  if (!dialog_) return false;
  // Done on each run, so a window that is run again starts from the present values of its
  // variables.
  WriteAllItems();
  InstallItemHandlers();
  // After a cancel the variables keep their values, and what was typed stays in the controls.
  if (TW_ExecuteDialog(dialog_) == 0) return false;
  ReadAllItems();
  return true;
}

// Takes over a dialog made elsewhere, which the destructor will later destroy. Items and handlers
// are set up here without waiting for Run, and the dialog is not centred. Attaching the dialog it
// already has destroys nothing and sets it up again.
void CTWU_Window::Attach(TW_Dialog dialog, const char* title) {
  // The dialog left behind is the window's: it goes, and no callback of it
  // finds the window afterwards.
  if (dialog_ && dialog_ != dialog) {
    TW_SetDialogExtraData(dialog_, 0);
    TW_DestroyDialog(dialog_);
  }
  dialog_ = dialog;
  TW_SetDialogExtraData(dialog_, reinterpret_cast<TW_ExtraData>(this));
  TW_SetDialogKeyFilterFunction(dialog_, DialogKeyFilter);
  WriteAllItems();
  InstallItemHandlers();
  if (title) TW_SetDialogTitle(dialog_, title);
}

// False means the item has no variable. An override is not reached from the base constructor, so
// bound items can be written only once the object is complete, as in Run.
bool CTWU_Window::GetItemBinding(std::int16_t, ItemBinding&) { return false; }

// The number passed on becomes the result Run tests: 1 has the items read back, 0 does not. An
// override must call this version or stop the dialog itself.
void CTWU_Window::ItemHit(std::int16_t id) {
  if (id == 1) TW_StopDialog(dialog_, 1);
  if (id == 2) TW_StopDialog(dialog_, 0);
}

void CTWU_Window::ItemChanged(std::int16_t) {}

// The answer is 1 for these keys even when the button is disabled and gets no hit. Going through
// the virtual ItemHit makes a key do the same as a press of the button.
std::int32_t CTWU_Window::KeyDown(std::int32_t key, std::int32_t) {
  if (key == 3 || key == 13) {
    if (ControlIsEnabled(FindControl(1))) ItemHit(1);
    return 1;
  }
  if (key == 27) {
    if (ControlIsEnabled(FindControl(2))) ItemHit(2);
    return 1;
  }
  return 0;
}

void CTWU_Window::ModifiersChanged(std::int32_t) {}

void CTWU_Window::CheckModifiers() {
  const std::int32_t now = ReadModifierKeys();
  if (now == modifiers_) return;
  const std::int32_t old = modifiers_;
  // Stored before the callback, so that ModifiersChanged already sees the new state. The XOR
  // passes just the bits that differ: from 0x300 to 0x100 it gives 0x200.
  modifiers_ = now;
  ModifiersChanged(old ^ now);
}

// Polls until the button is released and resizes the dialog so that the control's centre follows
// the mouse. Either size may be null; maxSize is applied last and wins over minSize.
void CTWU_Window::TrackItem(std::int16_t id, const Point16* minSize, const Point16* maxSize, bool keepSquare) {
  const TW_Control control = FindControl(id);
  std::int32_t h = 0, v = 0;
  // The first poll gives the starting point; if the button is already up, nothing changes.
  if (!TW_TrackMouseDown(control, &h, &v)) return;
  std::int32_t prevH = h, prevV = v;
  const Point16 corner = MonitorBottomRight();
  const std::int32_t limitH = corner.h - 10, limitV = corner.v - 10;
  const Point16 start = GetContentSize();
  while (TW_TrackMouseDown(control, &h, &v)) {
    if (h == prevH && v == prevV) continue;
    prevH = h, prevV = v;
    // Read again at each move, because the grip has moved with the corner: the offset then fits
    // the current size and not the one at the start.
    const Rect16 grip = ControlGetBounds16(control);
    const std::int32_t centreH = (grip.left + grip.right) / 2, centreV = (grip.top + grip.bottom) / 2;
    std::int32_t th = h, tv = v;
    if (keepSquare && !(modifiers_ & kTW_ShiftKey)) {
      // The smaller offset counts for both directions: 10 across and 4 down give 4 and 4, while
      // -10 and 4 give -10 and -10.
      const std::int32_t d = std::min(th - centreH, tv - centreV);
      th = centreH + d;
      tv = centreV + d;
    }
    const Point16 old = GetContentSize();
    std::int32_t nh = old.h + (th - centreH), nv = old.v + (tv - centreV);
    nh = std::min(nh, limitH);
    nv = std::min(nv, limitV);
    if (minSize) nh = std::max<std::int32_t>(nh, minSize->h), nv = std::max<std::int32_t>(nv, minSize->v);
    if (maxSize) nh = std::min<std::int32_t>(nh, maxSize->h), nv = std::min<std::int32_t>(nv, maxSize->v);
    // Cuts the step toward zero to an even number: 5 becomes 4, -5 becomes -4, and 1 becomes 0. As
    // this goes back toward the old size, it cannot break a limit the old size kept.
    nh = old.h + 2 * ((nh - old.h) / 2);
    nv = old.v + 2 * ((nv - old.v) / 2);
    if (nh == old.h && nv == old.v) continue;
    SetContentSize(Point16{Clamp16(nv), Clamp16(nh)});
    // The grip moves by the step the size really took, not by the mouse's, and so keeps its
    // distance from the corner.
    Rect16 moved = grip;
    OffsetRect16(moved, Clamp16(nh - old.h), Clamp16(nv - old.v));
    ControlSetBounds16(control, moved);
    // Remembered so that a control which was already drawing immediately is left that way.
    const bool was = ControlGetDrawImmediate(control);
    if (!was) ControlSetDrawImmediate(control, true);
    TW_InvalControl(control);
    if (!was) ControlSetDrawImmediate(control, false);
  }
  const Point16 end = GetContentSize();
  // Called once for the whole drag with the total change; a drag that ends at the starting size
  // makes no call.
  if (end.h != start.h || end.v != start.v) Resized(Clamp16(end.h - start.h), Clamp16(end.v - start.v));
}

void CTWU_Window::Resized(std::int16_t, std::int16_t) {}

std::int32_t CTWU_Window::ButtonHit(std::int16_t id, std::int32_t, std::int32_t) {
  ItemHit(id);
  return 1;
}

void CTWU_Window::WriteAllItems() {
  EachControl(dialog_, [&](TW_Control, std::int16_t id) {
    // A fresh binding for each item, so no variable or limit is carried over from the one before.
    ItemBinding b;
    if (GetItemBinding(id, b)) b.WriteToControl(*this, id);
  });
}

void CTWU_Window::WriteItem(std::int16_t id) {
  ItemBinding b;
  if (GetItemBinding(id, b)) b.WriteToControl(*this, id);
}

void CTWU_Window::ReadAllItems() {
  EachControl(dialog_, [&](TW_Control, std::int16_t id) { ReadItem(id); });
}

void CTWU_Window::ReadItem(std::int16_t id) {
  ItemBinding b;
  if (GetItemBinding(id, b)) b.ReadFromControl(*this, id);
}

void CTWU_Window::InstallItemHandlers() {
  EachControl(dialog_, [&](TW_Control control, std::int16_t id) {
    const std::int32_t type = TW_GetControlType(control);
    // User views and controls of no type are left out, so a press on them does not come through
    // ControlHit.
    if (type != kControlNone && type != kControlUserView) TW_SetControlHitFunction(control, ControlHit);
    ItemBinding b;
    // A lower limit brings a filter, except 0 with no maximum: 0 to 50 gets one, 5 with no maximum
    // gets one, no minimum gets none.
    if (GetItemBinding(id, b) && b.minimum && !(*b.minimum == 0.0 && !b.maximum))
      TW_SetEditTextFilter(control, 5, EditTextFilter);
  });
}

CTWU_ModalBox::CTWU_ModalBox(std::int16_t dialogId, const PStr255& text0, const PStr255& text1)
    : CTWU_Window(dialogId, PStrChars(PlugInShell_AlertTitle())) {
  // Both markers are found before either is set: a text0 that is itself
  // "^1" must not take text1.
  const std::int16_t first = FindControlWithText("^0"), second = FindControlWithText("^1");
  SetItemText(first, text0);
  SetItemText(second, text1);
}

CTWU_ModalBox::~CTWU_ModalBox() = default;

// Replaces the base rule: the control's type decides whether the box closes, and the id only the
// answer, so a push button 3 closes it like a cancel.
void CTWU_ModalBox::ItemHit(std::int16_t id) {
  if (TW_GetControlType(FindControl(id)) == kControlPushButton) TW_StopDialog(dialog_, id == 1 ? 1 : 0);
}

std::int16_t CTWU_Window::FindControlWithText(const char* text) const {
  std::int16_t found = -1;
  EachControl(dialog_, [&](TW_Control control, std::int16_t id) {
    // The walk cannot be broken off, so controls after the first match are passed over here.
    if (found != -1) return;
    const std::int32_t type = TW_GetControlType(control);
    if (type != kControlStaticText && type != kControlEditText) return;
    PStr255 shown;
    ControlGetText(control, shown);
    // The whole text must match: "^0x" is not "^0".
    if (std::strcmp(PStrChars(shown), text) == 0) found = id;
  });
  return found;
}

// The text takes the marker's place, so a later search for the same marker no longer finds this
// control, unless the text is the marker itself.
bool CTWU_Window::SetMarkedText(const char* marker, const PStr255& text) {
  return SetItemText(FindControlWithText(marker), text);
}

bool CTWU_Window::SetItemText(std::int16_t id, const PStr255& text) {
  // -1 is what FindControlWithText gives when nothing matched. An empty text is refused too, so
  // the control keeps what it shows.
  if (text.Length() == 0 || id == -1) return false;
  ControlSetText(FindControl(id), text);
  return true;
}

// The reference lets a caller set the title; a modal box takes it when it is built, so it must be
// set before then.
PStr255& PlugInShell_AlertTitle() {
  static PStr255 title;
  return title;
}

// A dialog whose window is gone gets 0, the same answer as for a key the window does not use.
std::int32_t DialogKeyFilter(TW_Dialog dialog, std::int32_t key, std::int32_t modifiers) {
  CTWU_Window* window = WindowOfDialog(dialog);
  return window ? window->KeyDown(key, modifiers) : 0;
}

// The hit goes by id to the virtual ItemHit, so derived windows and modal boxes get theirs; a
// control without a window is ignored.
std::int32_t ControlHit(TW_Control control, TW_Context) {
  if (CTWU_Window* window = WindowOfControl(control))
    window->ItemHit(static_cast<std::int16_t>(TW_GetControlID(control)));
  return 0;
}

// Turns Run's true or false into 1 or 2. The box and its dialog are gone when this returns.
std::int32_t RunMessageBox(std::int16_t dialogId, PStr255 text0, PStr255 text1) {
  CTWU_ModalBox box(dialogId, text0, text1);
  return box.Run() ? 1 : 2;
}

std::int32_t AskQuestion(PStr255 text0, PStr255 text1) { return RunMessageBox(kQuestionLayout, text0, text1); }

// The answer is dropped, so OK and cancel are the same to the caller.
void ShowAlert(PStr255 text0, PStr255 text1) { RunMessageBox(kAlertLayout, text0, text1); }
