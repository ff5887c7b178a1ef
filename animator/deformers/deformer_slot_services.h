#pragma once
struct Element;

// Installs the deformers' answers to the scene (Deformers, DeformerContexts),
// the display meshes (MeshDeforms) and the render hand-off (DeformRender).
void DeformerSlots_Install();
// An element being freed: no morph target names it as its element from now
// on; the target keeps its id, by which an undo that brings the element
// back finds it again.
void MorphTargetsElementDeleted(const Element* element);
