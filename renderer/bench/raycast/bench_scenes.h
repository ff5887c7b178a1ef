#pragma once
// The scenes of the ray-casting benchmarks (the bunny in a room of 12
// quads, the bunny refined by three midpoint splits, a 500 x 500 quad
// height field) and their upload to Embree.
#include <embree3/rtcore.h>

#include <string>
#include <vector>

#include "renderer/tests/ray_scene.h"

enum SceneKind { kBunnyRoom = 0, kRefinedBunny = 1, kHeightField = 2 };
extern const char* const kSceneNames[3];

// Adds the scene's facets (the caller finishes the scene); empty, or why
// it could not be made.
std::string MakeBenchScene(SceneKind kind, RayScene* scene);

// Attaches the facets to the Embree scene, triangles as geometry 0 and
// quads as geometry 1 (or 0 when there are no triangles); `facetsOf` maps
// a geometry id and primitive to its facet.
void AttachFacets(RTCDevice device, RTCScene scene, const std::vector<Facet*>& facets,
                  std::vector<Facet*> facetsOf[2]);
// Corner k of the facet in the plane CastRay meets it in: a quad that is not
// flat has its corners moved onto that plane along the axis the
// point-in-facet test drops.
void FlatCorner(const Facet* facet, int k, double p[3]);
