/*
 * Builds, copies and frees group records, and answers questions about a group's plug-in, options,
 * material and mesh. Entry points look the element up through Group_Record, which gives null for
 * anything but a full group, so most accessors fall back to false, 0 or null. Work on meshes,
 * vertex lists, materials and rigid bodies goes to service objects fetched at each call, and many
 * paths allow for a service being absent. A record owns its vertex lists, caches and strength
 * maps, while its mesh may be shared and is tracked by a use count that Group_SetModel keeps.
 * Group_Create, Group_Copy and Group_Free must agree on this ownership.
 */
#include "animator/scene/group_element.h"

#include <algorithm>
#include <new>

#include "animator/channels/channel.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/display_material_services.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/radiosity_services.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/transform_access.h"
#include "base/string_lists.h"

using namespace Atlas;

namespace {

constexpr int16_t kDefaultGroupNameItem = 7;
constexpr uint32_t kOpaqueBlack = 0xff000000u;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

void SetBit(uint32_t& word, int bit, bool on) { word = on ? (word | 1u << bit) : (word & ~(1u << bit)); }

// A null instance or an absent host gives 0, so callers see every flag bit as clear.
uint32_t PlugInFlags(const PlugInInstance* instance, int word) {
  PluginHostServices* host = PluginHost::Get();
  return instance && host ? host->PlugInInstance_FlagWord(instance, word) : 0;
}

// The empty region with value 1 that bounds start as.
void EmptyRegion(RegionBox* region) {
  // The fallback keeps bounds initialised when no groups service is present.
  if (GroupsServices* groups = Groups::Get())
    groups->RegionInit(region, 1);
  else
    *region = RegionBox{.value = 1};
}

// One more or one less group holding the mesh.
void ChangeUses(GroupDisplayMesh* mesh, int32_t delta) {
  // Null is accepted on both sides of a model change, so Group_SetModel can set a first mesh or
  // remove the last one without its own tests.
  if (!mesh) return;
  if (DisplayMeshServices* meshes = DisplayMeshes::Get())
    meshes->MeshSetUseCount(mesh, meshes->MeshUseCount(mesh) + delta);
}

// Null in gives null out. A clone that fails throws instead, so a null result means there was no
// source list and cannot be mistaken for lack of memory.
VertexList* CloneList(const VertexList* list) {
  if (!list) return nullptr;
  VertexList* clone = Groups::Require("groups").VertexList_Clone(list);
  if (!clone) throw std::bad_alloc();
  return clone;
}

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void DeleteList(VertexList*& list) {
  if (!list) return;
  if (GroupsServices* groups = Groups::Get()) groups->VertexList_Delete(list);
  list = nullptr;
}

// Leaves both vectors empty, so it can run again on the same record, as when a copy replaces the
// lists and the group is freed later.
void FreeDisplayLists(GroupElement* g) {
  for (VertexList*& list : g->displayLists) DeleteList(list);
  g->displayLists.clear();
  g->displayIndices.clear();
}

// A copy of the cache with its own list; the source's state and counters.
void CopyCache(const GroupVertexCache& source, GroupVertexCache& target) {
  // The clone comes before any change to the target: if it throws, the target's cache is still
  // whole.
  VertexList* clone = CloneList(source.list);
  VertexList* old = target.list;
  // This assignment also copies the source's list pointer. The old list must be saved before it
  // and the clone stored after it, or the old list would be lost and two groups would own one
  // list.
  target = source;
  target.list = clone;
  DeleteList(old);
}

// The box cache's corner lists are cloned; its index array belongs to the
// box geometry, so the copy's next prepare builds the box again.
void CopyBoxCache(const GroupBoxCache& source, GroupElement* target) {
  // Both corner lists are cloned before the target's cache is dropped, so a failure leaves the
  // target as it was.
  VertexList* corners = CloneList(source.corners);
  VertexList* base = nullptr;
  try {
    // If the second clone throws, nothing else holds the first one yet, so it is deleted here
    // before the exception goes on.
    base = CloneList(source.baseCorners);
  } catch (...) {
    DeleteList(corners);
    throw;
  }
  // Operation 1 is kCacheDrop: the target's old box is given up before the assignment below
  // overwrites its pointers.
  Group_BoxCacheOp(target, 1);
  GroupBoxCache& box = target->boxCache;
  box = source;
  box.corners = corners;
  box.baseCorners = base;
  // Keeping the copied pointer would leave two groups referring to one index array.
  box.indices = nullptr;
  box.bounds = RegionBox{};
  // State 0 stands for no list, so a copy without corners must not keep the source's state.
  if (!corners) box.state = 0;
}

// Adapter with no state of its own: it passes the kind table's virtual calls to the free functions
// below.
class GroupRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return Group_Create(name); }
  void Copy(const Element* source, Element* target) override { Group_Copy(source, target); }
  void Free(Element* element) override { Group_Free(element); }
};

}  // namespace

