#pragma once
// The matrix that takes world points into a smoke element's texture space,
// which the render hand-off gives the renderer with the smoke.
namespace Atlas {
struct Matrix4;
}
struct Element;

// The inverse of the element's world matrix with its scale divided by the
// texture scale X (at least 1e-6, so that a stored 0 stays finite), taken
// from the element's current matrices without changing them.  Nothing for
// no element or another kind.
void SmokeWorldToTextureMatrix(Element* smoke, Atlas::Matrix4* out);
