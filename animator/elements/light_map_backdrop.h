#pragma once
// What a view looking through a light shows behind the scene: the light's
// picture map (one of its own texture maps) traced through the map's
// projection, the eye as far from the image plane as the light's cone
// angle puts it.
#include <cstdint>

#include "base/math/matrix4.h"

struct Element;
struct MapBackdrop;
struct MapRecord;

// The light's picture map while it is still one of the light's texture
// maps; null for anything else.
const MapRecord* LightShownMap(const Element* light);

// Whether the light's picture map is drawn for the view through the light:
// a map looked up by direction always is, a projected form (map types
// 21-23) unless it is shown in mode 1, where only an infinite light's is.
bool LightMapDrawnForView(const Element* light);

// The eye's distance in pixels from the image plane of a frame `width` x
// `height` seen through the element: for a camera its zoom (0 or less
// counting as 0.00001) times the frame's shorter side; for a light its
// cone angle (channel 2010 at the time) over the frame's longer side, an
// infinite light's frame being its projection size; 1 for anything else.
double ProjectionFocalLength(const Element* element, double width, double height, double zoom, double time);

// The backdrop of the light's picture map for a view of world-to-view
// matrix `view` over a frame `width` x `height` at the time.  A planar map
// lies over the light's frame as the light projects it (by its fit, sizes,
// offset and wrap); the others are looked up by direction.  False without a
// map or for one that draws no backdrop.
bool LightMapBackdrop(const Element* light, const Atlas::Matrix4& view, std::int32_t width, std::int32_t height,
                      double time, MapBackdrop* out);