// The kind and fullness tests are what make the static_cast valid. An element of the group kind
// that is not full is refused too, since the rest of the record cannot be relied on there.
GroupElement* Group_Record(Element* element) {
  return element && ObjectNodeKind(element) == kKindGroup && Element_IsFull(element) ? static_cast<GroupElement*>(element)
                                                                                      : nullptr;
}

// Constness is cast away just to share the test above; the result is const again for the caller.
const GroupElement* Group_Record(const Element* element) { return Group_Record(const_cast<Element*>(element)); }

ElementKindRoutines& Group_KindRoutines() {
  // Built on the first call and shared by all callers, so the reference stays good until static
  // objects are destroyed at exit.
  static GroupRoutines routines;
  return routines;
}

// ---------------------------------------------------------------------------
// Life cycle

void GroupSource_Init(GroupSource* source) {
  if (!source) return;
  *source = GroupSource{};
  EmptyRegion(&source->extent);
}

void GroupSource_Copy(GroupSource* target, const GroupSource& source) {
  if (target) *target = source;
}

// Clearing displayLists here drops the pointers without deleting the lists, so use it on a record
// that owns none. GroupRecord_Destruct is the counterpart that frees them.
GroupElement* GroupRecord_Construct(GroupElement* record) {
  if (!record) return record;
  record->attachments.clear();
  GroupSource_Init(&record->source);
  record->displayIndices.clear();
  record->displayLists.clear();
  return record;
}

// Releases what the record's vectors hold but not the record itself, which Group_Free deletes
// afterwards.
void GroupRecord_Destruct(GroupElement* record) {
  if (!record) return;
  FreeDisplayLists(record);
  record->attachments.clear();
}

Element* Group_Create(const FWString* name) {
  auto* g = new GroupElement;
  // Must come before the rest: the record's kind has to be set before Group_Record accepts it, and
  // the cleanup in the catch block goes through that test.
  Element_InitFull(g, kKindGroup);
  try {
    GroupRecord_Construct(g);
    if (name) {
      Element_SetName(g, *name);
    } else {
      FWStr<255> text;
      GetIndStringToFWString(text, kSceneNameList, kDefaultGroupNameItem);
      Element_SetName(g, text);
    }
    ShellServices* shell = Shell::Get();
    const NewGroupPreferences prefs = shell ? shell->NewGroupDefaults() : NewGroupPreferences{};
    // Just these five bits are taken from the preferences, and bit 29 is added to every new group.
    // A preference word of 0xff is masked to 0xc7 and gives 0x200000c7.
    constexpr uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7;
    Element_SetHierarchyFlags(g, (prefs.hierarchyWord & kTaken) | 1u << 29);
    // Each service in this function is optional; without it the matching pointer keeps its initial
    // value and the group is still created.
    if (DeformerContextServices* contexts = DeformerContexts::Get()) g->deformerData = contexts->NewDeformerContext(g);
    g->rotationOrder = 5;
    Element_SetDisplayOption(g, 1, true);
    Group_CreateChannels(g);
    Element_DeriveTransformModes(g);
    GroupSource_Init(&g->source);
    g->displayMode = prefs.displayMode;
    g->extraChannels = prefs.extraChannels;
    g->coordinateList = prefs.coordinateList;
    EmptyRegion(&g->surfaceBounds);
    EmptyRegion(&g->displayBounds);
    EmptyRegion(&g->boxCache.bounds);
    if (DisplayMaterialServices* materials = DisplayMaterials::Get())
      g->displayMaterial = materials->DisplayMaterial_NewDefault();
    if (GroupsServices* groups = Groups::Get()) g->primitive = groups->NewGroupPrimitive(g);
    if (RigidBodyServices* bodies = RigidBodies::Get()) g->rigidBody = bodies->RigidBodyProperties_New();
  } catch (...) {
    // Group_Free tests the optional parts before releasing them, so it can take a group that was
    // built halfway. The exception then goes on to the caller.
    Group_Free(g);
    throw;
  }
  return g;
}

