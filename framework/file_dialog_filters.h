#pragma once
// The text side of the file dialogs: a filter's patterns and the names typed
// into the name field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fourcc.h"

// The patterns of a filter's types joined by ';': '****' gives "*.*",
// 'APPL' (programs, which have no extension here) kFDProgramsPattern, a
// registered type "*.<ext>" for each of its extensions in registration
// order, an unknown type or one without extensions nothing.
std::string FD_FilterPatterns(const std::vector<Atlas::FourCC>& types);
inline constexpr const char* kFDProgramsPattern = "<programs>";
// Whether a file (a name, or a path whose last part is the name) matches
// one of the patterns: extensions whatever their case, "*.*" every file,
// kFDProgramsPattern a file the user may execute.
bool FD_PatternsMatch(const std::string& patterns, std::string_view path);

// The names of the name field: empty text no name, text without a leading
// '"' one name, else names each in double quotes separated by one
// character.  Nothing when the quoting is broken.
std::optional<std::vector<std::string>> FD_ParseSelection(std::string_view text);
