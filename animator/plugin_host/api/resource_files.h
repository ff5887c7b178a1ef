#pragma once
// Resource files as plug-ins hold them, and the scope that makes one
// current for a lookup or a dialog build and restores the previous one.
#include "animator/plugin_host/api/api_support.h"

namespace HostApi {

// The reference number (1-10) of an open resource file handle; 0 for none.
int ReferenceOf(TW_ResourceFileRef file);

class CurrentResourceScope {
 public:
  explicit CurrentResourceScope(int referenceNumber);
  ~CurrentResourceScope();
  CurrentResourceScope(const CurrentResourceScope&) = delete;
  CurrentResourceScope& operator=(const CurrentResourceScope&) = delete;

 private:
  int previous_;
};

}  // namespace HostApi
