/*
 * Joins groups to material elements and copies whole surfaces between owners, with undo entries on
 * the receiver. A link is first tried on the live scene, checked for circular dependencies and
 * taken back, and only then made again inside an undo step. The copy functions all end in
 * CopySurface, which moves the direct fields, then the channels, then replaces the receiver's
 * maps. Undo entries for old values and deletions have to be recorded before the change they
 * cover, and change messages for links go out after the step has closed.
 */
#include "animator/materials/surfaces/surface_links.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/display/drawing/region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_owner_region.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_channel_copy.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_region.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/region_box.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "base/string_lists.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kCircularLinkAlert = 137;
constexpr std::int32_t kSurfaceFolder = 2000;
constexpr std::int32_t kMapsFolder = 1000000;
// A map with this bit survives MapRecordListRemoveUnlocked. ApplyMapListToElement clears it on
// each copy it makes, so the next surface copy can replace that map again.
constexpr std::uint32_t kMapKeptBit = 1u << 7;
constexpr std::uint32_t kMapAtOwnerCentreBit = 1u << 1;
constexpr std::uint32_t kMapSecondRegionBit = 1u << 9;
// As `fit`, this wins over the role and fit rules in ProjectionFor: the copy gets projection 6,
// unless it is a shader map, which stays one.
constexpr std::int16_t kFitOwnProjection = 6;

bool IsMaterial(const Element* e) { return e && Atlas::ObjectNodeKind(e) == kKindMaterial; }
bool IsGroup(const Element* e) { return e && Atlas::ObjectNodeKind(e) == kKindGroup; }

MapRecord* AsMap(ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<MapRecord*>(node) : nullptr;
}

UndoServices* Recorder() { return Undo::Get(); }

// Both callers post these once the scope of their undo step has ended, when every group already
// has its final link. Change 26 goes out three times, for objects 1, 2 and 3.
void PostLinkChanges() {
  Element_PostChange(25, nullptr, 0x4fffff0u);
  for (std::intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), 0x4fffff0u);
  Element_PostChange(19, nullptr, 0x4fffff0u);
  Element_PostChange(31, nullptr, 0x4ffffffu);
  Element_PostChange(1, nullptr, 0x7fffff00u);
  Element_PostChange(16, nullptr, 0x7ffff0ffu);
}

// Has to run before SetLink on the same group, since the entry must hold the old link. Without an
// undo service the link is still changed, just not recorded.
void RecordLink(Element* group) {
  if (UndoServices* undo = Recorder()) undo->Undo_RecordObjectField(group, kFieldLinkedMaterial);
}

// Keeps the linked material, the link mode and the attachment in step. The dependency check
// follows the attachment, so changing the material alone would leave that check looking at the old
// link.
void SetLink(Element* group, Element* material, std::int32_t mode) {
  Group_SetLinkedMaterial(group, material);
  Group_SetMaterialLinkMode(group, mode);
  Atlas::ObjectNodeSetAttachment(group, material, kAttachLightOrMaterial);
}

// The link as it was before a trial, to be given back when refused.
struct KeptLink {
  Element* group;
  void* attached;
  Element* material;
  std::int32_t mode;
};

// The collected order is thrown away; only the answer counts, and GroupsLinkMaterial takes false
// as a circular link.
bool DependenciesHold() {
  DependencyList order;
  return Constraints_Collect(nullptr, &order);
}

// Counts from 1: with three materials, 3 gives the last one, while 0, negative numbers and 4 give
// null.
Element* MaterialAt(std::int32_t n) {
  if (n < 1) return nullptr;
  std::int32_t i = 0;
  for (Element* m = Element_FirstOfKind(kKindMaterial); m; m = Element_NextOfKind(m))
    if (++i == n) return m;
  return nullptr;
}

// The nine direct fields in the order their undo entries are recorded;
// each setter records the receiver's old value.
void CopyDirectFields(Element* from, Element* to) {
  const GroupMaterialBlock* s = Surface_Block(from);
  if (!s || !Surface_Block(to)) return;
  // Taken by value before the first setter runs, so all nine values come from one moment even if a
  // setter has effects beyond its own field.
  const GroupMaterialBlock source = *s;
  Surface_SetFlgo(to, source.values[0]);
  Surface_SetFlgc(to, std::int32_t(source.optionWord));
  Surface_SetFlgr(to, source.values[1], true);
  Surface_SetTtpe(to, source.values[2]);
  Surface_SetTmat(to, source.values[3]);
  Surface_SetTpet(to, source.values[4]);
  Surface_SetLtpe(to, source.values[5]);
  Surface_SetRddo(to, source.factors[0]);
  Surface_SetRddl(to, source.factors[1]);
}

