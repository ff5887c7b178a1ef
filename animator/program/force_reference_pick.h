#pragma once
// The force dialog's reference pick (tool 280): a click on a dynamic group
// with geometry hands its mass and largest silhouette area to the dialog.
struct Element;

// The mesh's largest silhouette area: half the largest of the per-axis
// sums of facet area x |normal component|, each sum times its axis' scale.
struct RigidBodyMesh;
float ForceReferenceArea(const RigidBodyMesh& mesh, const float scale[3]);
// False, changing nothing, for anything but a dynamic group with geometry.
bool ForceReferencePick(Element* element);
