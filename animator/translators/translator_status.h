#pragma once
// The modules' status line and progress phase, each held for a scope, on the
// shell's status stack (nothing while no shell is installed).  A holder left
// by an exception pops what it pushed, so a failed import leaves the stack
// as it found it.
#include <cstdint>
#include <memory>

namespace BabelLib {

class StatusScope {
 public:
  StatusScope(const char* title, std::int32_t value);
  ~StatusScope();
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;

 private:
  bool pushed_ = false;
};

// A progress phase on the top status entry; the innermost open phase takes
// StatusSetProgress and StatusAdvanceProgress.
class PhaseScope {
 public:
  PhaseScope(const char* title, const char* unit, std::int32_t minimum, std::int32_t maximum,
             std::int32_t interval);
  ~PhaseScope();
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

  void Set(std::int32_t value);
  std::int32_t Value() const { return value_; }

 private:
  bool pushed_ = false;
  std::int32_t minimum_;
  std::int32_t maximum_;
  std::int32_t value_;
  PhaseScope* outer_;
};

using StatusHandle = std::unique_ptr<StatusScope>;
using PhaseHandle = std::unique_ptr<PhaseScope>;

void StatusScopeNew(StatusHandle& handle, const char* title, std::int32_t value);
void StatusScopeRelease(StatusHandle& handle);
void StatusScopeNewB(PhaseHandle& handle, const char* title, const char* unit, std::int32_t minimum,
                     std::int32_t maximum, std::int32_t interval);
void StatusScopeReleaseB(PhaseHandle& handle);

// On the innermost open phase, clamped to its range; nothing without one.
void StatusSetProgress(std::int32_t value);
void StatusAdvanceProgress();
// Shows a phase for a moment: pushed and dropped at once.
void StatusFlashPhase(const char* title, const char* unit, std::int32_t minimum, std::int32_t maximum,
                      std::int32_t interval);

}  // namespace BabelLib
