#include "framework/path_string.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

FWPathString& FWPathString::operator=(const FWPathString& other) {
  if (this != &other) {
    FWString::operator=(other);
    separator = other.separator;
  }
  return *this;
}

std::int64_t FWPathString::LastSeparator() const {
  for (std::int64_t i = std::int64_t(Length()) - 1; i >= 0; --i)
    if (Data()[i] == separator) return i;
  return -1;
}

void FWPathString::GetFileName(FWString& out) const {
  const std::int64_t at = LastSeparator();
  if (at < 0) {
    out = "";
    return;
  }
  out.Set(Data() + at + 1, std::uint32_t(Length() - std::uint32_t(at) - 1));
}

void FWPathString::RemoveLastComponent() {
  const std::int64_t at = LastSeparator();
  // The root keeps its separator: cutting it would turn "/b.txt" into the
  // empty path, which names no folder at all.
  if (at == 0 && separator == '/' && Length() > 1) {
    SetLength(1);
    return;
  }
  SetLength(at < 0 ? 0 : std::uint32_t(at));
}

void FWPathString::AppendComponent(const char* text) {
  if (!text) return;
  const bool pathEnds = Length() > 0 && Data()[Length() - 1] == separator;
  const bool textBegins = text[0] == separator;
  if (pathEnds && textBegins) {
    AppendCString(text + 1);
  } else if (pathEnds || textBegins) {
    AppendCString(text);
  } else {
    AppendChar(separator);
    AppendCString(text);
  }
}

void FWPathString::ReplaceFileName(const FWString& name) {
  if (LastSeparator() < 0) {
    *this = name;
    return;
  }
  RemoveLastComponent();
  AppendComponent(name.CString());
}

bool FWFileExists(const FWString& path) {
  if (path.IsEmpty()) return false;
  struct stat st;
  return ::stat(path.CString(), &st) == 0;
}

bool FWPathString::IsRegularFile() const {
  struct stat st {};
  return Length() > 0 && ::stat(CString(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FWPathString::IsFolder() const {
  struct stat st {};
  return Length() > 0 && ::stat(CString(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FWPathString::DeleteFile() const {
  struct stat st {};
  // A link is removed itself, never what it points at.
  if (Length() == 0 || ::lstat(CString(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(CString()) == 0;
}

bool FWPathString::MakeFolder() const {
  if (Length() == 0) return false;
  return ::mkdir(CString(), 0777) == 0 || IsFolder();
}
