#pragma once
// The group element (kind 5): the scene element that carries a model.  Its
// record follows the full element's: the source record, its material block
// or a link to a material element, display and texture-coordinate options,
// an optional model plug-in instance, the tessellation setting, strength
// maps, the frame sequence, rigid-body properties and the caches of its
// deformed vertices (group_caches.h).  Accessors take any element and answer
// false, 0 or null for one that is not a group.
#include <cstdint>
#include <vector>

#include "animator/scene/region_box.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind_routines.h"
#include "base/math/matrix4.h"
#include "base/motion_record.h"

class ElementPrimitive;
struct BoxIndexArray;
struct DisplayMaterialRecord;
struct GroupDisplayMesh;
struct PlugInInstance;
struct RigidBodyProperties;
struct VertexList;

// The model the group was made from.
struct GroupSource {
  int32_t valueA = 0;
  int32_t valueB = 0;
  uint8_t name[32] = {};  // counted, up to 31 characters
  RegionBox extent;       // 'xtnt'
  uint32_t flagWord = 0;  // 'flag': bit 16 marked (with the mark byte), 18, 27 the sequence option
  int32_t values[2] = {};
  uint32_t optionWord = 0;
  float threshold = 0;    // 'blth'
  int32_t blly = 0;       // 'blly'
  int16_t method = 0;     // 'blme'
  int16_t samples = 2;    // 'smpl'
};

// The group's own material settings.
struct GroupMaterialBlock {
  // Bit 7: drawn in the colour of channel 2010; bits 8-11 the shading field
  // (15 forces display mode 3); bit 28 read by the transparency tests.
  uint32_t optionWord = 0xe0002300;
  int32_t values[6] = {0, 8, 0, 0, 0, 0};
  double factors[2] = {0.65, 20.0};
  float scale = 1.0f;
  int16_t count = 1;
};

// A deformed-vertex cache: a private working copy of a mesh list that the
// deformation passes overwrite.  States: 0 no list, 1 to be refreshed from
// its source before the next pass writes it, 2 refreshed for this pass
// sequence.  The level is the hierarchy depth deformer contexts start from,
// -1 for none; pending counters are positive while their pass has not run.
struct GroupVertexCache {
  VertexList* list = nullptr;
  int32_t state = 0;
  int32_t level = -1;
  int32_t deformPending = 0;
  int32_t skinPending = 0;
};

// The box drawn in box display, built from the group's bounds, with a
// deformed copy of its corners.
struct GroupBoxCache {
  VertexList* corners = nullptr;      // deformed corners
  VertexList* baseCorners = nullptr;
  BoxIndexArray* indices = nullptr;
  int32_t state = 0;
  int32_t level = -1;
  uint8_t skinPending = 0;
  RegionBox bounds;  // the bounds it was built from
};

