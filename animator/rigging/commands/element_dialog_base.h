#pragma once
// What the rigging's modeless element dialogs share: the element shown, the
// editor notices that refill it, the title from the element's name, and
// showing and closing it.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;

class RiggingElementDialog : public TWDialog, public ElementDialogNotices {
 public:
  // `titleEntry`: the entry of 'STR#' 25500 its title is made from.
  RiggingElementDialog(std::int32_t id, std::int32_t layout, std::int16_t titleEntry = 1);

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
  Element* element_ = nullptr;

 private:
  std::int16_t titleEntry_;
};
