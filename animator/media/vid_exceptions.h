#pragma once
// Failures of the image and movie engines.  Like the base library's
// exceptions they carry no data: what() names the class, and the catching code
// chooses the user's text.
#include <cstdint>

#include "base/env_exception.h"

namespace VideoImage {

// No registered engine reads a file.
class Vid_ExceptionX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Vid_ExceptionX"; }
};

// Malformed data, or an image too large to handle.
class Vid_ParsingX : public Vid_ExceptionX {
 public:
  const char* what() const noexcept override { return "Vid_ParsingX"; }
};

// A call of the movie platform failed.
class Vid_QuickTimeX : public Vid_ExceptionX {
 public:
  const char* what() const noexcept override { return "Vid_QuickTimeX"; }
};

// The user cancelled the movie compression dialog.
class Vid_QuickTimeCancelX : public Vid_ExceptionX {
 public:
  const char* what() const noexcept override { return "Vid_QuickTimeCancelX"; }
};

// Thrown by the resampler; a plain value carrying its code.
struct Vid_ResamplerException {
  static constexpr std::int32_t kOutOfMemory = 1;
  std::int32_t code = kOutOfMemory;
};

}  // namespace VideoImage
