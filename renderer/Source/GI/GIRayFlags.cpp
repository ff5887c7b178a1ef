/*
 * Defines the switch once for the whole renderer; it starts cleared.
 */
#include "renderer/Source/GI/GIRayFlags.h"

bool GIDifferentialsSet = false;
