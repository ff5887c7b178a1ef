#pragma once
// The text side of the file dialogs: a filter's patterns and the names typed
// into the name field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fourcc.h"

// The patterns of a filter's types joined by ';': '****' gives "*.*", a
// registered type "*.<ext>" for each of its extensions in registration
// order, an unknown type or one without extensions nothing.
std::string FD_FilterPatterns(const std::vector<Atlas::FourCC>& types);
// Whether a file name matches one of the patterns: extensions whatever
// their case, "*.*" every file.
bool FD_PatternsMatch(const std::string& patterns, std::string_view name);

// The names of the name field: empty text no name, text without a leading
// '"' one name, else names each in double quotes separated by one
// character.  Nothing when the quoting is broken.
std::optional<std::vector<std::string>> FD_ParseSelection(std::string_view text);
