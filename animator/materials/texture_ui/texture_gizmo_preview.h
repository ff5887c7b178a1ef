#pragma once
// A map's gizmo in a dialog's 3-D preview: drawn over the preview with the
// preview's move handle, and measured into the bounds that frame the
// preview's camera.
#include "animator/scene/region_box.h"
#include "base/math/matrix4.h"

class DialogDrawView;
class TexturePrimitive;

// Adds the gizmo's extent and the move handle's, with the matrix given or
// the map's own; nothing without a gizmo.
void TexturePrimitiveAccumulateExtent(DialogDrawView* view, TexturePrimitive* gizmo, RegionBox* bounds,
                                      const Atlas::Matrix4* matrix = nullptr);
// Draws with the matrix given, or with the map's own (its camera's world
// matrix or its placement) when null.
void TexturePrimitiveDrawWithMatrix(DialogDrawView* view, TexturePrimitive* gizmo, const Atlas::Matrix4* matrix);
void TexturePrimitiveDraw(DialogDrawView* view, TexturePrimitive* gizmo);
// The matrix a gizmo is drawn with: the owner camera's world matrix for a
// camera-projected map, else the placement for no element at the current time.
void TexturePrimitiveMatrix(const TexturePrimitive& gizmo, Atlas::Matrix4* out);