void Group_Copy(const Element* sourceElement, Element* targetElement) {
  const GroupElement* source = Group_Record(sourceElement);
  GroupElement* target = Group_Record(targetElement);
  // Copying a group onto itself is a no-op, as is a call where either side is not a group.
  if (!source || !target || source == target) return;
  // A failure leaves the target to its owner, consistent for Group_Free.
  Element_CopyCommon(source, target);
  if (Element_HasDeformationsAny(source))
    if (DeformerContextServices* contexts = DeformerContexts::Get())
      contexts->Deformations_AddMorphTargetsFor(source->modelFile, const_cast<GroupElement*>(source), target);

  target->source = source->source;
  target->material = source->material;
  target->linkedMaterial = source->linkedMaterial;
  target->materialLinkMode = source->materialLinkMode;

  // The plug-in is copied before the mesh because the mesh step looks at target->plugIn to choose
  // between sharing and duplicating.
  if (source->plugIn)
    if (PluginHostServices* host = PluginHost::Get())
      target->plugIn = host->PlugInInstance_Copy(source->plugIn, target);

  // Without a plug-in on the target, both groups end up with the same mesh and Group_SetModel adds
  // one use, for example from 1 to 2.
  if (source->mesh) {
    GroupDisplayMesh* mesh = source->mesh;
    if (target->plugIn) {
      // A generating plug-in rewrites its group's mesh: the copy gets its own.
      DisplayMeshServices& meshes = DisplayMeshes::Require("display meshes");
      mesh = meshes.GroupDisplayMesh_New();
      // Until the new mesh is in the list and set on the target, this function is its one holder,
      // so a failure in either step must delete it.
      try {
        meshes.MeshCopy(source->mesh, mesh);
        meshes.MeshListAdd(nullptr, mesh);
      } catch (...) {
        meshes.MeshDelete(mesh);
        throw;
      }
    }
    Group_SetModel(target, mesh);
  }

  target->byteA = source->byteA;
  target->byteB = source->byteB;
  target->displayMode = source->displayMode;
  target->displayParameter = source->displayParameter;
  target->displayParameterOn = source->displayParameterOn;
  target->extraChannels = source->extraChannels;
  target->dtxs = source->dtxs;
  target->mark = source->mark;
  target->drad = source->drad;
  target->coordinateOptionX = source->coordinateOptionX;
  target->coordinateOptionY = source->coordinateOptionY;
  target->coordinateList = source->coordinateList;
  target->coordinateNormalise = source->coordinateNormalise;
  target->tessellationMode = source->tessellationMode;
  target->tessellationU = source->tessellationU;
  target->tessellationV = source->tessellationV;

  // The caches are copied with their states and pending counters, so the copy stands at the same
  // point of the deformation passes as the source, but with lists of its own.
  CopyCache(source->vertexCache, target->vertexCache);
  CopyCache(source->normalCache, target->normalCache);
  CopyBoxCache(source->boxCache, target);

  target->displayBounds = source->displayBounds;
  // The clones are gathered in a local vector first. If one fails, those already made are deleted
  // and the target still has its former lists.
  std::vector<VertexList*> lists;
  try {
    for (const VertexList* list : source->displayLists) lists.push_back(CloneList(list));
  } catch (...) {
    for (VertexList*& list : lists) DeleteList(list);
    throw;
  }
  // Has to run before the two assignments below, since it empties displayIndices as well as
  // displayLists.
  FreeDisplayLists(target);
  target->displayIndices = source->displayIndices;
  target->displayLists = std::move(lists);

  if (source->strengthMaps) {
    GroupsServices& groups = Groups::Require("groups");
    // The new entries are made before the old ones are freed, so a failed copy leaves the target
    // with its former maps.
    ObjectNode* maps = groups.GroupMapEntryList_Copy(source->strengthMaps, target);
    if (target->strengthMaps) groups.FreeGroupMapEntryList(target->strengthMaps);
    target->strengthMaps = maps;
  }
  target->dstr = source->dstr;
  // Copies the values into the target's own properties record; the pointer is not shared, because
  // each group frees its own.
  if (source->rigidBody && target->rigidBody)
    if (RigidBodyServices* bodies = RigidBodies::Get())
      bodies->RigidBodyProperties_Copy(source->rigidBody, target->rigidBody);
}

