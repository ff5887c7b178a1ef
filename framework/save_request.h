#pragma once
// What a save command fills in before the save dialog is shown: the prompt,
// the name offered, the file types, and the path the user chose.
#include <cstdint>
#include <vector>

#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/path_string.h"

class FWSaveRequest {
 public:
  // Tells the dispatcher that the window list is about to change (the dialog).
  explicit FWSaveRequest(const char* prompt);

  void SetDefaultName(const FWString& name) { defaultName_ = name; }
  void AddFileType(Atlas::FourCC type, const char* description);
  // The save dialog titled with the prompt, offering the default name without
  // its extension; true with the chosen path stored when confirmed.
  bool Run();
  // Copies the chosen path, text and separator.
  void GetPath(FWPathString& out) const { out = path_; }

 private:
  struct FileType {
    Atlas::FourCC type;
    FWStr<255> description;
  };
  FWStr<255> prompt_;
  FWStr<255> defaultName_;
  std::vector<FileType> types_;
  FWPathString path_;
};
