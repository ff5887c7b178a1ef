#pragma once
// What the rigging's modeless element dialogs share: the element shown, the
// editor notices that refill it, the title from the element's name, and
// showing and closing it.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;

// The first items of a dialog's transform fields, three each.
struct ElementDialogTransformFields {
  std::int32_t positionX = 6, scaleX = 11, rotationX = 16;
};

class RiggingElementDialog : public TWDialog, public ElementDialogNotices {
 public:
  // `titleEntry`: the entry of 'STR#' 25500 its title is made from.
  RiggingElementDialog(std::int32_t id, std::int32_t layout, std::int16_t titleEntry = 1,
                       ElementDialogTransformFields fields = {});

  Element* ShownElement() const { return element_; }
  void SetElement(Element* element) { element_ = element; }
  virtual void Fill() = 0;
  // The title entry with the element's name.
  void UpdateTitle();
  // A pending field edit goes to the element shown before; filled when
  // hidden (no notice will fill it then).
  void ShowElement(Element* element);
  // Hidden, a pending edit delivered, the element forgotten.
  void CloseElement();

  bool Notice_IsCurrent(const Element* element) override { return element && element == element_; }
  void Notice_MakeCurrent(Element* element) override { element_ = element; }
  void Notice_UpdateTitle() override { UpdateTitle(); }
  void Notice_Refresh() override { Fill(); }
  void Notice_Update() override { Fill(); }

 protected:
  // The transform fields the element dialogs share (by default position
  // 6-8, scale 11-13, rotation 16-18).
  bool IsTransformField(std::int32_t item) const;
  void ShowNumber(std::int32_t item, double value);
  // A view drag's values: codes 1, 3 and 4 all three of a part, 10-12, 20-22
  // and 30-32 one component; false for any other code.
  bool ShowTransformDrag(std::int32_t code, const double* values);
  // Editable while nothing but keys drives the field's channel.
  void UpdateTransformFields();
  // One undo step from the shown position; `uniform`: the first scale field
  // sets all three, shown in the other two.
  void EditTransformField(std::int32_t item, double value, const double shownPosition[3], bool uniform);

  Element* element_ = nullptr;

 private:
  std::int16_t titleEntry_;
  std::int32_t positionX_, scaleX_, rotationX_;
};
