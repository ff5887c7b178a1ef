/*
 * Collects a prompt, a default name and file types, then passes them to the program's save dialog
 * and keeps the chosen path. A cancelled dialog or missing dialog services leave the stored path
 * as it was.
 */
#include "framework/save_request.h"

#include <cstring>

#include "framework/event_dispatcher.h"
#include "framework/file_dialog_services.h"

FWSaveRequest::FWSaveRequest(const char* prompt) : prompt_(prompt) { FWGetEventDispatcher()->WindowListChanged(); }

void FWSaveRequest::AddFileType(Atlas::FourCC type, const char* description) {
  types_.push_back({type, FWStr<255>(description)});
}

bool FWSaveRequest::Run() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  // The name is offered without its extension: the dialog adds the type's.
  std::string name(defaultName_.CString());
  const std::size_t dot = name.rfind('.');
  // Just the last extension goes: scene.01.tif is offered as scene.01, and .profile stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::vector<FWFileFilter> filters;
  for (const FileType& t : types_) filters.push_back({t.description.CString(), {t.type}});
  std::string path;
  if (!dialogs->RunSaveDialog(prompt_.CString(), name, filters, path)) return false;
  path_.SetText(path.c_str());
  return true;
}
