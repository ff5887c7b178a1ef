#pragma once
// The platform's open and save dialogs as the application's commands and
// save requests reach them.  The file dialogs install their implementation
// at start-up; until one is installed every dialog counts as cancelled.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fourcc.h"
#include "base/service_slot.h"

struct FWFileFilter {
  std::string name;
  std::vector<Atlas::FourCC> types;  // '****' stands for every file
};

class FileDialogServices {
 public:
  virtual ~FileDialogServices() = default;
  // An open dialog titled `title` with the filters in order.  `startFolder`
  // empty: the filter `chosenFilter` (-1 none) is preselected.  On OK: the
  // path and the filter used, and true.
  virtual bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                             const std::string& startFolder, std::int32_t& chosenFilter, std::string& path) = 0;
  // A save dialog titled `title` offering `defaultName`; on OK the path and true.
  virtual bool RunSaveDialog(const std::string& title, const std::string& defaultName,
                             const std::vector<FWFileFilter>& filters, std::string& path) = 0;
};

using FileDialogs = ServiceSlot<FileDialogServices>;