void Group_Free(Element* element) {
  GroupElement* g = Group_Record(element);
  if (!g) return;
  // The groups its plug-in took must not keep a pointer to it.
  Group_ClearPlugInParentRefs(element);
  // Group_SetModel below finds the group through Group_Record again, so Element_FreeParts has to
  // leave the element's kind and fullness readable, or the mesh would keep a use too many.
  Element_FreeParts(g);
  // Setting no model takes this group out of the mesh's use count.
  Group_SetModel(g, nullptr);
  // Operation 1 is kCacheDrop for all three caches.
  Group_VertexCacheOp(g, 1);
  Group_NormalCacheOp(g, 1);
  Group_BoxCacheOp(g, 1);
  if (g->strengthMaps) {
    if (GroupsServices* groups = Groups::Get()) groups->FreeGroupMapEntryList(g->strengthMaps);
    g->strengthMaps = nullptr;
  }
  if (g->displayMaterial) {
    if (DisplayMaterialServices* materials = DisplayMaterials::Get())
      materials->DisplayMaterial_Delete(g->displayMaterial);
    g->displayMaterial = nullptr;
  }
  // The primitive is released with plain delete, which accepts null, so what NewGroupPrimitive
  // returns must come from plain new.
  delete g->primitive;
  g->primitive = nullptr;
  if (g->rigidBody) {
    if (RigidBodyServices* bodies = RigidBodies::Get()) bodies->RigidBodyProperties_Free(g->rigidBody);
    g->rigidBody = nullptr;
  }
  // The vectors hold raw pointers, so the display lists must be freed before the delete below
  // destroys the vectors.
  GroupRecord_Destruct(g);
  delete g;
}

// ---------------------------------------------------------------------------
// Plug-in instance

PlugInInstance* Element_GetPlugInInstance(const Element* element) {
  const GroupElement* g = Group_Record(element);
  return g ? g->plugIn : nullptr;
}

// Stores the pointer without releasing an instance that was there before; the caller has to deal
// with the old one.
void Element_SetPlugInInstance(Element* element, PlugInInstance* instance) {
  if (GroupElement* g = Group_Record(element)) g->plugIn = instance;
}

bool Group_ShowsPlugInGeometry(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // Bit 31 of the plug-in's flag word 1 suppresses its geometry. Without a host the word reads 0,
  // so the bit counts as clear.
  return g && g->plugIn && !Bit(PlugInFlags(g->plugIn, 1), 31) && Element_IsVisible(g);
}

bool Group_HasPlugInParent(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->plugInParent;
}

bool Group_PlugInFlag2(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->plugIn && Bit(PlugInFlags(g->plugIn, 2), 2);
}

bool Group_BlocksDeformFollow(const Element* group) { return Group_PlugInFlag2(group); }

// A null candidate, a group without a plug-in parent and one that is its own parent are all
// accepted. Otherwise the candidate must lie strictly deeper than the present parent: with the
// parent at depth 2, a candidate at depth 3 is accepted and one at depth 2 refused.
bool Group_AcceptsPlugInParent(const Element* group, const Element* candidate) {
  if (!candidate) return true;
  const GroupElement* g = Group_Record(group);
  if (!g || !g->plugInParent || g->plugInParent == g) return true;
  return ObjectNodeDepth(g->plugInParent) < ObjectNodeDepth(candidate);
}

// Walks the registry's groups and compares pointers, so it must run while the group's address is
// still its own; Group_Free calls it first.
void Group_ClearPlugInParentRefs(Element* group) {
  if (!group) return;
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
    if (GroupElement* g = Group_Record(e); g && g->plugInParent == group) g->plugInParent = nullptr;
}

