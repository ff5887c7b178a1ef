#pragma once
// A display-list reader met a broken polygon record (a vertex number beyond
// the vertex count).  Every throw carries the codes 3 and 4.
#include <cstdint>

#include "base/env_exception.h"

class DLException : public Atlas::Env_ExceptionX {
 public:
  DLException(std::int32_t first, std::int32_t second) : first_(first), second_(second) {}
  const char* what() const noexcept override { return "DLException"; }
  std::int32_t First() const { return first_; }
  std::int32_t Second() const { return second_; }

 private:
  std::int32_t first_;
  std::int32_t second_;
};