struct GroupElement : Element {
  GroupSource source;
  GroupMaterialBlock material;
  Element* linkedMaterial = nullptr;  // 'mmat', a material element
  int32_t materialLinkMode = 2;       // 'mmde': 1 the material's settings apply, 2 the group's own
  int32_t displayMode = 9;            // 'dsps'
  int32_t displayParameter = 0;       // 'dspp'
  uint8_t displayParameterOn = 0;     // 'dspe'
  uint8_t extraChannels = 0;          // 'dtxe': channel group 100 evaluates with the group
  uint8_t dtxs = 0;
  uint8_t mark = 0;
  uint8_t drad = 1;
  uint8_t byteA = 1;
  uint8_t byteB = 0;                  // bit 31 of 'bflg'
  GroupVertexCache vertexCache;
  GroupVertexCache normalCache;
  GroupBoxCache boxCache;
  Atlas::ObjectNode* strengthMaps = nullptr;  // group map entries (object kind 24), 'strg'
  uint8_t dstr = 1;
  PlugInInstance* plugIn = nullptr;
  void* reserved = nullptr;
  GroupElement* plugInParent = nullptr;  // the group whose plug-in generated this one
  // Bit 31: the plug-in instance decides options 15 (bit 0), 13 (bit 1) and the
  // coordinate-list option (bit 2).
  uint32_t plugInOverride = 0;
  Atlas::Matrix4 matrices[2];
  int32_t dlst = 0;
  GroupDisplayMesh* mesh = nullptr;  // counted in its use count
  int32_t reservedWord = 0;
  uint8_t tessellate = 0;            // 'tess'
  int32_t tessellationMode = 2;      // 1 control points, 2 uniform, 3 trimmed
  int32_t tessellationU = 20;
  int32_t tessellationV = 20;
  double tolerances[3] = {0.1, 0.1, 0.1};
  RegionBox surfaceBounds;
  uint8_t coordinateOptionX = 0;     // 'dtxx'
  uint8_t coordinateOptionY = 0;     // 'dtxy'
  uint8_t coordinateList = 0;        // 'dtxl'
  uint8_t coordinateNormalise = 1;   // 'dtxn'
  uint8_t sequenceOn = 0;            // from bit 27 of the source flag word
  Atlas::MotionRecord sequence;      // 'mseq'
  int32_t reservedA = 0;
  uint8_t reservedBytes[24] = {};
  int32_t reservedB = 0;
  int32_t reservedC = -1;
  // What the display keeps for box and quick display: bounds, an index array
  // and vertex lists, copied with the group.
  RegionBox displayBounds;
  std::vector<int32_t> displayIndices;
  std::vector<VertexList*> displayLists;
  DisplayMaterialRecord* displayMaterial = nullptr;  // its primitive is the element's
  RigidBodyProperties* rigidBody = nullptr;  // 'bull'
  // The view-sort distance the display engine stores for depth ordering.
  double sortDistance = 0;
  // The group whose geometry an instance shares, and how it shares it.
  Element* instanceSource = nullptr;
  int32_t instanceMode = 0;
};

// The record of a group, or null for any other element.
GroupElement* Group_Record(Element* element);
const GroupElement* Group_Record(const Element* element);

// Life cycle: the group kind's routines of the kind table.
// A new group named by the text, or item 7 of string list 30004 for none;
// what fails frees the partial group and passes on.
Element* Group_Create(const FWString* name);
// Copies source into target, a group the caller made and owns: a failure
// leaves the target to the caller (it may already be in the scene) and
// passes on.
void Group_Copy(const Element* source, Element* target);
void Group_Free(Element* group);
GroupElement* GroupRecord_Construct(GroupElement* record);
void GroupRecord_Destruct(GroupElement* record);
void GroupSource_Init(GroupSource* source);
void GroupSource_Copy(GroupSource* target, const GroupSource& source);
// The routines the kind table holds for groups.
ElementKindRoutines& Group_KindRoutines();

// Plug-in instance (any element).
PlugInInstance* Element_GetPlugInInstance(const Element* element);
void Element_SetPlugInInstance(Element* element, PlugInInstance* instance);
bool Group_ShowsPlugInGeometry(const Element* group);
bool Group_HasPlugInParent(const Element* group);
bool Group_PlugInFlag2(const Element* group);
bool Group_BlocksDeformFollow(const Element* group);
bool Group_AcceptsPlugInParent(const Element* group, const Element* candidate);
// Every group whose plug-in parent is this group drops it.
void Group_ClearPlugInParentRefs(Element* group);
bool Group_HasGenerator(const Element* group);

// Source record.
int32_t Group_GetSourceValue(const Element* element);
bool Group_IsShownSelf(const Element* group);
bool Group_HasSourceOptions(const Element* group);
bool Group_SourceOptionBit2Clear(const Element* group);
bool Group_Flag16Marked(const Element* group);
bool Group_IsEmitterOrFlag18(const Element* group);

