#pragma once
// Points of an element in world space, and world points in the space of the
// element's position channels, for constraints, drags and views.
#include <cstdint>

struct Element;
namespace Atlas {
struct Matrix4;
}

// (x, y, z) := (x, y, z, 1) x m; answers m.
const Atlas::Matrix4& MatrixTransformPoint3(const Atlas::Matrix4& m, double& x, double& y, double& z);
// A world point in the space of the element's position channels (full kinds
// only; others leave the outputs alone).
void Element_WorldToLocal(Element* element, double x, double y, double z, double* outX, double* outY, double* outZ);
void Element_WorldToLocalEx(Element* element, double x, double y, double z, double* outX, double* outY,
                            double* outZ, bool withRotation);
// The offset by which a link of type 1 or 3 places the element in its
// parent's link space (the pivot of its transform).
void Link_ParentOffset(Element* element, double out[3]);
// Point types: 0 the world position, 1 the centre of the element's extent,
// 2 its link point, 3 its pivot point; (0, 0, 0) where the kind has none.
void Element_ReferencePoint(Element* element, double* x, double* y, double* z, int type);
