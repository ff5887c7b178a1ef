#pragma once
// The question for a photon map file, which the lights' code owns; the
// missing-file dialog asks it.  Until installed, a photon map cannot be
// located that way.
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

class PhotonMapFileServices {
 public:
  virtual ~PhotonMapFileServices() = default;
  // The name goes into the title.  False when cancelled.
  virtual bool AskForPhotonMapFile(Atlas::FS_Locator& file, const FWString& name) = 0;
};
using PhotonMapFileQuestions = ServiceSlot<PhotonMapFileServices>;
