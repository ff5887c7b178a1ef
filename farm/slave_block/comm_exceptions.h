#pragma once
// The farm's exception family; the shared block raises its own member of it.
#include "base/env_exception.h"

class Comm_ExceptionX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Comm_ExceptionX"; }
};
class Comm_TerminateThreadX : public Comm_ExceptionX {
 public:
  const char* what() const noexcept override { return "Comm_TerminateThreadX"; }
};
// The slave and front-end shared block failed.
class Comm_SharedMemX : public Comm_ExceptionX {
 public:
  const char* what() const noexcept override { return "Comm_SharedMemX"; }
};
