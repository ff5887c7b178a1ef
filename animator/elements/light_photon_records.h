#pragma once
// What the render hand-off takes from a light's photon-map settings and from
// the smoke elements that shape its visible-light effects, for the control
// file's 'PHMP', 'PHGR' and shape element records.
#include <cstdint>

#include "animator/rigging/render_settings_services.h"

struct Element;

// The light's photon-map settings at the time: the flag word the renderer
// reads (the mode mirror, bit 11 for a database bake, bits 3 and 4 and the
// file from the light itself, bit 4 only with a file), the near distance
// its density is measured at, both lookup radii, and the scene's bake
// settings for 'PHGR'.
PhotonRecordValues LightPhotonRecordValues(const Element* light, double time);
// The smoke's first word, whose bit 31 chooses the marble variant; 0 for
// another kind.
std::int32_t LightEffectShapeKind(const Element* shape);

// Puts the answers into the hand-off's slot.
void LightPhotonRecords_Install();
void LightPhotonRecords_Uninstall();
