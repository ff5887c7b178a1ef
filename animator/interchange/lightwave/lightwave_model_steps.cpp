#include "animator/interchange/lightwave/lightwave_model_steps.h"

#include <algorithm>

#include <string>
#include <unordered_set>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/records/effector_region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/materials/maps/map_imports.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/region_box.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/glow_layers.h"
#include "animator/channels/transform_channels.h"
#include "animator/translators/model_road.h"
#include "base/bit_fields.h"
#include "base/files/fs_actions.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"

using Atlas::FS_Locator;

namespace {

constexpr std::int32_t kGlowChannel = 2290;
constexpr std::int32_t kGroupJointLocked = 9;
constexpr std::int16_t kElementNameList = 30009, kBonesRegionNameItem = 14, kMorphSetNameItem = 17,
                       kGlowSetNameItem = 20;

// The element takes its parent's scale.
void ClearNoParentScale(Element* e) {
  Element_SetHierarchyFlags(e, Element_GetHierarchyFlags(e) & ~(1u << kLinkNoParentScale));
}

std::vector<Element*> GroupsOfModel(Element* model) {
  std::vector<Element*> groups;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (Atlas::ObjectNodeKind(e) == kKindGroup && e->modelFile == model) groups.push_back(e);
  return groups;
}

// A region's minimum and maximum corners.
void RegionBounds(const RegionBox& region, double lo[3], double hi[3]) {
  RegionGetOrigin(region, lo);
  RegionGetFarCorner(region, hi);
  for (int a = 0; a < 3; ++a)
    if (lo[a] > hi[a]) std::swap(lo[a], hi[a]);
}

// The object's effector takes the model's place: its size and corner the
// box of the model's groups.
void SizeToGroups(Element* effector, const std::vector<Element*>& groups) {
  bool any = false;
  double lo[3], hi[3];
  for (Element* g : groups) {
    RegionBox bounds;
    Group_GetBoundsRecord(g, &bounds);
    if (bounds.kind < 0) continue;
    double l[3], h[3];
    RegionBounds(bounds, l, h);
    for (int a = 0; a < 3; ++a) {
      lo[a] = any ? std::min(lo[a], l[a]) : l[a];
      hi[a] = any ? std::max(hi[a], h[a]) : h[a];
    }
    any = true;
  }
  if (!any) return;
  for (int a = 0; a < 3; ++a) {
    effector->kindData.boxCorner[a] = lo[a];
    effector->kindData.boxSize[a] = hi[a] - lo[a];
  }
  EffectorSetRegionFromBox(effector);
}

bool ConvertOne(SceneFileEntry& entry, const FS_Locator& source, const FS_Locator& objectsFolder,
                std::vector<FS_Locator>& foundFolders) {
  FS_Locator target = objectsFolder;
  if (!BabelLib::ImportModelQuietly(source, target)) return false;
  entry.location = target;
  FS_Locator folder = source;
  folder.RemoveLeaf();
  for (const FS_Locator& f : foundFolders)
    if (f.Equals(folder)) return true;
  foundFolders.push_back(folder);
  return true;
}

// Where the program makes no effectors, an object's node is an empty group.
// A model with one top group lets that group be the node: it takes the
// node's motion, pivot and place (its name stays the object file's, as the
// project keeps it), and the empty group goes, so the project holds no group
// without a model.
Element* FoldNodeInto(Element* node, Element* top) {
  if (Atlas::ObjectNodeKind(node) != kKindGroup) return node;
  Element_SetTransformMode(node, TransformPosition, 2);
  Element_SetTransformMode(top, TransformPosition, 2);
  for (std::int32_t id : {1030, 1040, 1050, 1120, 1130, 1140, 1200, 1210, 1220}) {
    Channel* from = Channel_FindById(Element_GetChannels(node), id);
    Channel* to = Channel_FindById(Element_GetChannels(top), id);
    if (from && to) Channel_CopyCurve(from, to);
  }
  HierarchyLink nodeLink, topLink;
  Element_GetBaseFrame(node, &nodeLink);
  Element_GetBaseFrame(top, &topLink);
  for (int a = 0; a < 3; ++a) topLink.loff[a] = nodeLink.loff[a];
  Element_SetBaseFrame(top, topLink);
  Atlas::ObjectNodeSetParent(top, Element_GetParent(node));
  // The node's child list must no longer hold the group when it goes.
  Element_RenumberHierarchy();
  Element_RemoveFromScene(node, false);
  return top;
}

}  // namespace

