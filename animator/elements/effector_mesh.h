#pragma once
// The wire mesh of a region effector and its deformation: the mesh is built
// from the region when the effector has deformers or takes its ancestors',
// and bent lazily, once per refresh, by its own deformer list and then by
// those of the ancestors it inherits from.  Each deformer list keeps its own
// object stage for the effector, so two deforming owners never share one.
#include <cstdint>
#include <vector>

struct Element;

constexpr std::int32_t kEffectorWireSegments = 11;

enum EffectorMeshStepCode : std::int32_t {
  kEffectorMeshBuild = 0,
  kEffectorMeshDrop = 1,
  kEffectorMeshReset = 2,  // the deformed copy taken again from the mesh
};

// Rebuilds the wire mesh of the region; without memory for the deformed
// copy no mesh is left.
void EffectorBuildMesh(Element* effector);
// Build answers the new mesh state; the other steps answer it as well.
std::int32_t EffectorMeshStep(Element* effector, std::int32_t step);
// The object stage of the owner's deformer list for the effector, made on
// first use and kept until the next refresh; null when it cannot be made.
std::vector<std::uint8_t>* EffectorDeformBuffer(Element* owner, Element* effector);
// After a change: a deformed effector's mesh is made ready and its
// deformation marked pending from its own level; any other loses its mesh.
// Answers the pending level (-1 none); null gives 0.
std::int32_t EffectorRefreshGeometry(Element* effector);
// Runs the pending deformation over the deformed copy; a pass that fails
// leaves the level there, to be tried again on the next call.
void EffectorApplyDeformers(Element* effector);
// Whether anything deforms the effector: its own deformers, or an ancestor's
// it inherits.
bool EffectorIsDeformed(const Element* effector);
struct RegionBox;
// The box a region effector shows and is rubber-banded by: around its bent
// mesh when something deforms it (the pending deformation applied first),
// else its region.
void EffectorRegionInUse(Element* effector, RegionBox* out);
