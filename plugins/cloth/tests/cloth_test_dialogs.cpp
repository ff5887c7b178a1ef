/*
 * Keeps dialogs in memory and answers the host's dialog calls from them: a TW_Dialog handle is a
 * TestDialog pointer, and a TW_Control handle points at an element of that dialog's control
 * vector. A TestDialogs object registers itself in gDialogs, so one must exist before
 * TW_MakeDialog can copy a layout out of it and add the new dialog to its live list. Tests reach
 * the same objects through Find and Control, and read from face the pixels that a TestContext
 * painted. Handles end with TW_DestroyDialog, which deletes the dialog together with its controls.
 */
#include "plugins/cloth/tests/cloth_test_dialogs.h"

#include <algorithm>
#include <cstring>

namespace {

// Set by the TestDialogs constructor and cleared by its destructor; Dialogs() may be called only
// between the two.
TestDialogs* gDialogs = nullptr;

TestDialogControl Made(std::int32_t id, std::int32_t type, TW_Rect r, const char* text = "") {
  TestDialogControl c;
  c.id = id;
  c.type = type;
  c.bounds = r;
  c.text = text;
  return c;
}

TestDialog* DialogOf(TW_Dialog d) { return reinterpret_cast<TestDialog*>(d); }
TestDialogControl* ControlOf(TW_Control c) { return reinterpret_cast<TestDialogControl*>(c); }

// The target of a TW_Context handle. It borrows the dialog, so it must not be painted through once
// that dialog is destroyed.
struct TestContext {
  TestDialog* dialog;
  std::uint32_t fore = 0, back = 0xFFFFFF;
};

// Right and bottom are exclusive and the rectangle is clipped to the face: left 390 and right 410
// paint the 10 columns 390 to 399. The index must match TestDialog::At, so pixel x 5, y 2 is
// element 805.
void Fill(TestContext* c, const TW_Rect* r, std::uint32_t colour) {
  if (!c || !r) return;
  for (std::int32_t y = std::max(0, r->top); y < std::min(300, r->bottom); ++y)
    for (std::int32_t x = std::max(0, r->left); x < std::min(400, r->right); ++x)
      c->dialog->face[std::size_t(y) * 400 + std::size_t(x)] = colour;
}

}  // namespace