bool LightWaveLocateModel(const std::string& fileName, FS_Locator& out) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  const std::vector<FWFileFilter> filters = {{"Lightwave Object files", {Atlas::MakeFourCC("LWOB")}},
                                             {"All Files", {Atlas::MakeFourCC("****")}}};
  std::int32_t filter = -1;
  std::string path;
  if (!dialogs->RunOpenDialog("Locate LW model file " + fileName, filters, "", filter, path)) return false;
  out = FS_Locator(path.c_str());
  return true;
}

bool LightWaveConvertObjects(LightWaveImportState& state, const FS_Locator& sceneFolder,
                             const FS_Locator& contentFolder, const FS_Locator& objectsFolder) {
  std::vector<FS_Locator> foundFolders;
  // One cancel gives up on every object still to be found: a scene missing
  // many asks once.
  bool ask = true;
  for (std::int32_t n = 1; n <= std::int32_t(state.objectFiles.Size()); ++n) {
    SceneFileEntry& entry = state.objectFiles.At(n);
    FS_Locator source;
    bool found = LocateReferencedEntry(entry, sceneFolder, contentFolder, source);
    if (!found) {
      FS_Locator relative;
      LocatorFromText(entry.locatorText, relative);
      if (relative.IsEmpty()) return false;
      for (const FS_Locator& folder : foundFolders) {
        FS_Locator candidate = folder;
        candidate.Append(relative.Leaf());
        if (Atlas::FS_IsRegularFile(candidate)) {
          source = candidate;
          found = true;
          break;
        }
      }
    }
    for (;;) {
      // A file picked in the dialog may be anything: only plain files are read.
      if (found && Atlas::FS_IsRegularFile(source)) {
        if (ConvertOne(entry, source, objectsFolder, foundFolders)) break;
        if (UserFeedbackServices* feedback = UserFeedback::Get())
          feedback->ShowAlert(kAlertStop, FWDynamicString(("Error reading LightWave model file " + entry.name).c_str()));
      }
      if (!ask || !LightWaveLocateModel(SceneFile_LeafName(entry.name), source)) {
        // Given up on: reported, and the rest of the scene still comes in.
        state.missingObjects.FindOrAdd(entry.name);
        ask = false;
        break;
      }
      found = true;
    }
  }
  return true;
}

bool LightWaveLoadObjects(LightWaveImportState& state, const FS_Locator& sceneFolder) {
  // The models' maps that fail wait for the texture step, which reports them.
  const MapImportSharedRun shared(state.mapMerges);
  for (LightWaveItem& item : state.items) {
    // A light's number is its projection image's, in the images' table.
    if (!item.element || item.file == 0 || Atlas::ObjectNodeKind(item.element) == kKindLight) continue;
    const SceneFileEntry& entry = state.objectFiles.At(item.file);
    // An object given up on stays an empty effector in its place.
    if (entry.location.IsEmpty()) continue;
    Element* model = ImportObjectFile(kImportSilent, entry.location, sceneFolder);
    if (!model) return false;
    const std::vector<Element*> groups = GroupsOfModel(model);
    // The roots of what the object file made: its groups, or the effectors
    // it put them under.
    std::vector<Element*> tops;
    for (Element* g : groups) {
      Element* root = g;
      while (Element* up = Element_GetParent(root)) root = up;
      if (std::find(tops.begin(), tops.end(), root) == tops.end()) tops.push_back(root);
    }
    Element* node = item.element;
    if (tops.size() == 1 && Atlas::ObjectNodeKind(node) == kKindGroup) {
      // Every reference to the node moves to the group taking its place.
      auto aux = state.effectorAux.extract(node);
      item.element = FoldNodeInto(node, tops[0]);
      if (!aux.empty()) {
        aux.key() = item.element;
        state.effectorAux.insert(std::move(aux));
      }
      for (auto& [id, e] : state.itemMap)
        if (e == node) e = item.element;
    } else {
      for (Element* g : tops) Atlas::ObjectNodeSetParent(g, node);
      SizeToGroups(node, groups);
    }
    if (auto aux = state.effectorAux.find(item.element); aux != state.effectorAux.end()) aux->second.model = model;
  }
  Element_RenumberHierarchy();
  return true;
}