bool Group_HasGenerator(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && (g->plugIn || g->linkValue4 > 0);
}

// ---------------------------------------------------------------------------
// Source record

int32_t Group_GetSourceValue(const Element* element) {
  const GroupElement* g = Group_Record(element);
  return g ? g->source.valueA : 0;
}

// A group made by another group's plug-in does not count as shown by itself. One with its own
// plug-in counts while bits 28 and 29 of flag word 1 are both clear.
bool Group_IsShownSelf(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g || !Element_IsVisible(g) || g->plugInParent) return false;
  const uint32_t flags = PlugInFlags(g->plugIn, 1);
  return !g->plugIn || (!Bit(flags, 28) && !Bit(flags, 29));
}

bool Group_HasSourceOptions(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // Bit 2 is left out of the mask: an option word of 4 answers false, while 8 answers true.
  return g && (g->source.optionWord & (1u << 0 | 1u << 1 | 1u << 3 | 1u << 5));
}

// False also stands for an element that is not a group, so it does not prove that the bit is set.
bool Group_SourceOptionBit2Clear(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && !Bit(g->source.optionWord, 2);
}

bool Group_Flag16Marked(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->mark && Bit(g->source.flagWord, 16);
}

bool Group_IsEmitterOrFlag18(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return false;
  RadiosityServices* radiosity = Radiosity::Get();
  if (radiosity && radiosity->RadiosityElementTessellated(g)) return true;
  return Bit(g->source.flagWord, 18);
}

// ---------------------------------------------------------------------------
// Display

bool Group_HasExtraChannels(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->extraChannels;
}

int32_t Group_GetDisplayParameter(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // The stored parameter survives while its switch is off; it just reads as 0.
  return g && g->displayParameterOn ? g->displayParameter : 0;
}

int32_t Group_DisplayModeFor(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return 3;
  ShellServices* shell = Shell::Get();
  // Tested before the shading field, so it wins. With displayMode 9 and shading field 15, an
  // unselected group in a selected-only view gives 0, and a selected one gives 3; with another
  // shading field the selected one gives 9.
  if (shell && shell->ViewsShowOnlySelectedGroups() && !Element_IsSelected(g)) return 0;
  if (Group_GetShadingField(g) == 15) return 3;
  return g->displayMode;
}

uint32_t Group_GetOptionWord(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return 0;
  constexpr uint32_t kPacked = 1u << 13 | 1u << 15 | 1u << 5;
  // With the default material word 0xe0002300 just bit 13 passes the mask, giving 0x2000. If
  // normalise is the one coordinate option on, bit 19 is added and the result is 0x82000.
  uint32_t word = g->material.optionWord & kPacked;
  SetBit(word, 16, g->coordinateList);
  SetBit(word, 17, g->coordinateOptionX);
  SetBit(word, 18, g->coordinateOptionY);
  SetBit(word, 19, g->coordinateNormalise);
  return word;
}

void Group_SetOptionWord(Element* group, uint32_t word) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  // Changes these three bits and leaves the others, so the shading field in bits 8-11 survives.
  // Bits of the given word outside the seven packed ones are ignored.
  for (int bit : {13, 15, 5}) SetBit(g->material.optionWord, bit, Bit(word, bit));
  g->coordinateList = Bit(word, 16);
  g->coordinateOptionX = Bit(word, 17);
  g->coordinateOptionY = Bit(word, 18);
  g->coordinateNormalise = Bit(word, 19);
}

uint32_t Group_GetSourceOptions(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->source.optionWord : 0;
}
void Group_SetSourceOptions(Element* group, uint32_t word) {
  if (GroupElement* g = Group_Record(group)) g->source.optionWord = word;
}
uint32_t Group_GetOutlineWord(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // The word is kept in a signed field; the casts here and in the setter carry all 32 bits through
  // unchanged.
  return g ? uint32_t(g->material.values[0]) : 0;
}
void Group_SetOutlineWord(Element* group, uint32_t word) {
  if (GroupElement* g = Group_Record(group)) g->material.values[0] = int32_t(word);
}
uint32_t Group_GetShadingWord(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->material.optionWord : 0;
}
// Replaces the whole material option word, including the shading field and the bits that
// Group_SetOptionWord sets, so read the word first to change a single bit.
void Group_SetShadingWord(Element* group, uint32_t word) {
  if (GroupElement* g = Group_Record(group)) g->material.optionWord = word;
}

