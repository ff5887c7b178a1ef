#pragma once
// A file path as the application, its documents and its save requests pass
// it around: text with a separator character and the few path operations
// they need.

#include "base/fw_string.h"

class FWPathString : public FWDynamicString {
 public:
  static constexpr char kDefaultSeparator = '/';

  explicit FWPathString(const char* text = nullptr) { SetText(text); }
  FWPathString(const FWPathString& other) : FWDynamicString(other), separator(other.separator) {}
  // Copies the text and the separator.
  FWPathString& operator=(const FWPathString& other);
  using FWString::operator=;

  // A null text changes nothing.
  void SetText(const char* text) { Set(text); }
  // The characters after the last separator; empty without a separator.
  void GetFileName(FWString& out) const;
  // Cuts the path at its last separator, the separator included; the only
  // component of a rooted path leaves the root ("/b.txt" becomes "/").  A
  // path without a separator becomes empty.
  void RemoveLastComponent();
  // Joins the text with exactly one separator at the seam.
  void AppendComponent(const char* text);
  // The last component becomes the name; without a separator the whole path.
  void ReplaceFileName(const FWString& name);
  // From the path's status: a regular file (links followed), a folder.
  bool IsRegularFile() const;
  bool IsFolder() const;
  // Removes the file (not a folder); false when it could not be removed.
  bool DeleteFile() const;
  // Makes the folder, its parent being there; true when it exists afterwards.
  bool MakeFolder() const;

  char separator = kDefaultSeparator;

 private:
  // The position of the last separator, or -1.
  std::int64_t LastSeparator() const;
};

// False for an empty path; otherwise whether the file system can report the
// path's status (files and folders alike).
bool FWFileExists(const FWString& path);
