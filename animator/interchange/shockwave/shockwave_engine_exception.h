#pragma once
// A failure of the U3D scene model or writer during an export: the low 16
// bits of the failing result, and the fixed text of that code.
#include <cstdint>
#include <string>

#include "animator/interchange/u3d/u3d_result.h"
#include "base/env_exception.h"

class ShockWaveEngineX : public Atlas::Env_ExceptionX {
 public:
  explicit ShockWaveEngineX(std::int32_t code) : code_(code & 0xFFFF), text_(Message(code_)) {}
  // The code's text, ": " and what failed (a file's name).
  ShockWaveEngineX(std::int32_t code, const std::string& subject)
      : code_(code & 0xFFFF), text_(std::string(Message(code_)) + ": " + subject) {}
  std::int32_t Code() const { return code_; }
  const char* what() const noexcept override;
  // The text of a code ("Undefined" for codes without one).
  static const char* Message(std::int32_t code);

 private:
  std::int32_t code_;
  std::string text_;
};

// A failed result stops the recipe.
inline void ShockWaveCheck(U3D::Result result) {
  if (U3D::Failed(result)) throw ShockWaveEngineX(U3D::CodeOf(result));
}
