#pragma once
// The geometry of a group read into the scene: where each of its chunks lies
// in the object file (the display mesh's source record), and the mesh parts
// loaded from there when something needs them.
#include <cstdint>
#include <memory>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct GroupDisplayMesh;
struct MeshSourceRecord;
struct VertexList;

// Every part of a mesh (bits of MeshPartBit).
constexpr std::uint32_t kMeshAllParts = 0x3F;

// Walks a FORM 'GRUP' body of `size` bytes at the stream's position and
// records, per slot, the id, body position and size of the last chunk met
// with one of the slot's ids; absent slots keep '????' and position 0.  The
// stream ends after the body.  Answers whether the faces slot holds a
// chunk of a size above 0 (without one the FORM is an effector's).
bool ReadGroupSources(Atlas::Strm_Stream& s, std::uint32_t size, MeshSourceRecord* record);

// A reference-vertex group's 'CVRT' slot names 'RVRT' (the group owner
// says which groups are such).
void UseReferenceColours(Element* group, MeshSourceRecord* record);
// A new display mesh of the group with these sources, owned by the model
// file: use count 1, in the global list, the group's model.
GroupDisplayMesh* GiveGroupMesh(Element* group, Element* modelFile, const MeshSourceRecord& sources);

// The parts (MeshPartBit) the mesh holds now.
std::uint32_t MeshPartsHeld(const GroupDisplayMesh* mesh);

// Loads into the mesh the parts of `mask` it does not hold from its source
// slots in the stream (the mesh's model file).  A list whose count differs
// from the coordinates' is not kept.  Damage frees every part of the mesh
// and is passed on (InvalidFactFile, stream errors).
void LoadMeshPartsFrom(Atlas::Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t mask);

// A vertex list from a chunk body at a position of the stream: 'CORD',
// 'DCOR', 'XCOR' coordinates or 'NVRT' normals; null for another id
// ('WCOR' is carried, not decoded) or a position of 0 or below.  A body that
// does not fit raises InvalidFactFile.
std::unique_ptr<VertexList> ReadVertexListAt(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t position,
                                             std::uint32_t size);

// Loads the parts of `mask` into every display mesh of the model file (of
// every model file for none) that lacks one, opening each file once; with
// clearHeld the meshes first forget what they hold.  A mesh whose file is
// damaged is left without parts and the others are loaded; the cancel key
// raises User_KeyCancelX.
void LoadMeshParts(Element* modelFile, std::uint32_t mask, bool clearHeld);

// The same for the model files (every one for none) of which some mesh
// lacks the lowest part of `mask`: every mesh of such a file gets the parts
// of `mask` it lacks; the others are left alone.  Under status 25107/10.
void LoadMissingMeshParts(Element* modelFile, std::uint32_t mask);

// False, after a caution alert (string list 25102 item 108, 109 or 110),
// when a group of the model file has a display mesh whose source lacks
// coordinates or faces.
bool ModelFile_CheckGroupSources(Element* modelFile);
