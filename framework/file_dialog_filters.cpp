/*
 * Turns a filter's type codes into one ';'-joined pattern string, tests a path against such a
 * string, and splits the name field's text into names. The string is rebuilt from the types and
 * taken apart again at each match, so both ends must agree on the separator and on the special
 * patterns. An empty string matches no file here; callers that mean "no filter" test for it first.
 */
#include "framework/file_dialog_filters.h"

#include <unistd.h>

#include <cctype>

#include "base/files/fs_file_types.h"

std::string FD_FilterPatterns(const std::vector<Atlas::FourCC>& types) {
  std::string patterns;
  auto add = [&patterns](const std::string& pattern) {
    if (!patterns.empty()) patterns += ';';
    patterns += pattern;
  };
  for (Atlas::FourCC type : types) {
    if (type == Atlas::MakeFourCC("****")) {
      add("*.*");
      continue;
    }
    if (type == Atlas::MakeFourCC("APPL")) {
      add(kFDProgramsPattern);
      continue;
    }
    if (!Atlas::FS_IsKnownFileType(type)) continue;
    std::vector<FWStr<31>> extensions;
    Atlas::FS_ExtensionsForType(type, extensions);
    for (const FWStr<31>& e : extensions) add("*." + std::string(e.Data(), e.Length()));
  }
  return patterns;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values, so bytes above 127 go through unsigned char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool FD_PatternsMatch(const std::string& patterns, std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string_view pattern = std::string_view(patterns).substr(start, end - start);
    start = end + 1;
    if (pattern == "*.*") return true;
    if (pattern == kFDProgramsPattern) {
      // access resolves a relative path from the process's current directory, so this pattern
      // needs the full path, not the bare name.
      if (::access(std::string(path).c_str(), X_OK) == 0) return true;
      continue;
    }
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") continue;
    // The last dot counts: "a.tar.gz" is compared as "gz".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && SameIgnoringCase(name.substr(dot + 1), pattern.substr(2))) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> FD_ParseSelection(std::string_view text) {
  std::vector<std::string> names;
  if (text.empty()) return names;
  if (text[0] != '"') {
    names.emplace_back(text);
    return names;
  }
  std::size_t i = 0;
  for (;;) {
    // text[i] is an opening quote.
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    names.emplace_back(text.substr(i + 1, close - i - 1));
    // After a closing quote: the end, one more character and the end, or
    // one character and the next opening quote.
    if (close + 1 >= text.size() || close + 2 == text.size()) return names;
    // For "a" "b" the first quote closes at 2, the next opens at 4, and the loop goes on from
    // there. The test above keeps close + 2 inside the text.
    if (text[close + 2] != '"') return std::nullopt;
    i = close + 2;
  }
}