bool Group_Option13(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return false;
  // While bit 31 of the override is set, the material's own bit is not consulted, even if it is
  // on.
  return Bit(g->plugInOverride, 31) ? Bit(g->plugInOverride, 1) : Bit(g->material.optionWord, 13);
}

bool Group_Option15(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return false;
  if (!Bit(g->plugInOverride, 31)) return Bit(g->material.optionWord, 15);
  // Under the override a clear bit 0 does not settle it: the mesh's source record does. An
  // override of 0x80000000 with no source record gives false, even with bit 15 set in the
  // material.
  if (Bit(g->plugInOverride, 0)) return true;
  GroupsServices* groups = Groups::Get();
  return g->mesh && groups && groups->MeshHasSourceRecord(g->mesh);
}

bool Group_UsesCoordinateList(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return false;
  return Bit(g->plugInOverride, 31) ? Bit(g->plugInOverride, 2) : g->coordinateList != 0;
}

bool Group_HasCoordinateList0(const Element* group) {
  const GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  return g && g->mesh && groups && groups->MeshGetUVList(g->mesh, 0);
}

bool Group_UsesCoordinateList0(const Element* group) {
  return Group_HasCoordinateList0(group) && Group_UsesCoordinateList(group);
}

bool Group_CoordinateOptionX(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // The stored option takes effect while the mesh has list 0 and the coordinate-list option is in
  // force, whether from the group or the plug-in override.
  return g && g->coordinateOptionX && Group_UsesCoordinateList0(g);
}

bool Group_CoordinateOptionY(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->coordinateOptionY && Group_UsesCoordinateList0(g);
}

// ---------------------------------------------------------------------------
// Frame sequence

bool Group_IsSequence(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // Needs at least two children, where Group_IsCompound needs one: with the byte on and a single
  // child, this is false and Group_IsCompound is true.
  return g && g->sequenceOn && ObjectNodeChildCount(g) > 1;
}

bool Group_IsSequenceChild(const Element* group) {
  return Group_Record(group) && Group_IsSequence(Element_GetParent(group));
}

bool Group_IsCompound(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->sequenceOn && ObjectNodeChildCount(g) > 0;
}

// ---------------------------------------------------------------------------
// Material

bool Group_HasLinkedMaterial(const Element* group) { return Group_GetLinkedMaterial(group) != nullptr; }

Element* Group_GetLinkedMaterial(const Element* element) {
  const GroupElement* g = Group_Record(element);
  return g ? g->linkedMaterial : nullptr;
}

void Group_SetLinkedMaterial(Element* element, Element* material) {
  if (GroupElement* g = Group_Record(element)) g->linkedMaterial = material;
}

int32_t Group_GetMaterialLinkMode(const Element* group) {
  const GroupElement* g = Group_Record(group);
  // Without a linked material the mode reads 0, though the stored value, 2 by default, is kept and
  // shows again once a material is linked.
  return g && g->linkedMaterial ? g->materialLinkMode : 0;
}

void Group_SetMaterialLinkMode(Element* group, int32_t mode) {
  if (GroupElement* g = Group_Record(group)) g->materialLinkMode = mode;
}

Element* Group_GetMaterialSource(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g) return nullptr;
  // In any mode but 1 the group answers for itself, even with a material linked.
  return g->linkedMaterial && g->materialLinkMode == 1 ? g->linkedMaterial : g;
}

// The pointer leads into the element's own data for a group, so it must not be kept beyond the
// element's life.
const GroupMaterialBlock* Group_MaterialBlock(const Element* element) {
  if (const GroupElement* g = Group_Record(element)) return &g->material;
  if (ObjectNodeKind(element) != kKindMaterial) return nullptr;
  MaterialsServices* materials = Materials::Get();
  return materials ? materials->Material_GetBlock(element) : nullptr;
}