// Display.
bool Group_HasExtraChannels(const Element* group);
int32_t Group_GetDisplayParameter(const Element* group);
int32_t Group_DisplayModeFor(const Element* group);
// The options packed into one word: bits 13, 15, 5 of the material option
// word, 16 the coordinate list option, 17 option x, 18 option y, 19 normalise.
uint32_t Group_GetOptionWord(const Element* group);
void Group_SetOptionWord(Element* group, uint32_t word);
bool Group_Option13(const Element* group);
bool Group_Option15(const Element* group);
bool Group_UsesCoordinateList(const Element* group);
bool Group_HasCoordinateList0(const Element* group);
bool Group_UsesCoordinateList0(const Element* group);
bool Group_CoordinateOptionX(const Element* group);
bool Group_CoordinateOptionY(const Element* group);
// The group's own switch words (0 and nothing set for another element):
// the source options `cflg` (bit 1 not seen by the camera, bit 2 left out
// of the fog), the outline word `flgo` (bits 31, 30, 29: wireframe, borders,
// silhouettes drawn) and the shading word `flgc` (bit 0 self-shadowing,
// bit 1 receives no shadow, bit 2 casts none).
uint32_t Group_GetSourceOptions(const Element* group);
void Group_SetSourceOptions(Element* group, uint32_t word);
uint32_t Group_GetOutlineWord(const Element* group);
void Group_SetOutlineWord(Element* group, uint32_t word);
uint32_t Group_GetShadingWord(const Element* group);
void Group_SetShadingWord(Element* group, uint32_t word);

// Frame sequence.
bool Group_IsSequence(const Element* group);
bool Group_IsSequenceChild(const Element* group);
// The same byte read as the compound flag: a compound group with children
// textures and places its maps for them.
bool Group_IsCompound(const Element* group);

// Material.
bool Group_HasLinkedMaterial(const Element* group);
Element* Group_GetLinkedMaterial(const Element* element);
void Group_SetLinkedMaterial(Element* element, Element* material);
int32_t Group_GetMaterialLinkMode(const Element* group);
void Group_SetMaterialLinkMode(Element* group, int32_t mode);
Element* Group_GetMaterialSource(Element* group);
// The material fields of a group, or of a material element through the
// materials' block; null for other elements.
const GroupMaterialBlock* Group_MaterialBlock(const Element* element);
uint32_t Group_GetShadingField(const Element* element);
bool Group_MaterialBit2(const Element* group);
// The colour (alpha, red, green, blue packed) of the material source:
// channel 2010 while its option bit 7 is set, else opaque black; answers the bit.
bool Group_GetColor(Element* group, uint32_t* colour);
// The same, but a group exported to the radiosity scene takes the default
// colour and answers true.
bool Group_GetColorForRender(Element* group, uint32_t* colour);
// In link mode 2 with a linked material: hands the group's block to the
// material (push) or takes it back (pull) and answers true.
bool Group_PushMaterial(Element* group, bool flag);
bool Group_PullMaterial(Element* group, bool flag);

// Geometry.
void Group_SetModel(Element* group, GroupDisplayMesh* mesh);
GroupDisplayMesh* Group_GetModel(const Element* group);
// The group found its model: its model is set or its fourth link value is
// positive.
bool Group_IsMatched(const Element* group);
GroupDisplayMesh* Element_GetGroupModel(const Element* element);
bool Group_MeshHasDerivedCopy(const Element* group);
bool Group_ApplyTessellation(Element* group);
bool Group_ResetSurfaceBounds(Element* group);
// A group with a derived surface: its surface bounds (from the surface's
// vertices when empty); another group: its source extent; other elements an
// empty region with value 1.
void Group_GetBoundsRecord(Element* element, RegionBox* out);
void Group_ResizeStrengthMaps(Element* group);
// The texture-coordinate list a map with these flags takes: -1 with flag bit
// 1; else 1 when the group's coordinate-list option is off or the map has
// bit 9, otherwise 0; -1 when the mesh has no such list.
int32_t Group_MapCoordinateSet(const Element* group, uint32_t mapFlags);
bool Element_HasAnyDeformation(const Element* element);
