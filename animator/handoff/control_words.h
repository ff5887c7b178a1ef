#pragma once
// Control-file offsets, sizes and pool references are signed 32-bit words
// (a pool reference is a negated offset).  A value that does not fit would
// reach the renderer as a wrapped pointer, so it is refused here.
#include <cstdint>
#include <string>

#include "base/env_exception.h"

// A failure of the hand-off that carries the text the user is shown.
class HandOffErrorX : public Atlas::Env_ExceptionX {
 public:
  explicit HandOffErrorX(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

class ControlFileRangeX : public HandOffErrorX {
 public:
  using HandOffErrorX::HandOffErrorX;
};

constexpr std::uint64_t kControlWordMax = 0x7FFFFFFF;

// The value as a control-file word; raises ControlFileRangeX naming `what`
// when it lies beyond 2^31 - 1.
std::int32_t ControlWord(std::uint64_t value, const char* what);
