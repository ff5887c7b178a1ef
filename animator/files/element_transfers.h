#pragma once
// Whole scene elements through the field transfer layer: the undo record of
// a deleted element, read back into a fresh element of the kind.  Every
// kind but the force is one sized block: the common head (full elements:
// name, flag word, label, hierarchy option word and link mode, base frame,
// pivot record, matrix cache, constraints, rotation order, display options,
// link values 3 and 4, channels; light-weight elements and sounds: name,
// flag word and label), then the kind's own fields.  Every field is written
// on its own, references as object ids or places, never as addresses.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct CameraElement;
struct EffectorElement;
struct Element;
struct GroupDisplayMesh;
struct GroupElement;
struct IKHandleElement;
struct LightElement;
struct MaterialElement;
struct ModelFileElement;
struct RegionBox;
struct SmokeElement;
struct SoundElement;
struct StageElement;
struct WorldElement;

void TransferRegionBox(Atlas::Strm_Stream& s, RegionBox* box, int mode);

void TransferCameraRecord(Atlas::Strm_Stream& s, CameraElement* camera, int mode);
void TransferModelFileRecord(Atlas::Strm_Stream& s, ModelFileElement* modelFile, int mode);
void TransferLightRecord(Atlas::Strm_Stream& s, LightElement* light, int mode);
// Read, the display mesh is found again by id in the list of display meshes
// and counted once more.
void TransferGroupRecord(Atlas::Strm_Stream& s, GroupElement* group, int mode);
void TransferEffectorRecord(Atlas::Strm_Stream& s, EffectorElement* effector, int mode);
// Read, the sound keeps its own start time.
void TransferSoundRecord(Atlas::Strm_Stream& s, SoundElement* sound, int mode);
void TransferSmokeRecord(Atlas::Strm_Stream& s, SmokeElement* smoke, int mode);
void TransferWorldRecord(Atlas::Strm_Stream& s, WorldElement* world, int mode);
void TransferMaterialRecord(Atlas::Strm_Stream& s, MaterialElement* material, int mode);
// Read, the handle is attachment 2 of its leaf and 1 of its root again.
void TransferIKHandleRecord(Atlas::Strm_Stream& s, IKHandleElement* handle, int mode);
void TransferStageRecord(Atlas::Strm_Stream& s, StageElement* stage, int mode);
// The force's own write and read operations; read, it finds its element
// again and finishes its set-up.
void TransferForceRecord(Atlas::Strm_Stream& s, Element* force, int mode);

// A group's display mesh after its record, for records going where the
// mesh the record names by id may not be (the clipboard): a presence byte,
// then the mesh.  Read, a group that holds a mesh and may keep it
// (`keepFound`) passes the bytes over; else it gets a new mesh from them,
// whose source is `modelFile`, answered: it is not in the list of meshes
// yet (its reader adds it once the rest has been read).
GroupDisplayMesh* TransferGroupMesh(Atlas::Strm_Stream& s, Element* group, Element* modelFile, bool keepFound,
                                    int mode);

// The routine of the element's kind (an element of an unknown kind raises
// Strm_FormatErrorX).
void TransferElementRecord(Atlas::Strm_Stream& s, Element* element, int mode);
