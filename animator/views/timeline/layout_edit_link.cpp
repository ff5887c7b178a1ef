/*
 * Connects the shell's Edit menu to the layout window's cell editor and value copying. Calls look
 * the window and its model up afresh, so no pointer is kept between them and a missing window
 * shows up as null.
 */
#include "animator/views/timeline/layout_edit_link.h"

#include "animator/layout/layout_copy_values.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/value_paste.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/views/timeline/layout_window.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"

namespace {

LayoutModel* Model() {
  TWWindowLayout* window = GetTWWindowLayout();
  return window ? window->GetLayoutState().model : nullptr;
}

EditText* EditedField() {
  LayoutModel* model = Model();
  if (!model || !model->edit.active) return nullptr;
  return dynamic_cast<EditText*>(model->editor);
}

class LayoutEditLink : public LayoutEditServices {
 public:
  FWWindow* LayoutEdit_Window() override { return GetTWWindowLayout(); }
  bool LayoutEdit_TextInUse() override {
    LayoutModel* model = Model();
    return EditedField() && model->edit.typed;
  }
  void LayoutEdit_TextUndo() override {
    // Undo inside a field is played to it as Control-Z, so the field's own text undo answers.
    if (EditText* field = EditedField()) field->TypeKey('z', kControlModifier);
  }
  void LayoutEdit_ShowCurrentValue() override {
    LayoutModel* model = Model();
    // Text the user has typed stays; reloading would replace it with the channel's value.
    if (!EditedField() || model->edit.typed) return;
    LayoutEdit_ReloadText(model, nullptr);
    if (TWWindowLayout* window = GetTWWindowLayout()) window->InvalidateRect(nullptr);
  }
  bool LayoutEdit_CanCopyValues() override { return Layout_HasValueSelection(Model()); }
  bool LayoutEdit_CopyValues() override { return Layout_CopyValues(Model()); }
  bool LayoutEdit_PasteValues() override { return Layout_PasteValues(Model()); }
};

}  // namespace

void LayoutEditLink_Install(bool install) {
  // One static object serves repeated installs, so the pointer in the slot outlives this call.
  static LayoutEditLink link;
  LayoutEdit::Install(install ? &link : nullptr);
}
