/*
 * Creates framework controls one at a time and hangs them in a window's view tree. Each Add
 * function sends its rectangle through Place, which assigns the id and shifts the rectangle, and
 * then hands the finished control to Add, which puts it under the current container. Init has to
 * run first, since it supplies the window, the first id and the origin; FitWindow comes last,
 * because it works from the extent that the placed controls have built up. The free functions
 * below serve the open dialog: they write values into controls and copy user changes back into the
 * caller's variables.
 */
#include "animator/dialogs/dialog_control_builder.h"

#include <algorithm>
#include <memory>

#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/tab_control.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// The window is stored before UseRootContainer runs, since that call reads it; a null window
// leaves the container null. Clearing the extent makes a builder reusable for another window.
void DialogControlBuilder::Init(FWWindow* w, std::int32_t firstId, FWPoint o) {
  window = w;
  nextId = firstId;
  origin = o;
  extent = FWPoint();
  UseRootContainer();
}

void DialogControlBuilder::UseRootContainer() { container = window ? window->ViewMngr().GetViewTree() : nullptr; }

void DialogControlBuilder::SetContainer(Group* groupBox) {
  if (groupBox) container = groupBox;
}

void DialogControlBuilder::SetContainerPage(TabControl* tabs, std::int32_t page) {
  if (FWView* branch = tabs ? tabs->GetBranch(page) : nullptr) container = branch;
}

// The extent is reduced by the same distance the origin moves, so their sum still marks the lowest
// edge. With origin 10, extent 100 and gap -20, the origin becomes 90 and the extent 20, again
// ending at 110. With gap 8 the origin becomes 118 and the extent stops at 0 instead of -8.
void DialogControlBuilder::MoveOriginBelow(std::int32_t gap) {
  const std::int32_t by = extent.v + gap;
  origin.v = std::int16_t(origin.v + by);
  extent.v = std::int16_t(std::max(0, extent.v - by));
}

// The extent takes the rectangle before the shift, because FitWindow adds the origin itself;
// measuring the shifted one would count the origin twice.
std::int32_t DialogControlBuilder::Place(const FWRect& rect, FWRect* placed) {
  extent.v = std::max<std::int16_t>(extent.v, rect.bottom);
  extent.h = std::max<std::int16_t>(extent.h, rect.right);
  *placed = rect;
  placed->Offset(origin.h, origin.v);
  return nextId++;
}

void DialogControlBuilder::Add(FWView* control, std::int32_t id) {
  control->SetItemId(id);
  if (container) container->AddLastChild(control);
}

std::int32_t DialogControlBuilder::AddEditText(const FWRect& rect, const FWString* title, bool allowNegative,
                                               double value) {
  FWRect r;
  const std::int32_t id = Place(rect, &r);
  auto field = std::make_unique<EditText>();
  field->Create(window, r, title);
  field->SetItemId(id);
  // The field takes a float, so a double is rounded to about seven significant digits on its way
  // in.
  field->SetFloat(float(value));
  field->SetNumberFilter(true, allowNegative ? 3 : 2, false);
  Add(field.release(), id);
  return id;
}

std::int32_t DialogControlBuilder::AddCheckBox(const FWRect& rect, const FWString* title, bool value) {
  FWRect r;
  const std::int32_t id = Place(rect, &r);
  auto box = std::make_unique<CheckBox>();
  // Only the top left corner positions the box, vertical coordinate first; the rectangle's width
  // and height matter solely for the extent.
  box->Create(window, FWPoint(r.top, r.left), title);
  box->SetValue(value);
  Add(box.release(), id);
  return id;
}

// Returns the group instead of its id so that the caller can pass it to SetContainer and place
// further controls inside it.
Group* DialogControlBuilder::AddGroup(const FWRect& rect, const FWString* title, std::int32_t flag) {
  FWRect r;
  const std::int32_t id = Place(rect, &r);
  auto group = std::make_unique<Group>();
  group->Create(window, r, title, Group::kTopLeft, Group::kEtched);
  group->SetHitNotify(flag != 0);
  Group* g = group.release();
  Add(g, id);
  return g;
}

Group* DialogControlBuilder::AddGroupBox(const FWRect& rect, const FWString* title) { return AddGroup(rect, title, 0); }

