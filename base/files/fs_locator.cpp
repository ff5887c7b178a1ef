/*
 * Holds a location as a list of components and parses, prints, combines and stores it as that
 * list. SetFromPath splits a path text and PathString joins it again. MakeRelative produces the
 * empty step-up components that TryCombine later consumes. The free functions carry a locator
 * through two stored forms, a list of strings and a stream record, and both readers turn a leading
 * drive into the root. The kind travels beside the components: SetFromPath derives it from the
 * leaf, while Append and RemoveLeaf leave it as it was.
 */
#include "base/files/fs_locator.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_stream.h"
#include "base/platform_text.h"

namespace Atlas {

namespace {

bool SameText(const FWString& a, const FWString& b) { return a.Compare(b); }

bool IsRoot(const FWString& component) { return component.Compare(FS_Locator::kRoot); }

// Position of the last dot of a name, or -1. In UTF-8 a '.' byte is always a
// character of its own.
int LastDot(const FWString& name) {
  // An empty name starts the loop at -1, so it falls straight through to the "no dot" answer.
  for (int i = int(name.Length()) - 1; i >= 0; --i) {
    if (name[std::uint32_t(i)] == '.') return i;
  }
  return -1;
}

// Exactly two characters: "C:" passes, "C:\" and "CD:" do not. The length test must come first, as
// it guards both index reads.
bool IsDriveLetter(const FWString& c) {
  if (c.Length() != 2 || c[1] != ':') return false;
  char l = c[0];
  return (l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z');
}

}  // namespace

const FWDynamicString& FS_Locator::At(std::uint32_t i) const {
  if (components_.empty()) throw std::out_of_range("invalid vector<T> subscript");
  return components_[std::min<std::size_t>(i, components_.size() - 1)];
}

// On an empty locator Count() - 1 wraps to the largest index, but At tests for emptiness before
// using it, so the result is std::out_of_range.
const FWDynamicString& FS_Locator::Leaf() const { return At(Count() - 1); }

void FS_Locator::GetLeaf(FWString& out) const { out = Leaf(); }

void FS_Locator::Append(const FWString& component) { components_.emplace_back(component); }

void FS_Locator::Append(const char* component) { components_.emplace_back(component ? component : ""); }

void FS_Locator::RemoveLeaf() {
  if (!components_.empty()) components_.pop_back();
}

void FS_Locator::Clear() {
  components_.clear();
  kind_ = 0;
}

// The four-iterator form also compares lengths, so a locator that is only the beginning of another
// is not equal to it.
bool FS_Locator::Equals(const FS_Locator& other) const {
  return std::equal(components_.begin(), components_.end(), other.components_.begin(), other.components_.end(),
                    SameText);
}

// Orders component by component; when one locator is the beginning of the other, the shorter comes
// first. The kind plays no part, which agrees with Equals.
bool FS_Locator::ComponentsLess(const FS_Locator& other) const {
  return std::lexicographical_compare(components_.begin(), components_.end(), other.components_.begin(),
                                      other.components_.end(),
                                      [](const FWString& a, const FWString& b) { return a < b; });
}

// {"/", "usr", "lib"} gives "/usr/lib", or "/usr/lib/" in folder form. The root alone gives "/" in
// both forms, and an empty locator gives an empty text.
std::string FS_Locator::PathString(bool folderForm) const {
  std::string path;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    const FWDynamicString& c = components_[i];
    if (IsRoot(c)) {  // the root carries its own separator
      path += '/';
      continue;
    }
    if (c.IsEmpty()) {
      path += "..";
    } else {
      path.append(c.Data(), c.Length());
    }
    if (folderForm || i + 1 < components_.size()) path += '/';
  }
  return path;
}

void FS_Locator::GetPath(FWString& out, bool folderForm) const {
  std::string path = PathString(folderForm);
  out.Set(path.data(), std::uint32_t(path.size()));
}

void FS_Locator::SetFromPath(const char* text) {
  Clear();
  if (!text) return;
  const char* p = text;
  // The leading '/' is recorded here because the loop below drops separators; without this "/a"
  // and "a" would give the same components.
  if (*p == '/') components_.emplace_back(kRoot);
  // Repeated separators count as one, as they do in POSIX paths.
  while (*p) {
    while (*p == '/') ++p;
    const char* end = std::strchr(p, '/');
    if (!end) end = p + std::strlen(p);
    // After a trailing separator nothing is left and end equals p, so no empty component, which
    // would mean a step up, is added: "/a//b/" becomes {"/", "a", "b"}.
    if (end > p) components_.emplace_back(std::uint32_t(end - p), p);
    p = end;
  }
  if (!components_.empty() && !IsRoot(components_.back())) kind_ = FileType();
}

void FS_Locator::GetExtension(FWString& out) const {
  out.SetLength(0);
  if (components_.empty()) return;
  const FWString& leaf = components_.back();
  int dot = LastDot(leaf);
  if (dot >= 0) leaf.Substring(std::uint32_t(dot + 1), leaf.Length(), out);
}

// "a.b.txt" gives "a_b"; a name without a dot is kept whole; a name whose only dot comes first,
// such as ".rc", gives an empty stem.
void FS_Locator::GetStem(FWString& out) const {
  out.SetLength(0);
  if (components_.empty()) return;
  const FWString& leaf = components_.back();
  int dot = LastDot(leaf);
  out.Set(leaf.Data(), dot >= 0 ? std::uint32_t(dot) : leaf.Length());
  std::replace(out.Data(), out.Data() + out.Length(), '.', '_');
}

std::uint32_t FS_Locator::FileType() const {
  if (components_.empty()) return 0;
  FWDynamicString extension;
  GetExtension(extension);
  return extension.IsEmpty() ? 0 : FS_TypeForExtension(extension);
}

bool FS_Locator::TryCombine(const FS_Locator& base, const FS_Locator& relative, FS_Locator& out) {
  // Working on a copy lets out be the same object as base or relative, and leaves out untouched
  // when the answer is false. The result keeps the kind of base.
  FS_Locator result = base;
  for (const FWDynamicString& c : relative.components_) {
    if (!c.IsEmpty()) {
      result.components_.push_back(c);
    } else if (result.components_.empty() || IsRoot(result.components_.back())) {
      return false;  // above the top
    } else {
      // An empty component removes the level above it: {"/", "a", "b"} with {"", "c"} becomes
      // {"/", "a", "c"}.
      result.components_.pop_back();
    }
  }
  out = std::move(result);
  return true;
}

void FS_Locator::Combine(const FS_Locator& base, const FS_Locator& relative, FS_Locator& out) {
  if (!TryCombine(base, relative, out)) throw FS_BadPathNameX();
}

void FS_Locator::MakeRelative(const FS_Locator& from, const FS_Locator& to, FS_Locator& out) {
  FS_Locator result;
  if (!from.Equals(to)) {
    // j counts the shared leading components. From {"/", "a", "b"} to {"/", "a", "c", "d"} it
    // stops at 2, giving one step up for "b" and then "c", "d": {"", "c", "d"}. The last component
    // of from counts as a level to leave, so from is treated as a folder. Equal locations give an
    // empty locator, and the result's kind is 0.
    std::size_t j = 0;
    while (j < from.components_.size() && j < to.components_.size() &&
           SameText(from.components_[j], to.components_[j])) {
      ++j;
    }
    for (std::size_t i = j; i < from.components_.size(); ++i) result.Append("");
    for (std::size_t i = j; i < to.components_.size(); ++i) result.components_.push_back(to.components_[i]);
  }
  out = std::move(result);
}

bool FS_IsValidFileName(const FWString& name) {
  if (name.Length() < 1 || name.Length() > 255) return false;
  for (const char* reserved : {"aux", "con", "prn", ".", ".."}) {
    if (name.Compare(reserved)) return false;
  }
  for (std::uint32_t i = 0; i < name.Length(); ++i) {
    if (std::strchr("\\/:*?\"<>|", name[i])) return false;  // also catches NUL
  }
  return true;
}

std::vector<std::string> FS_StoredComponents(const FS_Locator& locator) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < locator.Count(); ++i) {
    const FWString& c = locator.At(i);
    std::string text(c.Data(), c.Length());
    // An empty first string is reserved for the root, so a step up has to be spelled out: {"",
    // "a"} is stored as {"..", "a"}, while {"/", "a"} is stored as {"", "a"}.
    if (i == 0 && IsRoot(c)) text.clear();
    else if (text.empty()) text = "..";
    out.push_back(std::move(text));
  }
  return out;
}

