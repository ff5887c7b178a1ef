/*
 * Puts the manager's questions and warnings to the user through the framework's modal dialogs,
 * behind the Fwg_Dialogs interface. Texts are converted to the framework's string type on the way
 * in, and an entered text is converted back.
 */
#include "farm/manager/window/fwg_dialogs.h"

#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/file_dialogs.h"
#include "framework/text_dialogs.h"

namespace {

class FrameworkDialogs : public Fwg_Dialogs {
 public:
  void ShowMessage(const std::string& text) override { FWShowWarning(FWDynamicString(text.c_str())); }
  bool AskText(const char* prompt, std::string& text) override {
    FWDynamicString entered(text.c_str());
    FWGetTextDlog dialog(prompt, entered, nullptr);
    // On Cancel this returns before the assignment below, so the caller's text still holds its
    // initial value.
    if (!dialog.RunModal()) return false;
    text.assign(entered.Data(), entered.Length());
    return true;
  }
  bool ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& folder) override {
    return FD_ChooseFolder(initial, prompt, folder);
  }
  bool SaveFile(const Atlas::FS_Locator& folder, const char* name, const char* title, std::uint32_t kind,
                Atlas::FS_Locator& file) override {
    FD_SaveFileDialog dialog;
    dialog.SetDefaultLocation(folder);
    dialog.SetDefaultName(name);
    return dialog.Run(title, kind, file);
  }
};

}  // namespace

std::unique_ptr<Fwg_Dialogs> Fwg_FrameworkDialogs() { return std::make_unique<FrameworkDialogs>(); }