TabControl* DialogControlBuilder::AddTabControl(const FWRect& rect, std::int32_t value, const FWStr<31>* title) {
  FWRect r;
  const std::int32_t id = Place(rect, &r);
  auto tabs = std::make_unique<TabControl>();
  // Without labels the control is created with no tabs, whatever count was passed.
  tabs->Create(window, r, title ? value : 0, title);
  TabControl* t = tabs.release();
  Add(t, id);
  return t;
}

std::int32_t DialogControlBuilder::AddPopup(const FWRect& rect, const FWString* title, std::int32_t count,
                                            const FWStr<31>* entries, std::int32_t selected) {
  FWRect r;
  const std::int32_t id = Place(rect, &r);
  auto menu = std::make_unique<FWOpMenu>("", 0, 0);
  // A null entries array skips the loop and gives a popup with an empty menu.
  for (std::int32_t n = 0; entries && n < count; ++n) menu->AppendItem(new FWOpItem(entries[n], 0, 0));
  auto popup = std::make_unique<Popup>();
  popup->Create(window, r, title, 0, true);
  popup->SetMenu(menu.release(), true);
  popup->SelectItem(selected);
  Add(popup.release(), id);
  return id;
}

void DialogControlBuilder::FitWindow() {
  if (!window) return;
  // The content starts inside the frame: its inset on three sides, the
  // header on top (both 0 for a window without a frame).
  const std::int32_t inset = window->GetOriginH();
  const std::int32_t header = window->GetOriginV() - inset;
  const FWRect client = window->GetClientRect();
  // With an inset of 4 and a vertical origin of 24, the header is 20. An extent of 200 by 100 from
  // origin (10, 10) then needs 200 + 10 + 8 = 218 across and 100 + 10 + 8 + 20 = 138 down; a
  // client area of 300 by 120 therefore becomes 300 by 138.
  const std::int32_t width = std::max(extent.h + origin.h + 2 * inset, client.Width());
  const std::int32_t height = std::max(extent.v + origin.v + 2 * inset + header, client.Height());
  if (width != client.Width() || height != client.Height()) window->SetSize(width, height);
}

// Unlike the Add functions, the three setters also invalidate the control, so a value changed
// while the dialog is open gets redrawn.
void SetEditTextValue(FWWindow* dialog, std::int32_t id, double value) {
  if (auto* field = FWFindControl<EditText>(dialog, id)) {
    field->SetFloat(float(value));
    field->Invalidate();
  }
}

void SetCheckBoxValue(FWWindow* dialog, std::int32_t id, bool value) {
  if (auto* box = FWFindControl<CheckBox>(dialog, id)) {
    box->SetValue(value);
    box->Invalidate();
  }
}

void SetPopupValue(FWWindow* dialog, std::int32_t id, std::int32_t index) {
  if (auto* popup = FWFindControl<Popup>(dialog, id)) {
    popup->SelectItem(index);
    popup->Invalidate();
  }
}

bool IsViewWithId(const FWView* control, std::int32_t id) { return control && control->GetItemId() == id; }

bool UpdateFromCheckBox(FWView* control, std::uint8_t& value) {
  auto* box = dynamic_cast<CheckBox*>(control);
  // The stored byte is compared as a truth value: a stored 2 with a ticked box counts as equal and
  // stays 2.
  if (!box || box->GetValue() == (value != 0)) return false;
  value = box->GetValue();
  return true;
}

bool UpdateFromPopup(FWView* control, std::int32_t& value) {
  auto* popup = dynamic_cast<Popup*>(control);
  if (!popup || popup->GetSelectedItem() == value) return false;
  value = popup->GetSelectedItem();
  return true;
}

bool ReadFloatField(FWView* control, double& value, bool allowNegative) {
  return ReadNumberField(control, allowNegative ? 4 : 3, value);
}

bool ReadNumberField(FWView* view, std::int32_t mode, double& value) {
  auto* field = dynamic_cast<EditText*>(view);
  if (!field) return false;
  const std::string before = field->TextBytes();
  // The shell's reader parses, applies the sign rule and writes a
  // corrected value back with the program's precision.
  const bool changed = Dialog_GetFloatField(field->GetWindow(), field->GetItemId(), mode, value, nullptr);
  // Repainting depends on the text and not on the result, since a correction may rewrite the text
  // while the value stays as it was.
  if (field->TextBytes() != before && field->IsShown()) field->Invalidate();
  return changed;
}
