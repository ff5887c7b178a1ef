#pragma once
// The scene statistics box (layout 313): counts of the scene's elements by
// kind, of vertices and polygons, of texture maps and of live plug-in
// instances.  It takes nothing back: OK and Cancel both close it.
#include <cstdint>

constexpr std::int32_t kStatisticsLayout = 313;

void ShowSceneStatistics();

// Over all groups, the vertices and polygons of each group's display mesh
// (0 for a group without one).
std::int32_t Stats_CountVertices();
std::int32_t Stats_CountPolygons();
// Over all elements, the texture maps of each statistics class.
std::int32_t Stats_CountImageMaps();
std::int32_t Stats_CountShaderMaps();
