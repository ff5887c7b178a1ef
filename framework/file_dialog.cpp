/*
 * Runs the open and save dialogs through the services object from FileDialogs::Get. Both methods
 * return false without services or a successful run, leaving path_ as it was.
 */
#include "framework/file_dialog.h"

namespace {
// The filter chosen in the last open dialog of this program run.
std::int32_t lastOpenFilter = -1;
}  // namespace

bool FWFileDialog::RunOpen() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  std::vector<FWFileFilter> filters = filters_;
  filters.push_back({"All Files", {Atlas::MakeFourCC("****")}});
  // A default folder passes -1 in place of the remembered index, which all FWFileDialog objects
  // share.
  std::int32_t chosen = defaultFolder_.empty() ? lastOpenFilter : -1;
  std::string path;
  if (!dialogs->RunOpenDialog(prompt_.CString(), filters, defaultFolder_, chosen, path)) return false;
  path_ = path.c_str();
  lastOpenFilter = chosen;
  return true;
}

bool FWFileDialog::RunSave() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  std::string path;
  if (!dialogs->RunSaveDialog(prompt_.CString(), defaultName_, filters_, path)) return false;
  path_ = path.c_str();
  return true;
}
