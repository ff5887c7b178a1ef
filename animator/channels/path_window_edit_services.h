#pragma once
// The path window as the Edit menu reaches it: cut, copy, paste and delete
// of the key points selected on its curves.  The path window installs it and
// owns the key-point clipboard data ('TWKP'), which it reads and checks
// itself; while nothing is installed the Edit menu passes the window over.
#include <cstdint>

#include "base/service_slot.h"

// The path window's edit modes.
enum class PathEditMode : std::int32_t { kCut = 1, kCopy = 2, kPaste = 3, kDelete = 4 };

class PathWindowEditServices {
 public:
  virtual ~PathWindowEditServices() = default;
  // Whether the mode has points to act on (for kPaste: whether the
  // clipboard's key points fit the curve shown).
  virtual bool PathEdit_Can(PathEditMode mode) = 0;
  virtual void PathEdit_Run(PathEditMode mode) = 0;
  // The Clear item's text by what is selected: an entry of the Edit menu's
  // label list (33 keys, 29 a tangent, 4 otherwise).
  virtual std::int16_t PathEdit_DeleteLabel() = 0;
};

using PathWindowEdit = ServiceSlot<PathWindowEditServices>;
