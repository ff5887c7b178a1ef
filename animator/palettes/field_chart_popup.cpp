#include "animator/palettes/field_chart_popup.h"

#include "base/field_chart.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kFieldChartMenu = 224;
// The menu lists the outer safe frame second of the frames, before the
// cross: its option bit is the last of the five.
constexpr int kEntryOptions[] = {kFieldChartGrid, kFieldChartInnerSafe, kFieldChartOuterSafe, kFieldChartCross,
                                 kFieldChartDiagonals};
constexpr std::int32_t kEntries = std::int32_t(std::size(kEntryOptions));

class FieldChartPopupModify final : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override { FieldChartMarkEntries(popup); }
};

}  // namespace

void FieldChartMarkEntries(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  for (std::int32_t i = 0; i < kEntries; ++i) menu->SetItemChecked(i, FieldChart_GetOption(kEntryOptions[i]) != 0);
}

bool FieldChartChoose(std::int32_t command) {
  if (command < 1 || command > kEntries) return false;
  const int option = kEntryOptions[command - 1];
  FieldChart_SetOption(option, FieldChart_GetOption(option) ? 0 : 1);
  return true;
}

bool FieldChartPopup(const FWPoint* at) {
  FieldChartPopupModify prep;
  const std::int32_t answer = FWPopUpMenuResource(kFieldChartMenu, 1, 0, at, &prep);
  // Entries answer the menu's id over their number.
  return (answer >> 16) == kFieldChartMenu && FieldChartChoose(answer & 0xffff);
}
