#pragma once
// The facet stages that prepare a group for the camera, in the order the
// group set-up runs them while the group has facets:
//   ClipFacets         eye space: marks vertices beyond the clip planes, hides
//                      facets wholly there, computes planes when the frame ray
//                      traces, tests lens flares, pre-shades flat groups;
//   CalcPerspective    (Projection.h) projects the coordinates;
//   CalcSurfaces       screen space: clips, finds rows, depth planes, culls;
//   BuildEdgeOutlines  for outlined groups: appends line facets for edges.
// Every stage compacts the facet list and stops at the abort flag.
#include <cstdint>

struct Facet;
struct GroupRec;
struct Matrix4;
struct ScreenFacet;

void CalcGroupExtents(GroupRec* group);
// True when some face of the group's box (moved by the matrix when given)
// projects into the frame window.
bool CheckGroupExtents(GroupRec* group, const Matrix4* matrix);
void ClipFacets(GroupRec* group);
// Flat pre-shading of one facet into its colour.
void ShadeFacet(GroupRec* group, Facet* facet);
void CalcSurfaces(GroupRec* group);
void BuildEdgeOutlines(GroupRec* group);
// The depth plane (a, b, c) of a point or line in screen space.
void LineDepthPlane(const ScreenFacet* screen, double plane[3]);

// Lens flare occlusion while a group's facets are in eye space.
bool BuildVisibilityList(GroupRec* group);
bool CheckFacetVisibility(const Facet* facet);
