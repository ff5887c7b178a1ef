/*
 * Formats the message into a buffer inside each object and gives the base class that buffer's
 * address, which is why copying is written by hand.
 */
#include "base/tw_exception.h"

#include <cstdio>
#include <cstring>

TW_Exception::TW_Exception(std::int32_t code, bool reported) : FWException(text_), code_(code) {
  std::snprintf(text_, sizeof text_, "an error (%d) occurred", int(code));
  reported_ = reported;
}

TW_Exception::TW_Exception(const TW_Exception& other) : FWException(text_), code_(other.code_) {
  std::memcpy(text_, other.text_, sizeof text_);
  reported_ = other.reported_;
}

TW_Exception& TW_Exception::operator=(const TW_Exception& other) {
  std::memcpy(text_, other.text_, sizeof text_);
  code_ = other.code_;
  reported_ = other.reported_;
  // Keeps the message on this object's own buffer, not the source's.
  message_ = text_;
  return *this;
}
