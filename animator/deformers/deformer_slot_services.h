#pragma once
// Installs the deformers' answers to the scene (Deformers, DeformerContexts),
// the display meshes (MeshDeforms) and the render hand-off (DeformRender).
void DeformerSlots_Install();