TestDialogControl* TestDialog::Control(std::int32_t id) {
  for (TestDialogControl& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

void TestDialog::Click(std::int32_t id) {
  TestDialogControl* c = Control(id);
  // An unknown id or a control with no hit function does nothing. The visible and enabled flags
  // are not consulted, and the hit function gets null as its second argument.
  if (c && c->hit) c->hit(reinterpret_cast<TW_Control>(c), nullptr);
}

TestDialogs::TestDialogs() {
  gDialogs = this;
  // These are templates: TW_MakeDialog copies them, so a change made here later leaves dialogs
  // already open as they were.
  layouts[21001] = {Made(4, 15, {10, 30, 210, 42}),       Made(6, 15, {10, 70, 210, 82}),
                    Made(7, 9, {10, 10, 150, 26}),        Made(8, 9, {10, 50, 150, 66}),
                    Made(13, 9, {220, 70, 300, 86}),      Made(14, 9, {220, 30, 300, 46}),
                    Made(15, 9, {220, 50, 300, 66}),      Made(19, 9, {10, 100, 80, 116}),
                    Made(20, 9, {90, 100, 160, 116}),     Made(21, 9, {10, 130, 300, 146}),
                    Made(22, 1, {220, 160, 290, 180}, "Close"), Made(23, 1, {300, 160, 370, 180}, "Stop")};
  layouts[9000] = {Made(3, 9, {10, 10, 300, 60}, "^0"), Made(1, 1, {220, 80, 290, 100}, "OK")};
}

TestDialogs::~TestDialogs() { gDialogs = nullptr; }

TestDialog* TestDialogs::Find(std::int32_t layout) const {
  // Dialogs are appended when made and removal keeps their order, so the oldest match wins.
  for (TestDialog* d : live)
    if (d->layout == layout) return d;
  return nullptr;
}

TestDialogs& Dialogs() { return *gDialogs; }

extern "C" {
TW_Dialog TW_MakeDialog(TW_ResourceFileRef, int32_t id) {
  // The count test also keeps the operator[] below from adding an empty layout for an unknown id.
  if (!gDialogs || !gDialogs->layouts.count(id)) return nullptr;
  auto* d = new TestDialog;
  d->layout = id;
  d->controls = gDialogs->layouts[id];
  d->face.assign(400 * 300, 0xFFFFFF);
  // The back pointer can be set only after the copy, because the template belongs to no dialog.
  for (TestDialogControl& c : d->controls) c.dialog = reinterpret_cast<TW_Dialog>(d);
  gDialogs->live.push_back(d);
  return reinterpret_cast<TW_Dialog>(d);
}
void TW_DestroyDialog(TW_Dialog dialog) {
  if (!gDialogs) return;
  auto& live = gDialogs->live;
  live.erase(std::remove(live.begin(), live.end(), DialogOf(dialog)), live.end());
  // A press left behind could otherwise match a later dialog allocated at the same address.
  if (gDialogs->pressDialog == dialog) gDialogs->pressDialog = nullptr;
  delete DialogOf(dialog);
}
void TW_ShowDialogModeless(TW_Dialog dialog) { DialogOf(dialog)->shown = true; }
void TW_HideDialogModeless(TW_Dialog dialog) { DialogOf(dialog)->shown = false; }
void TW_MoveDialog(TW_Dialog dialog, int32_t h, int32_t v) { DialogOf(dialog)->h = h, DialogOf(dialog)->v = v; }
void TW_GetDialogSize(TW_Dialog, int32_t* width, int32_t* height) { *width = 400, *height = 300; }
void TW_SetDialogTitle(TW_Dialog dialog, const char* title) { DialogOf(dialog)->title = title ? title : ""; }
TW_ExtraData TW_GetDialogExtraData(TW_Dialog dialog) { return dialog ? DialogOf(dialog)->extra : 0; }
void TW_SetDialogExtraData(TW_Dialog dialog, TW_ExtraData data) { DialogOf(dialog)->extra = data; }
void TW_SetDialogKeyFilterFunction(TW_Dialog, TW_KeyFilterProc) {}
// The origin is not zero, so placement that forgets it shows in h and v: a centred 400 by 300
// dialog belongs at 540, 412.
TW_Rect* TW_GetMonitorBounds(TW_Rect* out) {
  *out = TW_Rect{100, 50, 1380, 1074};
  return out;
}
int32_t TW_CountControls(TW_Dialog dialog) { return int32_t(DialogOf(dialog)->controls.size()); }
TW_Control TW_FindControlByIndex(TW_Dialog dialog, int32_t index) {
  auto& controls = DialogOf(dialog)->controls;
  return index >= 0 && std::size_t(index) < controls.size() ? reinterpret_cast<TW_Control>(&controls[std::size_t(index)])
                                                            : nullptr;
}
TW_Control TW_FindControlByID(TW_Dialog dialog, int32_t id) {
  return dialog ? reinterpret_cast<TW_Control>(DialogOf(dialog)->Control(id)) : nullptr;
}
int32_t TW_GetControlID(TW_Control c) { return c ? ControlOf(c)->id : -1; }
int32_t TW_GetControlType(TW_Control c) { return c ? ControlOf(c)->type : 0; }
TW_Dialog TW_GetControlDialog(TW_Control c) { return c ? ControlOf(c)->dialog : nullptr; }
void TW_GetControlBounds(TW_Control c, TW_Rect* out) { *out = ControlOf(c)->bounds; }
void TW_SetControlBounds(TW_Control c, const TW_Rect* r) { ControlOf(c)->bounds = *r; }
int32_t TW_GetControlVisible(TW_Control c) { return ControlOf(c)->visible; }
int32_t TW_GetControlEnable(TW_Control c) { return ControlOf(c)->enabled; }
// On entry length is the capacity with the terminator, on return the characters without it:
// "Close" with capacity 4 gives "Clo" and 3. The terminator is written even at capacity 0.
void TW_GetControlTitle(TW_Control c, char* buffer, int32_t* length) {
  const std::string& t = ControlOf(c)->text;
  const std::size_t n = std::min<std::size_t>(t.size(), std::size_t(std::max(*length - 1, 0)));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  *length = int32_t(n);
}
void TW_SetControlTitle(TW_Control c, const char* title) { ControlOf(c)->text = title ? title : ""; }
TW_ExtraData TW_GetControlExtraData(TW_Control c) { return c ? ControlOf(c)->extra : 0; }
void TW_SetControlExtraData(TW_Control c, TW_ExtraData data) { ControlOf(c)->extra = data; }
void TW_SetControlHitFunction(TW_Control c, TW_ControlHitProc f) { ControlOf(c)->hit = f; }
void TW_SetUserControlDraw(TW_Control c, TW_UserDrawProc f) { ControlOf(c)->draw = f; }
void TW_SetUserControlClick(TW_Control, TW_UserClickProc) {}
void TW_SetUserControlMouseMoved(TW_Control, TW_UserMouseProc) {}
int32_t TW_GetControlDrawImmediate(TW_Control) { return 1; }
void TW_SetControlDrawImmediate(TW_Control, int32_t) {}
void TW_InvalControl(TW_Control) {}
// The caller owns the context and ends it with TW_DestroyContext. A null dialog gives a null
// context, which the colour, paint and erase calls ignore.
TW_Context TW_MakeContextForDialog(TW_Dialog dialog) {
  return dialog ? reinterpret_cast<TW_Context>(new TestContext{DialogOf(dialog)}) : nullptr;
}
void TW_DestroyContext(TW_Context context) { delete reinterpret_cast<TestContext*>(context); }
void TW_SetForeColor(TW_Context context, const TW_Color* c) {
  // Packs to the 0xRRGGBB form of face: red 1, green 2, blue 3 become 0x010203.
  if (context) reinterpret_cast<TestContext*>(context)->fore = std::uint32_t(c->red) << 16 | c->green << 8 | c->blue;
}
void TW_PaintRect(TW_Context context, const TW_Rect* r) {
  auto* c = reinterpret_cast<TestContext*>(context);
  if (c) Fill(c, r, c->fore);
}
void TW_EraseRect(TW_Context context, const TW_Rect* r) {
  auto* c = reinterpret_cast<TestContext*>(context);
  if (c) Fill(c, r, c->back);
}

// The program's input exports.
int32_t TWX_IsKeyDownNow(int32_t key) { return key == 0x1B && gDialogs && gDialogs->escapeDown ? 1 : 0; }
int32_t TWX_PeekLeftButtonDown(int32_t* h, int32_t* v, TW_Dialog dialog) {
  // Peeking does not consume the press: it is reported again until the test clears pressDialog or
  // the dialog is destroyed. The outputs are written only when 1 is returned.
  if (!gDialogs || !gDialogs->pressDialog || gDialogs->pressDialog != dialog) return 0;
  *h = gDialogs->pressH;
  *v = gDialogs->pressV;
  return 1;
}
}
