#pragma once
// The sound engine's failure: one message the catcher shows the user.
#include <stdexcept>
#include <string>

class Aud_Exception : public std::runtime_error {
 public:
  explicit Aud_Exception(const std::string& text) : std::runtime_error(text) {}
  std::string Text() const { return what(); }
};
