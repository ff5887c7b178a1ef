#pragma once
// Flat mirror reflections of groups: the reflection matrix and clip plane of
// a mirror map, and hiding the mirror group while its image renders.
#include "base/math/matrix4.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

// The mirror of the plane (the local z = 0 plane placed by `plane`) seen
// through `view`: the reflection across the plane's normal, and the plane in
// view space as z = a x + b y + c.  False when the plane is degenerate or
// seen edge-on.
bool ComputeMirrorViewFromPlane(const Atlas::Matrix4& plane, const Atlas::Matrix4& view, Atlas::Matrix4* mirror,
                                double clipPlane[3]);
// The same for a group's mirror map at a time: the plane is placed by the
// map's matrix and the group's world matrix.
bool ComputeMirrorView(const Element* group, const Atlas::ObjectNode* map, double time, const Atlas::Matrix4& view,
                       Atlas::Matrix4* mirror, double clipPlane[3]);

// Takes the group and everything below it out of the render, remembering
// each child's own state; ShowMirrorGroup shows the group and restores them.
void HideMirrorGroup(Element* group);
void ShowMirrorGroup(Element* group);
