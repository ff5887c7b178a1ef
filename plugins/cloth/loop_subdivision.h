#pragma once
// One Loop subdivision step over the triangles of a mesh: every triangle
// becomes four, old vertices move by the Loop weights (boundary vertices by
// their boundary neighbours only), and every attribute and weight map is
// split along the same edges, seams keeping a value per side.
class ObjectMesh;

// False when the mesh's edges could not be built (the mesh is then unchanged).
bool LoopSubdivide(ObjectMesh& mesh);
