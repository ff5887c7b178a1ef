#pragma once
// The fields of undo records of kind 1 that are carried by a transfer of
// their own rather than as raw bytes: the selection-set lists of lights
// (49), lighting stages (30) and effectors (30); a light's word record (43), linked-
// element settings (57), option byte (59), object list (60), text (64) and
// the global light settings (65); a texture map's word record (340), HDR
// block (490), custom bounds (510) and images (180, 190); a world's links (23); an IK handle's chain ends
// (22); a constraint's settings (10) and engine data (20); a force's data
// (20); the rigid-body properties of groups (29) and effectors (33).
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
struct ObjectNode;
}  // namespace Atlas
struct Element;
struct IKHandleElement;
struct LightLink;
struct WordRecord;
struct WorldElement;
struct SelectionSet;
struct RigidBodyProperties;
class FWString;
namespace VideoImage {
class Vid_FileLocator;
}

bool HasOwnFieldTransfer(std::uint16_t kind, std::int32_t field);
// Written from `data` where the caller gives the old record (light 43, map
// 340), else from the object.  Read with no object, the field is read into
// a scratch record and dropped.
// A constraint's owner finds its engine again.
void TransferOwnField(Atlas::Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object, Element* owner,
                      std::int32_t field, const void* data, int mode);

void TransferWordRecord(Atlas::Strm_Stream& s, WordRecord* record, int mode);
void TransferLightLink(Atlas::Strm_Stream& s, LightLink* link, int mode);
// Each element as its 1-based place in the global list (0: none).
void TransferLightPortSet(Atlas::Strm_Stream& s, SelectionSet** set, int mode);
void TransferString(Atlas::Strm_Stream& s, FWString* text, int mode);
// A map's image: its locator and sequence flag.
void TransferImageFileSpec(Atlas::Strm_Stream& s, VideoImage::Vid_FileLocator* image, int mode);
void TransferWorldLinks(Atlas::Strm_Stream& s, WorldElement* world, int mode);
void TransferIKLinks(Atlas::Strm_Stream& s, IKHandleElement* handle, int mode);
void TransferIKSetting(Atlas::Strm_Stream& s, IKHandleElement* handle, std::int32_t field, int mode);
// The record's own write, or its read followed by its re-binding.
void TransferRigidBodyProperties(Atlas::Strm_Stream& s, RigidBodyProperties* properties, int mode);
// An element's own record behind a byte that says whether it has one.
void TransferOwnRigidBody(Atlas::Strm_Stream& s, RigidBodyProperties** own, int mode);
