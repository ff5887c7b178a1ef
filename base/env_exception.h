#pragma once
// Root of the base library's exceptions. They carry no data: what() answers
// the class's own name, and the catching code chooses the user's text.
#include <exception>

namespace Atlas {

class Env_ExceptionX : public std::exception {
 public:
  const char* what() const noexcept override = 0;
};

// The environment could not be initialised.
class Env_InitX : public Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Env_InitX"; }
};

}  // namespace Atlas

// The user cancelled a long operation with the keyboard.
class User_KeyCancelX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "User_KeyCancelX"; }
};
