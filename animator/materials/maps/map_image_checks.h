#pragma once
// The two checks the control-file writer makes of a map's image before it
// writes the map: the shape an environment projection needs, and the blend
// mode a camera's image map needs.  Each shows its alert and answers false;
// neither throws.
#include <vector>

#include "animator/scene/map_record.h"

// Projection 8 needs a square image, 9 a cross three wide and four high,
// 1001 at least six frames.  An empty image suits none of them.
bool MapRecordCheckImageShape(const MapRecord& map, const VideoImage::Vid_FileLocator& image);
// The same for every map of a job at once: one alert, a line for each image
// that does not suit its map, so the user learns of all of them together.
struct MapImageToCheck {
  const MapRecord* map = nullptr;
  VideoImage::Vid_FileLocator image;
};
bool MapRecordCheckImageShapes(const std::vector<MapImageToCheck>& maps);
// A camera's image map blends by level 18 or 19 only.
bool MapRecordCheckCameraImage(const MapRecord& map);
