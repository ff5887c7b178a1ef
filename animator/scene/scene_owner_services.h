#pragma once
// What the selection sets, removal, linking and the drags need of the
// subsystems built on the scene (groups, lights, constraints, dialogs and
// windows, views, the radiosity export, plug-ins).  The program installs
// their side; with nothing installed each answers as an empty scene would.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct GroupDisplayMesh;
namespace Atlas {
struct ObjectNode;
}

class SceneOwnerServices {
 public:
  virtual ~SceneOwnerServices() = default;

  // Groups: the size of a display mesh's polygon set.
  virtual int32_t MeshGetPolygonSetSize(GroupDisplayMesh* mesh) = 0;
};

using SceneOwners = ServiceSlot<SceneOwnerServices>;
