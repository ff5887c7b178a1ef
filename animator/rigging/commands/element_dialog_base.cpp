#include "animator/rigging/commands/element_dialog_base.h"

#include <stdexcept>

#include "animator/scene/element_access.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"

namespace {
constexpr std::int16_t kTitles = 25500;
}  // namespace

RiggingElementDialog::RiggingElementDialog(std::int32_t id, std::int32_t layout, std::int16_t titleEntry)
    : TWDialog(id, layout), titleEntry_(titleEntry) {
  if (!CreateFromLayout()) throw std::runtime_error("a rigging dialog's layout is missing");
  SaveBounds();
}

void RiggingElementDialog::UpdateTitle() {
  if (!element_) return;
  FWDynamicString title, name;
  GetIndStringToFWString(title, kTitles, titleEntry_);
  Element_GetName(element_, name);
  title.SubstituteParam(name, 0);
  SetTitle(title, true);
}

void RiggingElementDialog::ShowElement(Element* element) {
  if (!element) return;
  ElementDialog_ShowFor(
      this, element, [&] { element_ = element; },
      [this] {
        UpdateTitle();
        Fill();
      });
}

void RiggingElementDialog::CloseElement() {
  Hide();
  FlushPendingControl();
  element_ = nullptr;
}
