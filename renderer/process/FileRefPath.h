#pragma once
// The full path of a host file reference: the host's path text with the
// reference's extension, unless the path already ends in it.
#include <string>

// Appends "." and the extension unless the path's last characters are a dot
// and the extension (letter case ignored); an empty extension adds nothing.
std::string JoinFileExtension(const std::string& path, const std::string& extension);
