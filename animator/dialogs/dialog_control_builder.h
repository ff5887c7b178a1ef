#pragma once
// Controls placed into a window at run time, one under the other, for the
// dialogs whose parameters are known only when they open (the constraint
// dialogs).  The builder numbers the controls with consecutive item ids,
// keeps the area they cover and finally grows the window to fit; the value
// functions set and read the controls by id.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"

class FWView;
class FWWindow;
class Group;
class TabControl;

struct DialogControlBuilder {
  FWWindow* window = nullptr;
  std::int32_t nextId = 0;
  FWPoint origin;
  FWView* container = nullptr;
  // The largest bottom (v) and right (h) of the controls, from the origin.
  FWPoint extent;

  void Init(FWWindow* window, std::int32_t firstId, FWPoint origin);
  void UseRootContainer();
  // A null group keeps the container.
  void SetContainer(Group* groupBox);
  // The page of a tab control (counted from 0); a page it does not have
  // keeps the container.
  void SetContainerPage(TabControl* tabs, std::int32_t page);
  // Moves the origin down to `gap` below the lowest control so far; the
  // extent keeps measuring from the origin.
  void MoveOriginBelow(std::int32_t gap);

  // Rectangles are in builder coordinates (the origin is added).
  std::int32_t AddEditText(const FWRect& rect, const FWString* title, bool allowNegative, double value);
  std::int32_t AddCheckBox(const FWRect& rect, const FWString* title, bool value);
  Group* AddGroup(const FWRect& rect, const FWString* title, std::int32_t flag);
  Group* AddGroupBox(const FWRect& rect, const FWString* title);
  // A tab control of `value` tabs with the labels.
  TabControl* AddTabControl(const FWRect& rect, std::int32_t value, const FWStr<31>* title);
  std::int32_t AddPopup(const FWRect& rect, const FWString* title, std::int32_t count, const FWStr<31>* entries,
                        std::int32_t selected);
  // Grows the window around the extent; it never shrinks.
  void FitWindow();

 private:
  // The next id, the rectangle moved by the origin and the extent grown.
  std::int32_t Place(const FWRect& rect, FWRect* placed);
  void Add(FWView* control, std::int32_t id);
};

// By item id; a view of another kind, or none, changes nothing.
void SetEditTextValue(FWWindow* dialog, std::int32_t id, double value);
void SetCheckBoxValue(FWWindow* dialog, std::int32_t id, bool value);
void SetPopupValue(FWWindow* dialog, std::int32_t id, std::int32_t index);

bool IsViewWithId(const FWView* control, std::int32_t id);
// True when the control is a check box (a popup) whose value differs from
// the stored one, which then takes it.
bool UpdateFromCheckBox(FWView* control, std::uint8_t& value);
bool UpdateFromPopup(FWView* control, std::int32_t& value);
bool ReadFloatField(FWView* control, double& value, bool allowNegative);
// Modes as the number fields' sign rules (1 and 3 not negative, 5 positive,
// 6 negative); a corrected value is written back into the text.  True when
// the text gave a new value.
bool ReadNumberField(FWView* view, std::int32_t mode, double& value);
