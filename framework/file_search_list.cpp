/*
 * Resolves a path that may be out of date in three stages: the path itself, its leaf joined to
 * each remembered folder, and two callbacks that ask the user. Folders enter the list through Add
 * or a successful pick, and the order in which they arrive is the search order.
 */
#include "framework/file_search_list.h"

#include <algorithm>

#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/file_dialogs.h"
#include "framework/path_string.h"

namespace {

// A path without a file name part comes back whole, so the result is empty only for an empty path.
std::string LeafOf(const std::string& path) {
  FWPathString p(path.c_str());
  FWDynamicString leaf;
  p.GetFileName(leaf);
  return leaf.Length() ? std::string(leaf.Data(), leaf.Length()) : path;
}

std::string FolderOf(const std::string& path) {
  FWPathString p(path.c_str());
  p.RemoveLastComponent();
  return std::string(p.Data(), p.Length());
}

bool Exists(const std::string& path) { return FWFileExists(FWDynamicString(path.c_str())); }

}  // namespace

FWFileSearchList::FWFileSearchList() {
  prompts_.askToLocate = [](const std::string& message) { return FWAskDecision(FWDynamicString(message.c_str())); };
  prompts_.pickFile = [](const std::string& leaf, std::string& path) {
    FD_OpenFileDialog dialog;
    Atlas::FS_Locator chosen;
    if (!dialog.Run(("Locate " + leaf).c_str(), chosen)) return false;
    path = chosen.PathString();
    return true;
  };
}

void FWFileSearchList::Remember(const std::string& folder) {
  if (!folder.empty() && std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
    folders_.push_back(folder);
}

void FWFileSearchList::Add(const std::string& path) {
  Remember(FWPathString(path.c_str()).IsFolder() ? path : FolderOf(path));
}

// The caller's path is overwritten only on success; a path that still exists returns true without
// adding to the count.
bool FWFileSearchList::Locate(std::string& path) {
  if (Exists(path)) return true;
  const std::string leaf = LeafOf(path);
  for (const std::string& folder : folders_) {
    FWPathString candidate(folder.c_str());
    candidate.AppendComponent(leaf.c_str());
    // Only a regular file counts, so a folder with the same name does not end the search.
    if (candidate.IsRegularFile()) {
      path.assign(candidate.Data(), candidate.Length());
      ++found_;
      return true;
    }
  }
  std::string message = "Please locate the file \"^0\".";
  message.replace(message.find("^0"), 2, leaf);
  std::string picked;
  if (!prompts_.askToLocate || !prompts_.askToLocate(message)) return false;
  // The pick is checked again, because a callback may return a path that does not exist.
  if (!prompts_.pickFile || !prompts_.pickFile(leaf, picked) || !Exists(picked)) return false;
  Remember(FolderOf(picked));
  path = picked;
  ++found_;
  return true;
}
