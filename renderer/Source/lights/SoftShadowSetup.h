#pragma once
// The per-frame set-up of a light with soft-shadow data that the light
// portals' set-up runs: its first record (rectangular area lights), the
// object-light set-up, the blocked-sample distances and the copies for every
// render thread.  False on failure.
#include "renderer/Source/LaterStage.h"

struct LightRec;

bool SetupSoftShadowPortals(LightRec* light);
