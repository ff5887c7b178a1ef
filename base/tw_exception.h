#pragma once
// The program's general numbered exception: "an error (<code>) occurred".
// Other subsystems derive their own from it with fixed codes.
#include <cstdint>

#include "base/fw_exception.h"

class TW_Exception : public FWException {
 public:
  TW_Exception(std::int32_t code, bool reported);
  // The copy owns its own text.
  TW_Exception(const TW_Exception& other);
  TW_Exception& operator=(const TW_Exception& other);
  ~TW_Exception() override = default;

  std::int32_t Code() const { return code_; }

 private:
  char text_[40];
  std::int32_t code_;
};
