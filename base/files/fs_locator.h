#pragma once
// A file-system location: the path components from the top folder down to
// the leaf, plus the file's four-character type. It becomes a path text only
// when a system call needs one. An absolute locator starts with the root
// component "/"; an empty component stands for the parent folder.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_string.h"

namespace Atlas {

class Strm_Stream;

class FS_Locator {
 public:
  static constexpr const char* kRoot = "/";

  FS_Locator() = default;
  explicit FS_Locator(const char* path) { SetFromPath(path); }

  void Assign(const FS_Locator& other) { *this = other; }
  std::uint32_t Count() const { return std::uint32_t(components_.size()); }
  // Component i; an index past the end gives the last. An empty locator
  // raises std::out_of_range.
  const FWDynamicString& At(std::uint32_t i) const;
  const FWDynamicString& Leaf() const;
  void GetLeaf(FWString& out) const;
  void Append(const FWString& component);
  void Append(const char* component);
  void RemoveLeaf();
  void Clear();
  std::uint32_t Kind() const { return kind_; }
  void SetKind(std::uint32_t kind) { kind_ = kind; }
  bool IsEmpty() const { return components_.empty(); }

  // Same components in the same order; the kind is not compared.
  bool Equals(const FS_Locator& other) const;
  bool ComponentsLess(const FS_Locator& other) const;

  // The path text; the folder form ends in a separator.
  void GetPath(FWString& out, bool folderForm) const;
  void GetPathText(FWString& out) const { GetPath(out, false); }
  void GetPathWithSeparator(FWString& out) const { GetPath(out, true); }
  std::string PathString(bool folderForm = false) const;
  // Replaces this locator by the components of a path text; the kind comes
  // from the file-type registry for the leaf's extension.
  void SetFromPath(const char* text);
  void SetFromPath(const FWString& text) { SetFromPath(std::string(text.Data(), text.Length()).c_str()); }

  // Parts of the leaf name: the text after its last dot, and the text before
  // it with any other dots turned into '_'.
  void GetExtension(FWString& out) const;
  void GetStem(FWString& out) const;
  // The file type registered for the leaf's extension, or 0.
  std::uint32_t FileType() const;

  // out := base with relative applied (an empty component steps up a level).
  // Stepping above the top (or the root) raises FS_BadPathNameX; TryCombine
  // answers false instead.
  static void Combine(const FS_Locator& base, const FS_Locator& relative, FS_Locator& out);
  static bool TryCombine(const FS_Locator& base, const FS_Locator& relative, FS_Locator& out);
  // out := the relative locator that leads from one location to another.
  static void MakeRelative(const FS_Locator& from, const FS_Locator& to, FS_Locator& out);

  // Numbered names for clashing files and folders ("name 2.ext").
  void MakeUniqueFileName();
  void MakeUniqueFolderName();

 private:
  std::vector<FWDynamicString> components_;
  std::uint32_t kind_ = 0;
};

// Whether a name may be used for a file: 1 to 255 bytes, not "aux", "con",
// "prn", "." or "..", and none of \ / : * ? " < > |.
bool FS_IsValidFileName(const FWString& name);

// Path components as the suite's files store them (control-file name
// tables, farm job records): POSIX, the root as an empty first component, a
// step up as "..".
std::vector<std::string> FS_StoredComponents(const FS_Locator& locator);
// Stored components back into a locator (the kind stays): an empty first
// component or a drive ("C:") of a file written on Windows is the root; any
// other empty component is skipped.
void FS_LocatorFromStored(const std::vector<std::string>& components, FS_Locator& out);

// A locator in a stream: kind, component count, then each component as a
// length and its bytes (all big-endian). A drive letter stored by old
// files ("C:") reads back as the root.
void FS_WriteLocator(Strm_Stream& stream, const FS_Locator& locator);
void FS_ReadLocator(Strm_Stream& stream, FS_Locator& locator);

}  // namespace Atlas
