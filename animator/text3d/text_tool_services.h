#pragma once
// The 3-D text tool as the import command runs it.  While nothing is
// installed there is no text tool.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class TextToolServices {
 public:
  virtual ~TextToolServices() = default;
  // Runs the tool (after its one-time set-up); true with the object file it
  // wrote, false when cancelled.
  virtual bool TextToolCommand(Atlas::FS_Locator& objectFile) = 0;
};

using TextTool = ServiceSlot<TextToolServices>;
