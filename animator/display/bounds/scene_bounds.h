#pragma once
// The world box of what a view shows, for fitting the views to the scene or
// the selection.
#include <cstdint>

// Request types: 0 every shown element, 1 the same without cameras, lights
// and lighting stages (unless nothing else is shown), 2 the selected shown
// elements; bit 15 asks for points only (no region boxes, no geometry).
constexpr std::int32_t kBoundsEverything = 0;
constexpr std::int32_t kBoundsWithoutCamerasAndLights = 1;
constexpr std::int32_t kBoundsSelection = 2;
constexpr std::int32_t kBoundsPointsOnly = 0x8000;

// The view filter is a view-options word (-1 passes everything).  An empty
// box is (-100, -100, -100) to (100, 100, 100).  The geometry box (groups
// only: no service gives the region boxes of effectors, smoke and forces
// yet) is written when asked for, and is left as it was when empty.
void Scene_GetBounds(std::int32_t request, std::int32_t viewFilter, double min[3], double max[3],
                     double geometryMin[3] = nullptr, double geometryMax[3] = nullptr);
// The same with the world positions of cameras and lights only (no aim
// points) and no motion paths.
void Scene_GetPositionBounds(std::int32_t request, std::int32_t viewFilter, double min[3], double max[3],
                             double geometryMin[3] = nullptr, double geometryMax[3] = nullptr);
