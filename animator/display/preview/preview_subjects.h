#pragma once
// What the dialog previews ask of the element they show: its bounds by
// kind, the group queries that choose how a group is drawn, and the
// colours the views' preferences give.
#include <cstdint>

#include "animator/views/TriD/trid_math.h"

struct Element;
struct RegionBox;
struct VertexList;

// Bit 1 of a dialog's mask selects a group's 3-D model, else its first
// texture-coordinate map.
constexpr std::uint32_t kPreviewModelMask = 1u << 1;
inline bool MaskSelectsModel(std::uint32_t mask) { return (mask & kPreviewModelMask) != 0; }

// The element's bounds by its kind (unit box for cameras, lights, model
// files, worlds, IK handles and stages; the material box; a group's bounds
// or map bounds; a smoke's or effector's stored region; a force's region).
// Another kind, or none, gets the unit box and false.
bool PreviewSubjectBounds(Element* element, std::uint32_t mask, RegionBox* region);

// The list the mask draws: the model's vertices, or the map's coordinates.
VertexList* PreviewGroupVertices(Element* group, std::uint32_t mask);
bool PreviewGroupIsSmoothShaded(const Element* group);
bool PreviewGroupIsOneSided(const Element* group);
bool PreviewGroupShowsVertexColours(const Element* group);
bool PreviewGroupShowsFaceColours(const Element* group);

Engine3D::Fcolor PreviewBackgroundColour();
Engine3D::Fcolor PreviewElementColour();
