#pragma once
// What the rest of the program asks of lights: the type and what it
// supports, shadows, the master light's attribute groups, geometry, photons,
// the orientation matrix, the engine light and the dropoff, solid-angle and
// photon-footprint computations.  Accessors take a null or non-light
// element and answer the neutral value noted; computations need a light.
#include <cstdint>

#include "animator/elements/records/light_record.h"
#include "base/files/fs_locator.h"
#include "base/math/matrix4.h"
#include "framework/controls/graph_control.h"

struct Element;
class IconShape;
struct SelectionSet;

std::int16_t LightGetType(const Element* light);  // 0
std::int16_t LightGetModeWord(const Element* light);  // 1
void LightSetModeWord(Element* light, std::int16_t mode);
bool LightHasPosition(const Element* light);
bool LightHasVolumeEffects(const Element* light);
bool LightHasFlare(const Element* light);
bool LightHasProjectionMaps(const Element* light);
bool LightHasMaster(const Element* light);
bool LightSupportsShadowMaps(const Element* light);
bool LightSupportsProjection(const Element* light);
bool LightIsProjectionType(const Element* light);
bool LightIsRadialSpotOrArea(const Element* light);
bool LightHasRange(const Element* light);
bool LightEmitsPhotons(const Element* light);
bool LightGetRangeMode(const Element* light);
bool LightGetFlag(const Element* light, int flag);
void LightSetFlag(Element* light, int flag, bool on);

// Shadows.
std::int16_t LightGetShadowType(const Element* light);
bool LightHasShadows(const Element* light);
bool LightHasTracedShadows(const Element* light);
// Turns shadows on as an undoable field edit; posts change 1.
void LightTurnShadowsOn(Element* light);
std::int32_t LightGetShadowOptimization(const Element* light);
// LightSetShadowSampling (light_record.h) sets it.
// A sample count scaled by the optimisation level (0 none, 1 half, 2 three
// quarters, both rounded up, 3 all); a null light answers n.
std::int32_t LightScaleByOptimization(const Element* light, std::int32_t n);

// Attribute groups (0-11) and the master light.
Element* LightGetAttributeSource(const Element* light, std::int32_t group);
bool LightIsLinked(const Element* light, std::int32_t group);
void LightSetLinked(Element* light, std::int32_t group, bool on);
Element* LightGetMaster(const Element* light);
bool LightObjectListInUse(const Element* light);
// The light's two element references as removals see them: 1 the glow's
// smoke element, 2 the fog's.
Element* LightGetSmokeReference(const Element* light, std::int32_t n);
void LightSetSmokeReference(Element* light, std::int32_t n, Element* element);
// Every light lets go of a selection set that leaves the scene: as port set
// and in its object list (recorded for undo when asked).
void LightsForgetSelectionSet(SelectionSet* set, bool recordUndo);

// Geometry.
bool LightGetGeometryOn(const Element* light);
void LightSetGeometryOn(Element* light, bool on);
bool LightHasGeometry(const Element* light);
std::int32_t LightGetGeometryKind(const Element* light);
void LightClearGeometry(Element* light);
void LightSetGeometryElement(Element* light, Element* element);
void LightSetGeometryFile(Element* light, const Atlas::FS_Locator& file);
void LightGetGeometryScale(const Element* light, double scale[3], std::uint8_t* byElement);
void LightSetGeometryScale(Element* light, const double scale[3], const std::uint8_t* byElement);
void LightApplyGeometryScale(const Element* light, Atlas::Matrix4* matrix);
IconShape* LightGetGeometryModel(Element* light);
bool LightGetTwoSided(const Element* light);
void LightSetTwoSided(Element* light, bool on);

bool LightUsesTarget(const Element* light);
// Sets the engine light's no-diffuse and no-specular switches and answers
// whether the light lights the views.
bool LightPrepareViewLighting(Element* light);
bool LightAreaHasOneTexture(const Element* light);
bool LightPortSetContains(const Element* light, const Element* element);
// Gives the light option bit 7 and takes it from every other light, in one
// undo step.
void LightMakeExclusive(Element* light);

// Transform and engine light.
void LightReadTransformChannels(Element* light, double position[3], double target[3], double* roll);
void LightBuildMatrix(Element* light, const double position[3], const double target[3], double roll);
void LightUpdateMatrix(Element* light);
void LightUpdateEngineLight(Element* light);
double LightGetEngineRange(Element* light, double time);
void LightGetMapSize(Element* light, double* width, double* height, bool normalise);
// The frame the light projects its picture maps into, as its channels stand
// now: the map size's width and height, not normalised; false for anything
// but a light and for a size that is not a positive finite length.
bool LightGetFrameAspect(const Element* light, double* width, double* height);
double LightGetDropoffDistance(Element* light, double time);
double LightGetDropoffPercent(Element* light, double time);
double LightTargetDistance(Element* light, double time);

// Solid angles and the photon footprint.
double TriangleSolidAngle(const double a[3], const double b[3], const double c[3]);
double RectangleSolidAngle(double width, double height, double distance);
double LightShadowFrustumSolidAngle(Element* light);
// The footprint radius of a photon count (the given one, else channel
// 5440), or with a radius given the count for it; 0 for types without
// photons and for a count of 0.
double LightPhotonRadius(Element* light, const std::int32_t* count, const double* radius, double time);
// The photon count for a radius at time 0, rounded and held to 0 ..
// INT32_MAX (a large radius asks for more than the count can hold); a
// negative or NaN radius gives 0.
std::int32_t LightPhotonCount(Element* light, double radius);
double LightsMinPhotonRadius(double time, Element* extra, Element** out);

// The light dialog's custom falloff curves, over the graph's four points
// (a graph of fewer points answers its own curve).
void FalloffCurveEvaluate(const GraphData& graph, double x, double* outX, double* outY);
void GraphDataSetPointCount(GraphData* graph, std::int32_t n);
std::int32_t LightDialogFalloffChannel(std::int32_t item);

// A channel of the light at a time, leaving its current value alone.
double LightValueAt(const Element* light, std::int32_t id, double time);