// An element is refused as its own source: its unlocked maps would be deleted before
// ApplyMapListToElement came to read them. Both sides must be surface owners.
void CopySurface(Element* from, Element* to, std::int32_t mode) {
  if (!from || !to || from == to || !Surface_IsOwner(from) || !Surface_IsOwner(to)) return;
  // The step of the command that asked, else one of its own.
  SceneUndoStep step;
  CopyDirectFields(from, to);
  CopySurfaceChannels(Element_GetChannels(from), to, mode);
  MapRecordListRemoveUnlocked(to);
  // The zeros keep each copy's own map type and role. Its projection can still change:
  // ProjectionFor then turns 6 into 1, 7 and 8 into 3, and 9 into 4.
  ApplyMapListToElement(to, Element_GetTextureMaps(from), Element_GetChannels(from), 0, 0, 0);
}

struct Placement {
  double centre[3] = {0, 0, 0};
  double radius = 1;
  // Tells whether MapPlacementCandidate may choose this entry; an absent one still holds the
  // origin and radius 1.
  bool present = false;
};

void FromRegion(const RegionBox& region, Placement& p) {
  RegionGetCenter(region, p.centre);
  p.radius = RegionGetRadius(region);
  p.present = true;
}

// A group's candidates 0 and 1 are the regions of its model's
// texture-coordinate sets: the first while the group maps by its list, the
// second whenever the model has one.
void Candidates(Element* element, Placement out[3]) {
  // The third candidate is the fallback that MapPlacementCandidate returns without asking whether
  // it exists, so it is marked present for every kind of element.
  out[2].present = true;
  if (IsGroup(element)) {
    RegionBox bounds;
    Group_GetBoundsRecord(element, &bounds);
    FromRegion(bounds, out[2]);
    RegionBox set;
    if (Group_UsesCoordinateList(element) && GroupCoordinateSetRegion(element, 0, &set)) FromRegion(set, out[0]);
    if (GroupCoordinateSetRegion(element, 1, &set)) FromRegion(set, out[1]);
  } else if (Atlas::ObjectNodeKind(element) == kKindEffector) {
    RegionBox region;
    EffectorGetRegion(element, &region);
    FromRegion(region, out[2]);
  }
  // A material and the other kinds: the origin with radius 1 (the views
  // keep no unit length of their own).
}

// The order of the tests decides. Projection 8 becomes 3 with role 0 and fit 0, stays 8 with role
// 2, and becomes 4 with fit 4; projection 6 becomes 1 even with fit 4. `role` is the one asked for
// by the call, not the copy's own.
std::int16_t ProjectionFor(const MapRecord& copy, std::int16_t role, std::int16_t fit) {
  if (fit == kFitOwnProjection) return copy.projection == kProjectionShaderMap ? kProjectionShaderMap : 6;
  if (copy.projection == 6) return 1;
  if (fit) return fit;
  if (role != 2) {
    if (copy.projection == 7 || copy.projection == 8) return 3;
    if (copy.projection == 9) return 4;
  }
  return copy.projection;
}

// Type 11 counts only on the world, types 18 to 22 on any element. The caller asks about the
// finished copy, so a map type forced by the call is the one tested.
bool RefreshesEnvironment(const Element* element, const MapRecord& map) {
  return (map.mapType == 11 && Atlas::ObjectNodeKind(element) == kKindWorld) || (map.mapType >= 18 && map.mapType <= 22);
}

}  // namespace

// One list shared by all callers, handed out by reference. It holds bare pointers and does not
// follow later selection changes, so it must be refilled before use.
std::vector<Element*>& SelectedGroupList() {
  static std::vector<Element*> groups;
  return groups;
}

void CollectSelectedGroups() {
  std::vector<Element*>& groups = SelectedGroupList();
  groups.clear();
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (IsGroup(n->element)) groups.push_back(n->element);
}

void ClearSelectedGroupList() { SelectedGroupList().clear(); }

