#include "animator/shell/select_find.h"

#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_find.h"
#include "animator/scene/hierarchy_selection.h"
#include "animator/scene/selection.h"
#include "animator/shell/select_dialog_services.h"
#include "base/fw_string.h"
#include "framework/platform_utilities.h"

namespace {

// The find question with the kept pattern and options; on OK they are kept
// for the next find and the search starts again from the first element.
bool AskAndKeep() {
  SelectDialogServices* dialogs = SelectDialogs::Get();
  if (!dialogs) return false;
  FindState& state = ElementFind_State();
  FWDynamicString text(std::uint32_t(state.pattern.size()), state.pattern.data());
  std::uint32_t options = state.options;
  char wildcard = state.wildcard;
  if (!dialogs->AskForFindObject(text, options, wildcard)) return false;
  state.pattern.assign(text.CString(), text.Length());
  state.options = options;
  state.wildcard = wildcard;
  state.lastFound = nullptr;
  return true;
}

// The search selects what it found; the windows are told.
void ShowFound(Element* found) {
  if (found)
    Selection_PostCommandChanges();
  else
    FWBeep();
  Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
}

}  // namespace

void SelectFind() {
  if (AskAndKeep()) ShowFound(ElementFind_Next());
}

void SelectFindNext() {
  if (SelectFindNext_Enabled()) ShowFound(ElementFind_Next());
}

void SelectFindAll() {
  if (!AskAndKeep()) return;
  BusyCursorScope cursor(60);
  std::vector<Element*> matches;
  while (Element* found = ElementFind_Next()) {
    cursor.Animate();
    matches.push_back(found);
  }
  Selection_Clear();
  for (Element* e : matches) Selection_Add(e);
  if (matches.empty()) FWBeep();
  Selection_PostCommandChanges();
}

bool SelectFindNext_Enabled() { return Project_State().open && ElementFind_State().lastFound; }
