#pragma once
// The collision-mesh interface every simulated object implements.  It is
// declared with the detector, which stands below the engine and reads the
// objects only through it.
#include "plugins/cloth/collision/collision_mesh.h"
