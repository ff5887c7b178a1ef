#pragma once
// Carrying one setting of a dialog's element to other elements: the scope
// comes from the modifier keys (Alt held) or from the contextual menu 700,
// and the dialog's callback runs once for every element in it.
#include <cstdint>

#include "animator/deformers/apply_to_others_services.h"
#include "framework/resource_popup_menus.h"

struct Element;

// Low 16 bits the scope, high 16 bits its label number (scope 7) or its
// 1-based selection-set number (scope 8).
enum ApplyScope : std::int32_t {
  kScopeNone = 0,
  kScopeAllOfKind = 1,
  kScopeAfterInList = 2,
  kScopeChildren = 3,
  kScopeDescendants = 4,
  kScopeSelected = 5,
  kScopeShown = 6,
  kScopeLabel = 7,
  kScopeSelectionSet = 8,
};
constexpr std::int32_t kApplyToOthersMenu = 700;
constexpr std::int32_t kLabelSubmenu = 702;

inline std::int32_t ScopeOf(std::int32_t code) { return code & 0xffff; }
inline std::int32_t ScopeArgument(std::int32_t code) { return std::int32_t(std::uint32_t(code) >> 16); }

// The bits of the palettes' key state (bit 0 Alt, 1 Shift, 2 Control).
std::int32_t ContextualPopupChooseScope(std::uint32_t modifiers);
// The scope code of a command chosen in menu 700: entries of the label
// submenu give scope 7 with their label, 0 stays 0.
std::int32_t ScopeOfMenuCommand(std::int32_t command);

// The operations over a scope code already chosen (the public ones choose it
// from the keys first).
void ApplyToScopeSameKind(std::int32_t scope, CopySettingFunction copy, Element* source, std::int32_t item);
void ApplyToScopeAnyKind(std::int32_t scope, CopySettingFunction copy, Element* source, std::int32_t item);
void ApplyToScopeWithData(std::int32_t scope, CopyDataFunction copy, Element* source, void* data);

void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t modifiers, Element* source, std::int32_t item);
void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t modifiers, Element* source, std::int32_t item);
void ApplyToOthersWithData(CopyDataFunction copy, std::uint32_t modifiers, Element* source, void* data);

// Fills menu 700 before it shows: the selection sets into entry 7's
// submenu (disabled without any), the label names into entry 6's.
class ContextualPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};

// The program's apply-to-others slot.
void ApplyToOthersPopup_Install();
void ApplyToOthersPopup_Remove();
