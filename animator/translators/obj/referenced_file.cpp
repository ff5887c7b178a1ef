/*
 * Turns a file name written in a model into the locator of a file on disk. FindReferencedFile
 * builds the path from the folder and the name, then ResolveCaseInsensitive checks it and, if need
 * be, walks the folder with a CaseFolder. Only the last name is matched without regard to case;
 * the folders above it are used as given.
 */
#include "animator/translators/obj/referenced_file.h"

#include <algorithm>
#include <cctype>

#include "base/files/fs_actions.h"

namespace BabelLib {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string LeafText(const Atlas::FS_Locator& file) {
  return file.IsEmpty() ? std::string() : std::string(file.Leaf().Data(), file.Leaf().Length());
}

// The first file of the folder whose name equals the wanted one in lower case.
class CaseFolder : public Atlas::FS_FileAction {
 public:
  explicit CaseFolder(std::string wanted) : wanted_(std::move(wanted)) {}
  void Visit(const Atlas::FS_Locator& file) override {
    // Visit has no way to end the walk, so `found` makes the first match stay.
    if (!found && Lower(LeafText(file)) == wanted_) {
      found = true;
      match = file;
    }
  }
  bool found = false;
  Atlas::FS_Locator match;

 private:
  std::string wanted_;
};

}  // namespace

Atlas::FS_Locator FolderOfPath(const std::string& modelPath) {
  Atlas::FS_Locator folder(modelPath.c_str());
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  return folder;
}

bool ResolveCaseInsensitive(Atlas::FS_Locator& file) {
  if (file.IsEmpty()) return false;
  if (Atlas::FS_FileExists(file)) return true;
  Atlas::FS_Locator folder = file;
  folder.RemoveLeaf();
  CaseFolder search(Lower(LeafText(file)));
  // On failure `file` is unchanged and still names where it was looked for.
  if (Atlas::FS_ForEachFilePAC(folder, search) != 0 || !search.found) return false;
  // The match replaces the whole locator, so the caller's kind is put back afterwards.
  const std::uint32_t kind = file.Kind();
  file = search.match;
  file.SetKind(kind);
  return true;
}

Atlas::FS_Locator FindReferencedFile(const Atlas::FS_Locator& folder, const std::string& text, bool& found) {
  std::string path = text;
  std::replace(path.begin(), path.end(), '\\', '/');
  Atlas::FS_Locator file;
  // Tested after the separators are turned: "maps\wood.png" seen from /m becomes /m/maps/wood.png,
  // while a leading slash leaves `folder` out.
  if (!path.empty() && path[0] == '/') {
    file.SetFromPath(path.c_str());
  } else {
    file = folder;
    Atlas::FS_Locator relative(path.c_str());
    for (std::uint32_t i = 0; i < relative.Count(); ++i) file.Append(relative.At(i));
  }
  found = ResolveCaseInsensitive(file);
  return file;
}

}  // namespace BabelLib
