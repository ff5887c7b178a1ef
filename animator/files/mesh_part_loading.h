#pragma once
// The geometry of a group read into the scene: where each of its chunks lies
// in the object file (the display mesh's source record), and the mesh parts
// loaded from there when something needs them.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct GroupDisplayMesh;
struct MeshSourceRecord;

// Every part of a mesh (bits of MeshPartBit).
constexpr std::uint32_t kMeshAllParts = 0x3F;

// Walks a FORM 'GRUP' body of `size` bytes at the stream's position and
// records, per slot, the id, body position and size of the last chunk met
// with one of the slot's ids; absent slots keep '????' and position 0.  The
// stream ends after the body.  Answers whether the faces slot holds a
// chunk of a size above 0 (without one the FORM is an effector's).
bool ReadGroupSources(Atlas::Strm_Stream& s, std::uint32_t size, MeshSourceRecord* record);

// Loads into the mesh the parts of `mask` it does not hold from its source
// slots in the stream (the mesh's model file).  A list whose count differs
// from the coordinates' is not kept.  Damage frees every part of the mesh
// and is passed on (InvalidFactFile, stream errors).
void LoadMeshPartsFrom(Atlas::Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t mask);

// Loads the parts of `mask` into every display mesh of the model file (of
// every model file for none) that lacks one, opening each file once; with
// clearHeld the meshes first forget what they hold.  A mesh whose file is
// damaged is left without parts and the others are loaded; the cancel key
// raises User_KeyCancelX.
void LoadMeshParts(Element* modelFile, std::uint32_t mask, bool clearHeld);

// False, after a caution alert (string list 25102 item 108, 109 or 110),
// when a group of the model file has a display mesh whose source lacks
// coordinates or faces.
bool ModelFile_CheckGroupSources(Element* modelFile);
