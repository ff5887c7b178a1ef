#pragma once
// The force element (kind 30): a force field of the rigid-body simulation.
// Its record, creation, copy and free, the stream form of its settings
// (project 'forc', undo records, the object file's 'FRNF'), its channels
// and the kind's channel table, its selection-set references and its
// transform.
#include <cstdint>
#include <span>

#include "animator/scene/element.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/math/matrix4.h"

class FWString;
struct SelectionSet;
struct ChannelTiming;
struct RegionBox;
namespace Atlas {
class Strm_Stream;
}

enum ForceType : std::int32_t { kForceDirectional = 0, kForcePoint = 1, kForceAttractor = 2, kForceDrag = 3 };

struct ForceElement : Element {
  std::uint8_t uniformScale = 0;
  std::uint8_t useRegion = 0;
  // A set pointer while resolved; between a read and its resolution the
  // stored 1-based position waits in affectedIndex / targetIndex.
  SelectionSet* affectedSet = nullptr;
  std::int32_t forceType = kForceDirectional;
  std::uint8_t limitSpeed = 0;
  std::uint8_t useReferenceMass = 0;
  float referenceMass = 0;
  float referenceArea = 0;
  std::uint32_t reserved[3] = {};
  std::int32_t directionalAxis = 0;
  std::uint8_t sampleSurface = 0;
  std::uint8_t occlusion = 0;
  std::int32_t pointMode = 0;
  std::int32_t pointAxis = 0;
  std::int32_t attractTarget = 0;
  SelectionSet* targetSet = nullptr;
  std::uint8_t contactMode = 0;
  std::int32_t useWeightMap = 0;
  std::int32_t noiseKind = 0;
  std::int32_t serial = 0;
  std::int32_t affectedIndex = 0;
  std::int32_t targetIndex = 0;
};

// The channels' values at one time.
struct ForceParameterBlock {
  float strength = 1;
  float maximumSpeed = 10;
  std::int32_t sampleCount = 100;
  float keepFactor = 1;
  float linearDrag = 0.5f;
  float angularDrag = 0.5f;
  float noiseAmplitude = 0;
  float noiseSize = 1;
  float noiseSpeed = 0;
  float falloffExponent = 0.5f;
  std::uint32_t reserved[3] = {};
};

constexpr std::int32_t kForceSettingsSize = 69;
constexpr std::int32_t kForceUndoField = 20;

ForceElement* Force_Record(Element* element);
const ForceElement* Force_Record(const Element* element);

// A new force named by the text, or by 'STR#' 30009 text 22 numbered after
// the forces there are; a failure frees the partial element and passes on.
Element* ForceElementNew(const FWString* name);
void ForceElementCopy(const Element* from, Element* to);
void ForceElementFree(Element* element);
// The settings of a new force; serial = the forces that exist.
void ForceElementInitFields(ForceElement* force);
ElementKindRoutines& Force_KindRoutines();

// The 69-byte settings, big-endian.  Reading stores the set positions;
// ForceElementResolve / ForceElementResolveTarget turn them into sets.  A
// short stream raises the stream's end-of-data error.
void ForceElementWrite(Atlas::Strm_Stream& s, const Element* force);
void ForceElementRead(Atlas::Strm_Stream& s, Element* force);
void ForceElementResolve(Element* force);
void ForceElementResolveTarget(Element* force);
// Every force of the scene, after a whole project is read.
void ForceElementResolveAll();

std::int32_t ForceAffectedSetIndex(const Element* force);
std::int32_t ForceTargetSetIndex(const Element* force);
void ForceSetAffectedSetByIndex(Element* force, std::int32_t index);
void ForceSetTargetSetByIndex(Element* force, std::int32_t index);
// Clears the set from every force that names it, each recorded for undo.
void ForceForgetSet(const SelectionSet* set, bool recordUndo);
void ForceRecordUndo(Element* force);

std::int32_t ForceAxisInUse(const Element* force);
bool ForceIsDirectional(const Element* force);
bool ForceUsesRegion(const Element* force);
double ForceStrengthNow(Element* force);
bool ForceCanAct(const Element* force);
// The unit box while the force uses its region, else an empty region.
void ForceRegionOf(Element* force, RegionBox* region);

// Channels.
void ForceDeclareChannels(Element* force);
std::int32_t ForceChannelNameId(std::int32_t id);
std::int32_t ForceChannelNameIdB(std::int32_t id);
std::int32_t ForceChannelAt(std::int32_t row);
std::int32_t ForceChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t ForceChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool ForceChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void ForceChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& Force_ChannelTable();
// The parameter channels at the request's time; null: their current values.
ForceParameterBlock ForceReadChannels(Element* force, const ChannelTiming* timing);
// The ten values and three zero words, big-endian.
void ForceParameterBlockWrite(Atlas::Strm_Stream& s, const ForceParameterBlock& block);
// The 'FRNF' body: the settings, then the current parameters.
void ForceObjectRecordWrite(Atlas::Strm_Stream& s, Element* force);

// The local matrix of a position, a rotation in degrees (in the element's
// rotation order) and a translation; changes nothing.
Atlas::Matrix4 ForceTransformMatrix(const Element* force, const double position[3], const double rotation[3]);
// Stores that matrix as the element's third matrix, with the scale when
// one is given.
void ForceSetTransform(Element* force, const double position[3], const double rotation[3], const double* scale);
// The kind's update: the position, rotation and scale channels into the
// transform record.
void ForceRecordApply(Element* force);
void ElementReadPositionChannels(Element* element, double position[3], double rotation[3], double scale[3]);

// Puts the force kind into the scene's tables and the views' region slot.
void Forces_Install();
void Forces_Uninstall();
