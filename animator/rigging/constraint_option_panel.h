#pragma once
// The option panel a constraint kind builds in the constraint dialog and
// reads back: the dialog gives the controls, numbered from its first panel
// id in creation order; the kinds say which and keep their ids.
#include <cstdint>
#include <functional>
#include <span>

#include "base/fw_rect.h"

class ConstraintOptionPanel {
 public:
  virtual ~ConstraintOptionPanel() = default;
  // Rectangles in panel coordinates; a group is the titled frame drawn
  // behind the controls that lie in it.
  virtual std::int32_t AddGroup(const FWRect& rect, const char* title) = 0;
  virtual std::int32_t AddCheckBox(const FWRect& rect, const char* title, bool checked) = 0;
  // `negative`: the field's filter lets a minus sign be typed.
  virtual std::int32_t AddNumber(const FWRect& rect, const char* title, double value, bool negative) = 0;
  virtual std::int32_t AddPopup(const FWRect& rect, const char* title, std::span<const char* const> entries,
                                std::int32_t selected) = 0;
  // A tab control with one page per label, the first one shown; the
  // controls added between SetPage and ResetPage go on that page.
  virtual std::int32_t AddTabs(const FWRect& rect, std::span<const char* const> labels) = 0;
  virtual void SetPage(std::int32_t tabs, std::int32_t page) = 0;
  virtual void ResetPage() = 0;
  // The next controls' rectangles start `gap` below the lowest one so far.
  virtual void ContinueBelow(std::int32_t gap) = 0;
  // Sizes the dialog to the panel.
  virtual void End() = 0;

  virtual bool Checked(std::int32_t id) = 0;
  virtual void SetChecked(std::int32_t id, bool on) = 0;
  // False, leaving value, when the field's text is not a number or the
  // number is the value already; `notNegative` turns a negative number into
  // 0, which the field then shows.
  virtual bool TakeNumber(std::int32_t id, double& value, bool notNegative) = 0;
  virtual void SetNumber(std::int32_t id, double value) = 0;
  virtual std::int32_t PopupValue(std::int32_t id) = 0;
  virtual void SetPopup(std::int32_t id, std::int32_t entry) = 0;
};

// What an option handler calls before it changes a setting.
using ConstraintOptionUndo = std::function<void()>;

// The rectangle of the kinds' tables: top, left, bottom, right.
inline FWRect PanelRect(int top, int left, int bottom, int right) { return FWRect(left, top, right, bottom); }

// A component box: checked while its option bit is clear.
struct ConstraintOptionBox {
  int top, left, bottom, right;
  const char* title;
  std::uint32_t bit;
};

void ConstraintOptionBoxesAdd(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                              std::uint32_t options, std::int32_t* ids);
void ConstraintOptionBoxesDraw(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                               std::uint32_t options, const std::int32_t* ids);
// True when the item is one of the boxes; a box whose state differs from
// its bit calls the undo first, then the bit follows it.
bool ConstraintOptionBoxesToggle(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                                 std::uint32_t& options, const std::int32_t* ids, std::int32_t item,
                                 const ConstraintOptionUndo& undo);
// The same for a plain switch (a box checked while the flag is on).
bool ConstraintOptionFlagToggle(ConstraintOptionPanel& panel, std::int32_t id, bool& flag, std::int32_t item,
                                const ConstraintOptionUndo& undo);
// The same for a popup and the entry it stores.
bool ConstraintOptionPopupToggle(ConstraintOptionPanel& panel, std::int32_t id, std::int32_t& entry, std::int32_t item,
                                 const ConstraintOptionUndo& undo);
// True when the item is the number field; a number in it other than the
// value calls the undo first, then the value takes it.
bool ConstraintOptionNumberHit(ConstraintOptionPanel& panel, std::int32_t id, double& value, std::int32_t item,
                               const ConstraintOptionUndo& undo, bool notNegative = false);