bool GroupsLinkMaterial(Element* material, const std::vector<Element*>& groups) {
  if (!IsMaterial(material) || groups.empty()) return false;
  // The trial link: the dependency check follows a group's attachment only
  // while the group renders with its material.
  std::vector<KeptLink> kept;
  // Every old state is read before the first trial link is set, so no entry can pick up a trial
  // value. Groups without a record are left out, and if none remain the call fails with nothing
  // touched.
  for (Element* g : groups)
    if (const GroupElement* record = Group_Record(g))
      kept.push_back({g, Atlas::ObjectNodeFindAttachment(g, kAttachLightOrMaterial), record->linkedMaterial,
                      record->materialLinkMode});
  if (kept.empty()) return false;
  for (const KeptLink& k : kept) SetLink(k.group, material, 1);
  const bool holds = DependenciesHold();
  // The old state goes back before the step records it, in reverse for a
  // group listed twice.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    // SetLink would attach the material itself; here the attachment gets back exactly what was
    // read from it, which is kept apart from the linked material.
    Group_SetLinkedMaterial(it->group, it->material);
    Group_SetMaterialLinkMode(it->group, it->mode);
    Atlas::ObjectNodeSetAttachment(it->group, it->attached, kAttachLightOrMaterial);
  }
  // The scene is already restored at this point and no undo step has been opened, so a refusal
  // leaves nothing to undo.
  if (!holds) {
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      FWDynamicString text;
      GetIndStringToFWString(text, kAlertList, kCircularLinkAlert);
      feedback->ShowAlert(kAlertNote, text);
    }
    return false;
  }
  {
    SceneUndoStep step;
    for (const KeptLink& k : kept) {
      RecordLink(k.group);
      SetLink(k.group, material, 1);
    }
  }
  PostLinkChanges();
  if (MaterialLinkShellServices* shell = MaterialLinkShell::Get()) shell->App_CancelToolMode(true);
  return true;
}

void GroupsUnlinkMaterial() {
  if (!Selection_ContainsKind(kKindGroup)) return;
  {
    SceneUndoStep step;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
      if (!IsGroup(n->element)) continue;
      RecordLink(n->element);
      // Mode 2 without a material cannot match in MaterialPropagateToGroups, which compares the
      // link with a real material first.
      SetLink(n->element, nullptr, 2);
    }
  }
  PostLinkChanges();
  if (MaterialLinkShellServices* shell = MaterialLinkShell::Get()) shell->App_CancelToolMode(true);
}

// The material is looked up first, so a number out of range leaves the shared group list as it
// was.
bool LinkSelectedGroupsToMaterialAt(std::int32_t n) {
  Element* material = MaterialAt(n);
  if (!material) return false;
  CollectSelectedGroups();
  return GroupsLinkMaterial(material, SelectedGroupList());
}

// A number out of range keeps the current selection. A material that no group links to leaves the
// selection empty, and change 16 then carries null.
void SelectGroupsLinkedToMaterialAt(std::int32_t n) {
  Element* material = MaterialAt(n);
  if (!material) return;
  Selection_Clear();
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (Group_GetLinkedMaterial(g) == material && !Element_IsSelected(g)) Selection_Add(g);
  Element_PostChange(2, nullptr, 0x7fffff00u);
  Element_PostChange(23, ChangeNumber(1), 0x7fffff00u);
  Element_PostChange(26, ChangeNumber(2), 0x7fffff00u);
  SelectionNode* first = Selection_Head();
  Element_PostChange(16, first ? first->element : nullptr, 0x7ffff0ffu);
}

// Relies on the folder's channels standing directly behind it in the list, since the walk stops at
// the first one outside. Subfolders are skipped themselves, but the channels inside them are still
// copied.
void CopySurfaceChannels(Channel* sourceChannels, Element* target, std::int32_t mode) {
  Channel* folder = Channel_FindById(sourceChannels, kSurfaceFolder);
  if (!folder || !target) return;
  Channel* targets = Element_GetChannels(target);
  // The folder's run only: an empty one is followed by channels of others.
  for (Channel* c = Channel_Next(folder); c && Channel_HasAncestor(c, folder); c = Channel_Next(c))
    if (c->valueKind != ChannelFolder) CopySurfaceChannel(c, Channel_FindById(targets, c->id), mode);
}

// Only the receiver is checked to be a material here; CopySurface checks the source, which may be
// a group or another material.
void MaterialFromGroup(Element* material, Element* source, std::int32_t mode) {
  if (!IsMaterial(material)) return;
  CopySurface(source, material, mode);
}

void MaterialToGroup(Element* material, Element* target, std::int32_t mode) {
  if (!IsMaterial(material)) return;
  CopySurface(material, target, mode);
}

// No undo step is opened here. If the whole run is to be one step, the caller must already hold
// one, else each group's copy gets its own.
bool MaterialPropagateToGroups(Element* material, std::int32_t mode) {
  if (!IsMaterial(material)) return false;
  bool found = false;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    if (Group_GetLinkedMaterial(g) != material || Group_GetMaterialLinkMode(g) != 2) continue;
    MaterialToGroup(material, g, mode);
    found = true;
  }
  return found;
}

