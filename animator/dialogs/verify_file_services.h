#pragma once
// The verify-file dialog: a file a scene refers to is missing, and the user
// locates it, skips it (or all further ones), removes the reference (or all
// further ones) or cancels the load.  The dialog's owner installs it.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

enum VerifyFileResult : std::int32_t {
  kVerifyCancel = 0,
  kVerifyLocated = 1,
  kVerifySkip = 2,
  kVerifySkipAll = 3,
  kVerifyRemove = 4,
  kVerifyRemoveAll = 5,
};

class VerifyFileServices {
 public:
  virtual ~VerifyFileServices() = default;
  // `mode` chooses what the dialog offers and which files it lets the user
  // pick; on kVerifyLocated `located` holds the chosen file.
  virtual VerifyFileResult VerifyFile(const FWString& prompt, const FWString& secondText, std::int32_t mode,
                                      const Atlas::FS_Locator& missing, Atlas::FS_Locator& located) = 0;
};

using VerifyFiles = ServiceSlot<VerifyFileServices>;
