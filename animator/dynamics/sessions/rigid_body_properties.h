#pragma once
// The rigid-body settings every group and effector carries: body kind,
// material values, two switches and the bodies it must not collide with.
// Stored as a 76-byte big-endian form ('bull' in projects, 'BULL' in object
// files); the exclusion is written as a code (0 none, 1 the parent marker,
// n + 2 the n-th selection set).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
struct ObjectNode;
}  // namespace Atlas
struct Element;

enum RigidBodyKind : std::int32_t { kRigidBodyStatic = 0, kRigidBodyDynamic = 1, kRigidBodyKinematic = 2 };

struct RigidBodyProperties {
  std::int32_t kind = kRigidBodyStatic;
  double density = 1.0;
  double friction = 0.5;
  double margin = 0.02;
  double damping = 0.0;
  float restitution = 0.0f;
  bool rebuildShape = false;  // kinematic: the mesh follows the deformed geometry every step
  bool startAsleep = false;   // dynamic: at rest until touched
  // None, the parent marker, a selection set; after a read, until decoded,
  // the raw code parked in the pointer.
  Atlas::ObjectNode* exclusion = nullptr;
  double reserved[2] = {0.0, 0.0};
};

// The exclusion "parent": a value no object has, above every address.
Atlas::ObjectNode* RigidBodyParentMarker();

void RigidBodyPropertiesInit(RigidBodyProperties* p);
void RigidBodyPropertiesInitB(RigidBodyProperties* p);
// The record of a group or effector; null for every other kind and null.
RigidBodyProperties* RigidBodyPropertiesOf(Element* element);

// Tests of a record's first word, shared with other records.
bool IsZeroWord(const void* record);
bool IsOne(const void* record);
bool RigidBodyPropertiesIsKinematic(const RigidBodyProperties* p);

std::int32_t RigidBodyPropertiesExclusionCode(const RigidBodyProperties* p);
// Code 2 (the popup's separator) leaves a decoded reference as it is.
void RigidBodyPropertiesDecodeExclusion(RigidBodyProperties* p, std::int32_t code);

void RigidBodyPropertiesRead(RigidBodyProperties* p, Atlas::Strm_Stream& s);
void RigidBodyPropertiesWrite(const RigidBodyProperties* p, Atlas::Strm_Stream& s);
// The stream size, measured once.
std::int32_t RigidBodyPropertiesSize(const RigidBodyProperties* p);

// Undo's form: the stream form and the set's id, so that a record names
// the same set after the sets before it went.
void RigidBodyPropertiesWriteUndo(const RigidBodyProperties* p, Atlas::Strm_Stream& s);
void RigidBodyPropertiesReadUndo(RigidBodyProperties* p, Atlas::Strm_Stream& s);

// Records the element's record for undo, in a step of its own when none is open.
void RigidBodyPropertiesRecordUndo(const RigidBodyProperties* p, Element* owner);
bool RigidBodyPropertiesLess(const RigidBodyProperties& a, const RigidBodyProperties& b);
// Decodes the raw codes of every group and effector after a project read.
void RigidBodyPropertiesResolveAll();
// Every exclusion naming the object goes, recorded for undo.
void BulletElementDeleted(Atlas::ObjectNode* object);