void MapRecordListRemoveUnlocked(Element* element) {
  for (ObjectNode* node = Element_GetTextureMaps(element); node;) {
    // Read before the map is freed below, as the node can no longer be asked for its successor
    // then.
    ObjectNode* next = node->next;
    MapRecord* map = AsMap(node);
    if (map && !(map->mapFlags & kMapKeptBit)) {
      // The deletion is recorded while the map still has its channels and its place in the list;
      // both are taken away only afterwards.
      MapRecordPrepareForUndo(*map);
      if (UndoServices* undo = Recorder()) undo->Undo_RecordDeletion(map);
      MapRecordDeleteChannels(*map, true);
      // The element's list goes without the map before it is freed: the
      // next map's undo record finds its place by walking that list.
      Element_SetTextureMaps(element, Atlas::ListUnlinkIfAny(Element_GetTextureMaps(element), map));
      MapRecordFree(map);
    }
    node = next;
  }
}

// With both regions present, flags 0 give 0, bit 9 gives 1 and bit 1 gives 2. A map with bit 9
// does not fall back to the first region: if only that exists, the answer is 2.
std::int32_t MapPlacementCandidate(std::uint32_t mapFlags, bool hasFirst, bool hasSecond) {
  if (mapFlags & kMapAtOwnerCentreBit) return 2;
  if (hasFirst && !(mapFlags & kMapSecondRegionBit)) return 0;
  return hasSecond ? 1 : 2;
}

std::int32_t ApplyMapListToElement(Element* element, ObjectNode* maps, Channel* sourceChannels, std::int16_t mapType,
                                   std::int16_t role, std::int16_t fit) {
  if (!element) return 1;
  SceneUndoStep step;
  // Gathered before anything is inserted, so the loop does not run into its own copies when `maps`
  // is the element's own list.
  std::vector<MapRecord*> sources;
  for (ObjectNode* n = maps; n; n = n->next)
    if (MapRecord* map = AsMap(n)) sources.push_back(map);
  ObjectNode* head = Element_GetTextureMaps(element);
  // Settled once, before the loop: `head` stops being null after the first copy, yet a receiver
  // that began without maps must go on appending to keep the source order.
  const bool hadMaps = head != nullptr;
  // Into a sorted list from the last to the first, so that maps of the same
  // key keep their order.
  if (hadMaps) std::reverse(sources.begin(), sources.end());
  Placement placements[3];
  Candidates(element, placements);
  bool refresh = false;
  for (MapRecord* source : sources) {
    const Placement& at =
        placements[MapPlacementCandidate(source->mapFlags, placements[0].present, placements[1].present)];
    MapRecord* copy =
        MapRecordCreate(element, source->role, source->projection, source->mapType, source->channelUse, at.centre);
    MapRecordCopy(source, copy, at.centre, false);
    // Levels up to 16 are kept and 17 or more become 0, except when the call itself asks for map
    // type 21 to 23; the source's own type does not count.
    if (copy->multiplyLevel > 16 && !(mapType >= 21 && mapType <= 23)) copy->multiplyLevel = 0;
    if (mapType) copy->mapType = mapType;
    if (role) copy->role = role;
    MapRecordSetProjection(*copy, ProjectionFor(*copy, role, fit), at.radius);
    copy->owner = element;
    head = hadMaps ? Atlas::ListInsertOrdered(head, copy, MapSortCompare) : Atlas::ListAppend(head, copy);
    // Stored on each pass, because the undo record made below finds the map's place by walking the
    // element's list.
    Element_SetTextureMaps(element, head);
    MapRecordCreateChannels(*copy, true);
    MapRecordPrepareForUndo(*copy);
    if (UndoServices* undo = Recorder()) undo->Undo_RecordCreation(copy);
    // Needs the channels made by MapRecordCreateChannels above, since the curves are written into
    // them.
    MapRecordCopyChannelCurves(*source, *copy, sourceChannels);
    copy->mapFlags &= ~kMapKeptBit;
    refresh = refresh || RefreshesEnvironment(element, *copy);
  }
  Element_SetTextureMaps(element, head);
  if (!sources.empty())
    if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(element, kMapsFolder);
  // Runs even when there was no map to copy, unlike the layout update before it.
  Element_SetChannelTiming(element, gProjectTime.timeMode);
  if (refresh) {
    // The answer is 0 whenever a refresh was due, whether or not a dialog is installed to carry it
    // out.
    if (EnvironmentMapRefreshServices* dialog = EnvironmentMapRefresh::Get()) dialog->RefreshEnvironmentDialogMaps();
    return 0;
  }
  return 1;
}

// A group without a link passes null as the material, which MaterialFromGroup refuses, so nothing
// happens.
void MaterialPushFromGroup(Element* group, bool curves) {
  MaterialFromGroup(Group_GetLinkedMaterial(group), group, curves ? 2 : 1);
}

void MaterialPullToGroup(Element* group, bool curves) {
  MaterialToGroup(Group_GetLinkedMaterial(group), group, curves ? 2 : 1);
}