uint32_t Group_GetShadingField(const Element* element) {
  const GroupMaterialBlock* block = Group_MaterialBlock(element);
  // The default word 0xe0002300 gives 3; an element without a material block gives 0.
  return block ? (block->optionWord >> 8) & 0xf : 0;
}

bool Group_MaterialBit2(const Element* group) {
  if (!Group_Record(group)) return false;
  const Element* source = Group_GetMaterialSource(const_cast<Element*>(group));
  const GroupMaterialBlock* block = Group_MaterialBlock(source);
  // Reads the block of the material source, which may be the linked material and not the group.
  // The default values[1] of 8 has bit 2 clear and so gives false.
  return block && Bit(uint32_t(block->values[1]), 2) && Group_GetShadingField(source) != 15;
}

bool Group_GetColor(Element* group, uint32_t* colour) {
  // Written before any test, so the caller has a defined colour even when the answer is false. A
  // null pointer is allowed if just the answer is wanted.
  if (colour) *colour = kOpaqueBlack;
  Element* source = Group_GetMaterialSource(group);
  const GroupMaterialBlock* block = Group_MaterialBlock(source);
  if (!block || !Bit(block->optionWord, 7)) return false;
  uint8_t argb[4] = {255, 0, 0, 0};
  // The channel is read from the same source as the option bit. The bytes arrive as alpha, red,
  // green, blue: 255, 16, 32, 48 pack to 0xff102030.
  Element_GetChannelValue(source, 2010, nullptr, ValueTypeColour, argb);
  if (colour) *colour = uint32_t(argb[0]) << 24 | uint32_t(argb[1]) << 16 | uint32_t(argb[2]) << 8 | argb[3];
  return true;
}

bool Group_GetColorForRender(Element* group, uint32_t* colour) {
  RadiosityServices* radiosity = Radiosity::Get();
  if (Group_Record(group) && radiosity && radiosity->RadiosityElementSolved(group)) {
    if (colour) *colour = kOpaqueBlack;
    return true;
  }
  return Group_GetColor(group, colour);
}

namespace {

// The member pointer chooses the direction, so push and pull share one set of conditions. False
// means that nothing was transferred.
bool TransferMaterial(Element* group, bool flag, void (MaterialsServices::*transfer)(Element*, bool)) {
  GroupElement* g = Group_Record(group);
  MaterialsServices* materials = Materials::Get();
  if (!g || !g->linkedMaterial || g->materialLinkMode != 2 || !materials) return false;
  (materials->*transfer)(g, flag);
  return true;
}

}  // namespace

bool Group_PushMaterial(Element* group, bool flag) {
  return TransferMaterial(group, flag, &MaterialsServices::Material_PushFromGroup);
}

bool Group_PullMaterial(Element* group, bool flag) {
  return TransferMaterial(group, flag, &MaterialsServices::Material_PullToGroup);
}

// ---------------------------------------------------------------------------
// Geometry

void Group_SetModel(Element* group, GroupDisplayMesh* mesh) {
  GroupElement* g = Group_Record(group);
  // Setting the mesh the group already has changes no count. Moving from a mesh with 2 uses to one
  // with 0 leaves 1 on each. Strength maps and surface bounds are not touched here;
  // Group_ResizeStrengthMaps and Group_ResetSurfaceBounds deal with those.
  if (!g || g->mesh == mesh) return;
  ChangeUses(mesh, +1);
  ChangeUses(g->mesh, -1);
  g->mesh = mesh;
}

GroupDisplayMesh* Group_GetModel(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return nullptr;
  // A radiosity substitute takes precedence over the group's mesh. It is not in the group's use
  // count; Element_GetGroupModel answers the counted mesh.
  if (RadiosityServices* radiosity = Radiosity::Get())
    if (GroupDisplayMesh* substitute = radiosity->RadiosityDisplayMesh(g)) return substitute;
  return g->mesh;
}

bool Group_IsMatched(const Element* group) {
  if (Group_GetModel(group)) return true;
  // Starts at 0, so the answer is false if the call writes no link value.
  std::int32_t fourth = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, nullptr, &fourth);
  return fourth > 0;
}

