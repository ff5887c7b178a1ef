#pragma once
// What the gallery menu asks of the model plug-ins' owners above the shell:
// a plug-in's group and its about box.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
class PlugInGallery;

class GalleryEntryServices {
 public:
  virtual ~GalleryEntryServices() = default;
  // A new group of the entry's plug-in, not yet in the scene; null when the
  // plug-in made none (nothing is left behind then).
  virtual Element* GalleryEntry_MakeGroup(PlugInGallery& gallery, std::int32_t entry) = 0;
  virtual void GalleryEntry_ShowAbout(PlugInGallery& gallery, std::int32_t entry) = 0;
};

using GalleryEntries = ServiceSlot<GalleryEntryServices>;