void LightWaveLinkItems(LightWaveImportState& state) {
  const std::size_t count = state.items.size();
  // The parent of each item as an index, -1 for none; numbers outside the
  // items and links that close a cycle are dropped and noted.
  std::vector<std::int64_t> parent(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t p = state.items[i].parent;
    if (p == 0) continue;
    if (p < 1 || std::size_t(p) > count || !state.items[std::size_t(p - 1)].element) {
      state.hierarchyNotes.push_back(Element_NameString(state.items[i].element).CString());
      continue;
    }
    parent[i] = p - 1;
  }
  std::vector<std::uint8_t> mark(count, 0);  // 0 unseen, 1 on the current walk, 2 done
  for (std::size_t start = 0; start < count; ++start) {
    std::size_t i = start;
    while (mark[i] == 0) {
      mark[i] = 1;
      if (parent[i] < 0) break;
      const std::size_t p = std::size_t(parent[i]);
      if (mark[p] == 1) {
        state.hierarchyNotes.push_back(Element_NameString(state.items[i].element).CString());
        parent[i] = -1;
        break;
      }
      i = p;
    }
    for (std::size_t j = start; mark[j] == 1;) {
      mark[j] = 2;
      if (parent[j] < 0) break;
      j = std::size_t(parent[j]);
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    if (parent[i] >= 0 && state.items[i].element)
      Atlas::ObjectNodeSetParent(state.items[i].element, state.items[std::size_t(parent[i])].element);
  Element_RenumberHierarchy();
}

namespace {

// The object's edges drawn: the outline's switches, width and colour.
void ApplyPolygonEdges(Element* group, const LW_EffectorImportAux& aux) {
  std::uint32_t outline = Group_GetOutlineWord(group);
  if (aux.polygonEdges == 1) {
    outline = (outline | 1u << 31) & ~(3u << 29);
  } else if (aux.polygonEdges == 2) {
    outline = (outline & ~(1u << 31)) | 3u << 29;
  } else {
    outline = 0;
  }
  Group_SetOutlineWord(group, outline);
  const double width = aux.lineSize == 2 ? 2.0 : aux.lineSize == 3 ? 3.0 : 1.0;
  Channel* channels = Element_GetChannels(group);
  for (std::int32_t id : {2520, 2540, 2560})
    if (Channel* c = Channel_FindById(channels, id)) {
      Channel_DeleteKeys(c, KeyAll, 0);
      Channel_StoreValue(c, 0, ValueTypeDouble, &width);
    }
  for (std::int32_t id : {2510, 2530, 2550})
    if (Channel* c = Channel_FindById(channels, id)) {
      Channel_DeleteKeys(c, KeyAll, 0);
      Channel_StoreValue(c, 0, ValueTypeColour, aux.edgeColor);
    }
}

// The scene's switches: fog and camera on the source options; the
// shadows (bit 0 self-shadowing, bit 1 casting, bit 2 receiving in the
// file) on the shading word, whose bits 2 and 1 say the opposite.
void ApplyVisibilityAndShadows(Element* group, const LW_EffectorImportAux& aux) {
  std::uint32_t options = Group_GetSourceOptions(group);
  Atlas::SetBitField32(&options, 2, !aux.affectedByFog, 1);
  Atlas::SetBitField32(&options, 1, !aux.seenByCamera, 1);
  Group_SetSourceOptions(group, options);
  if (!aux.shadowOptions) return;
  const std::uint32_t given = std::uint32_t(*aux.shadowOptions);
  std::uint32_t shading = Group_GetShadingWord(group);
  Atlas::SetBitField32(&shading, 0, given & 1u, 1);
  Atlas::SetBitField32(&shading, 2, !(given & 2u), 1);
  Atlas::SetBitField32(&shading, 1, !(given & 4u), 1);
  Group_SetShadingWord(group, shading);
}

// The object's model morphs into the model of the item it names: one morph
// set on the model, that model's object file its target and the scene's
// "Metamorph" its amount.  A set that cannot be made is left out.
void ApplyMorphTarget(const LightWaveImportState& state, const LW_EffectorImportAux& aux) {
  if (aux.morphTarget < 1 || std::size_t(aux.morphTarget) > state.items.size()) return;
  const LightWaveItem& item = state.items[std::size_t(aux.morphTarget - 1)];
  const auto target = state.effectorAux.find(item.element);
  if (target == state.effectorAux.end() || !target->second.model || item.file == 0) return;
  const FS_Locator file = state.objectFiles.At(item.file).location;
  Element* model = aux.model;
  FWDynamicString name;
  GetIndStringToFWString(name, kElementNameList, kMorphSetNameItem);
  MorphSet* set = nullptr;
  bool made = false;
  try {
    set = NewMorphSet(&name, model, true);
    Element_SetDeformations(model, Atlas::ListAppendAfterTail(Element_GetDeformations(model), set, nullptr));
    if (MorphRecord* record = MorphSetAddRecordFromFile(set, &file, true)) {
      made = true;
      if (aux.morphAmount)
        if (Channel* amount = Channel_FindById(Element_GetChannels(model), record->amountChannel))
          Channel_CopyCurve(aux.morphAmount, amount);
    }
  } catch (...) {
    made = false;
  }
  if (!made && set) {
    Element_SetDeformations(model, Atlas::ObjectNodeUnlink(Element_GetDeformations(model), set));
    FreeMorphSet(set, false);
  }
}

// The morph's groups pair with the target's in their order for the pass.
class MatchInOrder {
 public:
  MatchInOrder() : saved_(MorphMatchMode()) { MorphMatchMode() = kMatchOrder; }
  ~MatchInOrder() { MorphMatchMode() = saved_; }
  MatchInOrder(const MatchInOrder&) = delete;
  MatchInOrder& operator=(const MatchInOrder&) = delete;

 private:
  std::int32_t saved_;
};

}  // namespace

void LightWaveApplyImportAux(LightWaveImportState& state) {
  const MatchInOrder matching;
  for (const auto& [node, aux] : state.effectorAux) {
    if (!aux.model) continue;
    ApplyMorphTarget(state, aux);
    for (Element* group : GroupsOfModel(aux.model)) {
      if (aux.dissolve)
        if (Channel* c = Channel_FindById(Element_GetChannels(group), 2180)) Channel_CopyCurve(aux.dissolve, c);
      if (aux.polygonEdges != 0) ApplyPolygonEdges(group, aux);
      ApplyVisibilityAndShadows(group, aux);
    }
  }
}

namespace {

bool Glows(const Element* group) {
  Channel* channels = Element_GetChannels(group);
  Channel* glow = Channel_FindById(channels, kGlowChannel);
  double amount = 0;
  return glow && (Channel_HasSeveralKeys(glow) ||
                  (ChannelList_ValueAt(channels, kGlowChannel, 0.0, ValueTypeDouble, &amount) && amount != 0));
}

// The scene's glowing groups gather in one selection set, made on first
// need, and join the project's first glow layer when it has one.
void GatherGlowingGroups(const LightWaveImportState& state) {
  SelectionSet* set = nullptr;
  for (const auto& [node, aux] : state.effectorAux) {
    if (!aux.model) continue;
    for (Element* group : GroupsOfModel(aux.model)) {
      if (!Glows(group)) continue;
      if (!set) {
        FWDynamicString name;
        GetIndStringToFWString(name, kElementNameList, kGlowSetNameItem);
        set = SelectionSet_AddToList(nullptr, SelectionSet_Create(&name));
      }
      SelectionSet_AddElement(set, group);
      GlowLayer_AddMember(GlowLayers_Head(), group);
    }
  }
}

}  // namespace

namespace {

// What the import made: its items and everything below them (the bones are
// not in the scene yet).  A merge leaves the project's own elements as
// they were.
std::vector<Element*> ImportedElements(const LightWaveImportState& state) {
  std::unordered_set<const Element*> items;
  for (const LightWaveItem& item : state.items)
    if (item.element) items.insert(item.element);
  // Walks start only at items no other item holds: an item below another is
  // met in its top item's walk, so a chain of thousands is walked once,
  // whichever order the file lists it in.
  std::vector<Element*> made;
  std::unordered_set<const Element*> seen;
  for (const LightWaveItem& item : state.items) {
    if (!item.element || items.count(Element_GetParent(item.element)) || !seen.insert(item.element).second) continue;
    made.push_back(item.element);
    ElementStack stack;
    for (Element* e = HierarchyWalkAll_Begin(item.element, stack); e; e = HierarchyWalkAll_Next(stack))
      if (seen.insert(e).second) made.push_back(e);
  }
  return made;
}

// A model's group stands still inside its object, which carries every
// move: at the origin, its joint locked, no offsets, not pickable.
void FinishGroup(Element* group) {
  // Every key, and the value without keys.
  const double origin[3] = {0, 0, 0};
  Element_SetPosition(group, origin, 7, 5);
  JointConstraint joint;
  Element_GetPivotRecord(group, &joint);
  joint.jointType = kGroupJointLocked;
  Element_SetPivotRecord(group, joint);
  HierarchyLink link;
  Element_GetBaseFrame(group, &link);
  for (int a = 0; a < 3; ++a) link.loff[a] = link.poff[a] = 0;
  Element_SetBaseFrame(group, link);
  Element_SetLocked(group, true);
}

}  // namespace

void LightWaveFinishElements(LightWaveImportState& state) {
  GatherGlowingGroups(state);
  for (Element* e : ImportedElements(state)) {
    if (!Element_IsFull(e)) continue;
    Atlas::ObjectNodeSetLinkMode(e, 2);
    if (Atlas::ObjectNodeKind(e) == kKindGroup) {
      FinishGroup(e);
    } else if (Atlas::ObjectNodeKind(e) == kKindEffector) {
      // The position places the pivot point.
      HierarchyLink link;
      Element_GetBaseFrame(e, &link);
      const double offset[3] = {-link.loff[0], -link.loff[1], -link.loff[2]};
      if (offset[0] != 0 || offset[1] != 0 || offset[2] != 0)
        Element_ApplyScaleFactors(e, offset, nullptr, nullptr, nullptr, nullptr, true);
    }
    ClearNoParentScale(e);
  }
  Element_RenumberHierarchy();
}

namespace {

// The groups of the object's own model, and every element between them and
// the object, take their deformation from it: its bones reach them, and not
// the objects below it.
void DeformModelFromObject(const LightWaveImportState& state, Element* object) {
  const auto aux = state.effectorAux.find(object);
  if (aux == state.effectorAux.end() || !aux->second.model) return;
  for (Element* group : GroupsOfModel(aux->second.model))
    for (Element* e = group; e && e != object; e = Element_GetParent(e))
      Element_SetHierarchyFlags(e, Element_GetHierarchyFlags(e) | 1u << kHierDeformFromAncestor);
}

// The object's bones deform what lies below it: one Bones region over the
// object's box, centred there unless the object already has deformers.
void AddBonesDeformer(Element* object) {
  DeformerContext* context = Element_GetDeformerData(object);
  if (!context) Element_SetDeformerData(object, context = NewDeformerContext(object));
  RegionBox region;
  EffectorGetRegion(object, &region);
  DeformPoint lo{}, hi{};
  RegionBounds(region, lo.data(), hi.data());
  DeformerContextSetOrigin(context, {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2},
                           context->regionCount == 0);
  FWDynamicString name;
  GetIndStringToFWString(name, kElementNameList, kBonesRegionNameItem);
  DeformRegionAddWithDeformer(context, Atlas::MakeFourCC("KNTB"), std::string(name.Data(), name.Length()), lo, hi);
}

}  // namespace

void LightWaveBuildBones(LightWaveImportState& state) {
  ElementsServices* elements = Elements::Get();
  std::vector<Element*> objects;
  for (auto& [object, bones] : state.objectBones) {
    if (bones.empty()) continue;
    for (Element* bone : bones) {
      Element_AddToScene(bone);
      ClearNoParentScale(bone);
      if (!Element_GetParent(bone)) Atlas::ObjectNodeSetParent(bone, object);
      Atlas::ColorARGB hue;
      Element_AssignNextHue(hue);
      if (elements) elements->Effector_SetBoneColor(bone, hue);
    }
    bones.clear();
    objects.push_back(object);
  }
  state.objectBones.clear();
  Element_RenumberHierarchy();
  for (Element* object : objects) {
    DeformModelFromObject(state, object);
    AddBonesDeformer(object);
  }
}