GroupDisplayMesh* Element_GetGroupModel(const Element* element) {
  const GroupElement* g = Group_Record(element);
  return g ? g->mesh : nullptr;
}

bool Group_MeshHasDerivedCopy(const Element* group) {
  const GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  return g && g->mesh && groups && groups->MeshGetDeformedCopy(g->mesh);
}

bool Group_ApplyTessellation(Element* group) {
  GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  if (!g || !g->mesh || !groups) return false;
  MeshSurface* surface = groups->MeshGetDeformedCopy(g->mesh);
  if (!surface) return false;
  // The counts matter for mode 2 alone, where both must be at least 1. An unknown mode returns
  // before the surface is touched.
  switch (g->tessellationMode) {
    case 1:
    case 3:
      break;
    case 2:
      if (g->tessellationU < 1 || g->tessellationV < 1) return false;
      break;
    default:
      return false;
  }
  groups->MeshSurface_Tessellate(surface, g->tessellationMode, g->tessellationU, g->tessellationV, g->tolerances);
  return true;
}

bool Group_ResetSurfaceBounds(Element* group) {
  GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  if (!g || !g->mesh || !groups) return false;
  MeshSurface* surface = groups->MeshGetDeformedCopy(g->mesh);
  if (!surface || !groups->MeshSurface_IsSurface(surface)) return false;
  // Emptying the stored bounds makes the next Group_GetBoundsRecord measure the surface's vertices
  // again.
  groups->RegionInit(&g->surfaceBounds, 1);
  return true;
}

void Group_GetBoundsRecord(Element* element, RegionBox* out) {
  if (!out) return;
  GroupElement* g = Group_Record(element);
  if (!g) {
    EmptyRegion(out);
    return;
  }
  GroupsServices* groups = Groups::Get();
  // Without a groups service the surface is null, and so are the vertices, which keeps the calls
  // through groups below from being reached.
  MeshSurface* surface = g->mesh && groups ? groups->MeshGetDeformedCopy(g->mesh) : nullptr;
  VertexList* vertices = surface ? groups->MeshSurface_Vertices(surface) : nullptr;
  if (vertices && groups->VertexList_Count(vertices) > 0) {
    // A negative kind marks bounds not yet measured. Once filled they are reused, so a change to
    // the vertices goes unnoticed until Group_ResetSurfaceBounds is called.
    if (g->surfaceBounds.kind < 0) groups->Region_FromVertexList(vertices, 1, &g->surfaceBounds);
    *out = g->surfaceBounds;
    return;
  }
  *out = g->source.extent;
}

void Group_ResizeStrengthMaps(Element* group) {
  GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  if (!g || !groups) return;
  VertexList* vertices = g->mesh ? groups->MeshGetVertices(g->mesh) : nullptr;
  // A group without a mesh counts 0 vertices, and its entries are resized to 0 rather than left at
  // their old length.
  const int32_t count = vertices ? groups->VertexList_Count(vertices) : 0;
  for (ObjectNode* entry = g->strengthMaps; entry; entry = ObjectNodeNext(entry))
    groups->GroupMapEntry_Resize(entry, count);
}

int32_t Group_MapCoordinateSet(const Element* group, uint32_t mapFlags) {
  if (Bit(mapFlags, 1)) return -1;
  const GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  if (!g || !g->mesh || !groups) return -1;
  // With the coordinate-list option on, map flags of 0 choose list 0 and flags of 0x200 choose
  // list 1. The other list is not tried if the chosen one is missing; the answer is then -1.
  const int32_t set = (!Group_UsesCoordinateList(g) || Bit(mapFlags, 9)) ? 1 : 0;
  return groups->MeshGetUVList(g->mesh, set) ? set : -1;
}

bool Element_HasAnyDeformation(const Element* element) {
  // Works for any full element, not just groups. The element's own deformations are tested first,
  // and a flagged ancestor is looked for when it has none.
  if (!Element_IsFull(element)) return false;
  if (Element_HasSkin(element) || Element_HasDeformations(element) || Element_HasDeformationsAny(element) ||
      Element_HasDeformerData(element))
    return true;
  DisplayServices* display = Display::Get();
  return display && display->HasFlaggedKind4Ancestor(element);
}
