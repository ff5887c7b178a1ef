#pragma once
// The file-dialog front end of the application's Open and Save commands: a
// prompt, filters, a default folder or name, and the chosen path.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_string.h"
#include "framework/file_dialog_services.h"

class FWFileDialog {
 public:
  explicit FWFileDialog(const char* prompt) : prompt_(prompt) {}

  void AddFilter(const char* name, std::vector<Atlas::FourCC> types) { filters_.push_back({name, std::move(types)}); }
  void SetDefaultFolder(const char* folder) { defaultFolder_ = folder ? folder : ""; }
  void SetDefaultName(const char* name) { defaultName_ = name ? name : ""; }
  const FWString& GetPrompt() const { return prompt_; }

  // The open dialog with the filters and a last "All Files"; the filter
  // chosen is remembered for the next open dialog of the program run.
  bool RunOpen();
  bool RunSave();
  const FWString& GetPath() const { return path_; }

 private:
  FWStr<63> prompt_;
  std::vector<FWFileFilter> filters_;
  std::string defaultFolder_;
  std::string defaultName_;
  FWDynamicString path_;
};
