#pragma once
// Display meshes through the field transfer layer (undo records of object
// kind 7): one sized block with the model file's id, the source record's slot
// value and slots 1 to 5, the flip words and the parts.  Not carried: the
// two spare words, slot 6, the texture-vertex lists, the override copy and
// mark, the held parts and the use count.
#include "animator/display/mesh/display_mesh.h"

namespace Atlas {
class Strm_Stream;
}

void TransferDisplayMesh(Atlas::Strm_Stream& s, GroupDisplayMesh* mesh, int mode);

// The parts, each read or written (never skipped on its own).  A count read
// back is checked against the bytes the stream still holds before anything
// is allocated.
void TransferVertexList(Atlas::Strm_Stream& s, std::unique_ptr<VertexList>* list, int mode);
void TransferPolygonSet(Atlas::Strm_Stream& s, std::unique_ptr<PolygonSet>* set, int mode);
void TransferFaceVector(Atlas::Strm_Stream& s, std::unique_ptr<std::vector<MeshFace>>* faces, int mode);
void TransferVertexColors(Atlas::Strm_Stream& s, std::unique_ptr<VertexColorList>* colours, int mode);
