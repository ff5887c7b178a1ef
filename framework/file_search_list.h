#pragma once
// Where to look for files that moved: the folders remembered from earlier
// searches and a count of searches that found their file.  A path that no
// longer exists is looked for by its leaf in each remembered folder, and
// then, asked first, picked by the user, whose folder is remembered.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FWFileSearchList {
 public:
  struct Prompts {
    // Shows the message with OK and Cancel; true for OK.
    std::function<bool(const std::string& message)> askToLocate;
    // A file dialog; true with the chosen path.
    std::function<bool(const std::string& leaf, std::string& path)> pickFile;
  };
  // The framework's decision alert and open dialog.
  FWFileSearchList();
  explicit FWFileSearchList(Prompts prompts) : prompts_(std::move(prompts)) {}

  // True with the path where the file is now; false when it was not found
  // or the user cancelled.
  bool Locate(std::string& path);
  // Remembers the path's folder (the path itself when it is a folder).
  void Add(const std::string& path);

  const std::vector<std::string>& Folders() const { return folders_; }
  std::int32_t Found() const { return found_; }

 private:
  void Remember(const std::string& folder);
  Prompts prompts_;
  std::vector<std::string> folders_;
  std::int32_t found_ = 0;
};
