#pragma once
// The targets some attractors are given at the start of a run: each body's
// own start position, or a polygon or vertex of the target set's models
// shared out over the bodies.
#include <LinearMath/btVector3.h>

#include <functional>
#include <vector>

#include "animator/dynamics/forces/force_body_record.h"

struct Element;
struct ForceElement;
struct SimBody;
struct PolygonSet;

// A group's polygons, null for anything else.
const PolygonSet* ForceGroupPolygons(const Element* element);

// A body the force acts on, with its record for the force.
struct ForceBodyEntry {
  SimBody* body = nullptr;
  ForceBodyRecord* record = nullptr;
};

// A polygon's centre (polygons) or a vertex of a group, in simulation
// space; false unless the group has that polygon or vertex.
bool ForceTargetPointOf(const Element* group, bool polygon, std::int32_t index, btVector3& out);

// Each record's target point = its body's element origin at the start.
void ForceTargetsFromStart(const std::vector<ForceBodyEntry>& bodies);
// Shares the target set members' polygons (polygon mode) or vertices out
// over the bodies in order; with the weight map, only its weighted ones.
void ForceAssignTargetPoints(const ForceElement& force, const std::vector<ForceBodyEntry>& bodies, bool polygonMode,
                             const std::function<bool(const Element*)>& eligible);
