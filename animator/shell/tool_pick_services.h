#pragma once
// The drag state and pick-tool lists the shell's tool modes reset and fill,
// and the camera dialog's pending pick.
#include <cstdint>

#include "base/service_slot.h"

enum PickToolList : std::int32_t {
  kPickToolListFull = 0,    // selected elements of storage class 4
  kPickToolListGroups = 1,  // selected elements of kind 5
  kPickToolListLights = 2,  // selected elements of kinds 4 and 22
};

class ToolPickServices {
 public:
  virtual ~ToolPickServices() = default;
  virtual void DragState_Reset() = 0;
  virtual void DragState_Restore() = 0;
  // Empties the list, then appends the selected elements it takes, in
  // selection order.
  virtual void PickToolList_Fill(PickToolList list) = 0;
  virtual void PickToolList_Clear(PickToolList list) = 0;
  // Forgets the element and number the camera dialog waits to have picked.
  virtual void CameraDialog_ClearPendingPick() = 0;
  // Starts a pick of the interactive pick tool afresh: its working values
  // from the program's, its list emptied.  Nothing while no pick tool keeps
  // such state.
  virtual void PickStateReset() {}
};

using ToolPicks = ServiceSlot<ToolPickServices>;
