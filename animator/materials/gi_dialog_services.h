#pragma once
// The GI options a material's and a texture's dialogs open: the GI glossy
// options of a material and the HDRI options of a map.  The render hand-off
// fills the slot at start-up.
#include "base/service_slot.h"

struct Element;
struct MapRecord;

// What the texture dialog that opened the HDRI options is told.
class HDRIDialogOwner {
 public:
  virtual ~HDRIDialogOwner() = default;
  // A level or a colour changed on OK, or Cancel put the settings back.
  virtual void HDRIOptionsChanged() = 0;
};

class GIDialogOpenerServices {
 public:
  virtual ~GIDialogOpenerServices() = default;
  // True when closed with OK.
  virtual bool RunGIGlossyDialog(Element* material) = 0;
  // The owner (may be null) is told on Cancel and, on OK, when a level or
  // a colour changed.
  virtual bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner* owner) = 0;
};

using GIDialogOpeners = ServiceSlot<GIDialogOpenerServices>;
