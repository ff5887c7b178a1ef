#pragma once
// The translators' failures.  A format error is malformed data; a
// can't-support is data the requested format cannot hold.  Both keep their
// own copy of the message for the catcher; what() answers the class's name,
// as the rest of the family does.
#include <string>

#include "base/env_exception.h"

namespace BabelLib {

class Bab_ExceptionX : public Atlas::Env_ExceptionX {
 public:
  ~Bab_ExceptionX() override = 0;
};

inline Bab_ExceptionX::~Bab_ExceptionX() = default;

class Bab_FormatErrorX : public Bab_ExceptionX {
 public:
  // A null text gives an empty message.
  explicit Bab_FormatErrorX(const char* text = nullptr) : text_(text ? text : "") {}
  const char* what() const noexcept override { return "Bab_FormatErrorX"; }
  const char* Text() const noexcept { return text_.c_str(); }

 private:
  std::string text_;
};

class Bab_FormatCantSupportX : public Bab_ExceptionX {
 public:
  explicit Bab_FormatCantSupportX(const char* text = nullptr) : text_(text ? text : "") {}
  const char* what() const noexcept override { return "Bab_FormatCantSupportX"; }
  const char* Text() const noexcept { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace BabelLib
