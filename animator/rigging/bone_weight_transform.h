#pragma once
// The skins' bone-weighted transform: the skin blend the renderer runs, on
// the bone records of an element's skin data, so that the display meshes
// and the written objects move as the render does.
#include "animator/rigging/skin_services.h"

SkinServices& BoneWeightSkinServices();
