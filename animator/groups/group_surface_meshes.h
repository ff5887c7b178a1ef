#pragma once
// The groups' side of the Geometry and Normal constraints' surface search:
// a shown group's current vertices, normals, polygons and edges with the
// matrices that place them.
void GroupSurfaceMeshes_Install();
