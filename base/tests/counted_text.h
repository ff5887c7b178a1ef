#pragma once
// A counted string (length byte and characters) built from a test's text.
#include <string>

struct Counted {
  explicit Counted(const std::string& text = "") {
    bytes[0] = static_cast<unsigned char>(text.size() > 255 ? 255 : text.size());
    for (std::size_t i = 0; i < bytes[0]; ++i) bytes[i + 1] = static_cast<unsigned char>(text[i]);
  }
  operator const unsigned char*() const { return bytes; }
  operator unsigned char*() { return bytes; }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
  unsigned char bytes[256] = {};
};
