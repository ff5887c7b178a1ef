#pragma once
// The question for a plug-in file the missing-file dialog asks.  Until the
// plug-in host installs it, a plug-in cannot be located that way.
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

class PlugInFileServices {
 public:
  virtual ~PlugInFileServices() = default;
  // A plug-in of the type ('????' either kind, 'TWPM' model, 'TWPF' flare);
  // the name goes into the title.  False when cancelled.
  virtual bool AskForPlugInFile(Atlas::FS_Locator& file, Atlas::FourCC type, const FWString& name) = 0;
};
using PlugInFileQuestions = ServiceSlot<PlugInFileServices>;
