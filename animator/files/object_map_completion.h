#pragma once
// Completing the maps of the groups an object file brought, once the file
// is in: the materials install it.  None installed: the maps stay as read.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;

class ObjectMapCompletionServices {
 public:
  virtual ~ObjectMapCompletionServices() = default;
  // Completes each pending map of the element's list, missing images looked
  // for in the two folders and merged images written to the merge folder;
  // with `removeFailures` a map whose completion still fails is removed
  // with its channels.
  virtual void CompleteElementMaps(Element* element, const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                                   const Atlas::FS_Locator& merge, bool removeFailures) = 0;
};
using ObjectMapCompletion = ServiceSlot<ObjectMapCompletionServices>;