void FS_LocatorFromStored(const std::vector<std::string>& components, FS_Locator& out) {
  // Clear resets the kind to 0, so the caller's value is saved first and put back.
  const std::uint32_t kind = out.Kind();
  out.Clear();
  out.SetKind(kind);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& c = components[i];
    const FWDynamicString text(std::uint32_t(c.size()), c.data());
    // The position matters: {"C:", "Work"} and {"", "Work"} both become {"/", "Work"}, but an
    // empty string further on is dropped rather than taken as a step up.
    if (i == 0 && (c.empty() || IsDriveLetter(text))) out.Append(FS_Locator::kRoot);
    else if (!c.empty()) out.Append(text);
  }
}

// {"/", "ab"} takes 19 bytes: 8 for kind and count, 4 + 1 for the root, 4 + 2 for "ab". A step up
// is a bare zero length. FS_ReadLocator depends on this exact order.
void FS_WriteLocator(Strm_Stream& stream, const FS_Locator& locator) {
  Strm_Write32(stream, locator.Kind());
  Strm_Write32(stream, locator.Count());
  for (std::uint32_t i = 0; i < locator.Count(); ++i) {
    const FWDynamicString& c = locator.At(i);
    Strm_Write32(stream, c.Length());
    if (c.Length()) stream.Write(c.Data(), c.Length());
  }
}

void FS_ReadLocator(Strm_Stream& stream, FS_Locator& locator) {
  locator.Clear();
  std::uint32_t kind = Strm_Read32(stream);
  // With 40 bytes left at most 10 components can follow, so a larger count is refused before the
  // loop starts.
  std::uint32_t count = Strm_Read32(stream);
  // Every component takes at least its length word.
  if (count > Strm_BytesLeft(stream) / 4) throw FS_EndOfDataX();
  FWDynamicString component;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = Strm_Read32(stream);
    // A length beyond the data is a damaged record, not a request for memory.
    if (length > Strm_BytesLeft(stream)) throw FS_EndOfDataX();
    component.SetLength(length);
    if (length) stream.Read(component.Data(), length);
    if (i == 0 && IsDriveLetter(component)) component = FS_Locator::kRoot;
    locator.Append(component);
  }
  // The kind is set last, so a read that throws midway leaves kind 0 and the components read so
  // far.
  locator.SetKind(kind);
}

}  // namespace Atlas
