/*
 * Builds, copies and frees model-file elements, finds the groups that point back at them, and
 * applies strength-map files to targets. The element keeps no pointers to its groups: a lookup
 * walks the scene and compares each group's first deformation link with it. Ordered listing sorts
 * that result by file index, and the stack walk also drops repeated indices, while deletion takes
 * the plain result. The channel functions all serve one channel, held in bit 0 of a mask.
 */
#include "animator/scene/model_file_element.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "animator/scene/groups_services.h"
#include "animator/scene/strength_map_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/container_exceptions.h"
#include "base/files/strm_file_stream.h"

namespace {

// The kind test is what makes the cast valid. Functions here that take a plain element go through
// it, so a null or an element of another kind becomes a null they can test.
ModelFileElement* AsModelFile(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindModelFile ? static_cast<ModelFileElement*>(element)
                                                                      : nullptr;
}
const ModelFileElement* AsModelFile(const Element* element) {
  return AsModelFile(const_cast<Element*>(element));
}

constexpr KindChannelRow kRows[] = {{kModelFileChannel, 0}};

// Bit 10 is bit 2 of byte 1. A bit beyond the end of the mask counts as off, so an empty mask
// enables nothing.
bool MaskBit(std::span<const std::uint8_t> mask, int bit) {
  return std::size_t(bit / 8) < mask.size() && (mask[std::size_t(bit / 8)] >> (bit % 8)) & 1u;
}

// The groups of the model file in global order.
std::vector<Element*> GroupsOf(const Element* modelFile) {
  std::vector<Element*> groups;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    if (Atlas::ObjectNodeKind(e) != kKindGroup) continue;
    Element* source = nullptr;
    Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
    if (source == modelFile) groups.push_back(e);
  }
  return groups;
}

// The group's index in the model's object file.
std::int32_t IndexOf(const Element* group) {
  std::int32_t value3 = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, &value3, nullptr);
  return value3;
}

}  // namespace

Element* ModelFile_Create() {
  auto element = std::make_unique<ModelFileElement>();
  Element_InitLight(element.get(), kKindModelFile);
  // Until the release below, the unique_ptr owns the element, so an exception here frees it.
  // Without the groups service the region keeps its constructed value.
  if (GroupsServices* groups = Groups::Get()) groups->RegionInit(&element->region, 0);
  return element.release();
}

void ModelFile_Free(Element* element) {
  ModelFileElement* m = AsModelFile(element);
  // An element of another kind is left alone, not freed.
  if (!m) return;
  Element_FreeParts(m);
  m->file.Clear();
  delete m;
}

bool ModelFile_HasFileSpec(const Element* element) {
  const ModelFileElement* m = AsModelFile(element);
  return m && m->file.Count() > 0;
}

void ModelFile_SetFileSpec(Element* element, const Atlas::FS_Locator* locator) {
  ModelFileElement* m = AsModelFile(element);
  if (!m) return;
  if (!locator) {
    m->file.Clear();
    m->file.SetKind(0);
    m->volume = 0;
    return;
  }
  m->file = *locator;
  // The locator's kind word is held twice, in the file and here; the clearing branch resets both
  // as well.
  m->volume = locator->Kind();
}

void ModelFile_GetFileSpec(const Element* element, Atlas::FS_Locator* out) {
  if (!out) return;
  const ModelFileElement* m = AsModelFile(element);
  if (!m) {
    out->Clear();
    out->SetKind(0);
    return;
  }
  *out = m->file;
}

std::vector<Element*> ModelFile_EveryGroup(const Element* modelFile) {
  std::vector<Element*> groups = GroupsOf(modelFile);
  // The sort must be stable: groups with equal indices stay in scene order, and
  // ModelFile_FirstGroup relies on that to keep the first one met.
  std::stable_sort(groups.begin(), groups.end(), [](const Element* a, const Element* b) { return IndexOf(a) < IndexOf(b); });
  return groups;
}

// Starts a walk that the caller continues with TreeWalk_Next on the same stack. Null means either
// no groups or a failure, which the user has then been told of.
Element* ModelFile_FirstGroup(Element* modelFile, ElementStack& stack) {
  stack.Clear();
  if (!modelFile) return nullptr;
  bool failed = false;
  try {
    // A repeated index keeps the group met first.
    std::vector<Element*> groups = ModelFile_EveryGroup(modelFile);
    // std::unique compares neighbours only, so it needs the sorted order: indices 2, 1, 2 arrive
    // as 1, 2, 2 and leave as 1, 2.
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const Element* a, const Element* b) { return IndexOf(a) == IndexOf(b); }),
                 groups.end());
    // Pushed from last to first, so the lowest index ends on top of the stack and comes out first.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) ElementStack_Push(stack, *g);
  } catch (const Atlas::StackException&) {
    failed = true;
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    // Drops the groups pushed before the failure, so that the caller cannot walk a partial list.
    IntStack_Reset(stack);
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      FWDynamicString text;
      text.SetFromStringList(kHierarchyAlertList, kAlertModelFileGroups);
      feedback->ShowAlert(kAlertCaution, text);
    }
    return nullptr;
  }
  return TreeWalk_Next(stack);
}


std::vector<Element*> ModelFile_Groups(Element* modelFile) {
  std::vector<Element*> groups;
  ElementStack stack;
  for (Element* g = ModelFile_FirstGroup(modelFile, stack); g; g = TreeWalk_Next(stack)) groups.push_back(g);
  stack.ClearAndRelease();
  return groups;
}

void ModelFile_DeleteGroups(Element* element) {
  if (!AsModelFile(element)) return;
  // The list is complete before the first removal, so deleting groups does not disturb the scene
  // walk. Groups with a repeated index are in it too.
  for (Element* g : GroupsOf(element)) {
    ElementList_Remove(g);
    Element_Delete(g);
  }
}

std::int32_t ModelFile_ChannelName(std::int32_t id) { return id == kModelFileChannel ? kModelFileChannelName : 0; }

// Positions count from 1; 0 is the answer for no channel.
std::int32_t ModelFile_ChannelAt(std::int32_t index) { return index == 1 ? kModelFileChannel : 0; }

bool ModelFile_FirstChannelEnabled(std::span<const std::uint8_t> mask) { return MaskBit(mask, 0); }

std::int32_t ModelFile_FirstEnabled(std::span<const std::uint8_t> mask) {
  return MaskBit(mask, 0) ? kModelFileChannel : 0;
}

bool ModelFile_IsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return id == kModelFileChannel && MaskBit(mask, 0);
}

void ModelFile_SetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  if (id != kModelFileChannel || mask.empty()) return;
  // Touches bit 0 alone: switching off turns a byte of 5 into 4.
  mask[0] = std::uint8_t(on ? mask[0] | 1u : mask[0] & ~1u);
}

std::span<const KindChannelRow> ModelFileChannelTable::Rows() const { return kRows; }

Element* ModelFileKindRoutines::Create(const FWString*) { return ModelFile_Create(); }

void ModelFileKindRoutines::Copy(const Element* source, Element* target) {
  const ModelFileElement* from = AsModelFile(source);
  ModelFileElement* to = AsModelFile(target);
  if (!from || !to) return;
  Element_CopyCommon(from, to);
  to->region = from->region;
  to->file = from->file;
  to->volume = from->volume;
}

void ModelFileKindRoutines::Free(Element* element) { ModelFile_Free(element); }

// The output is written even when the answer is false, so callers must go by the result.
bool ModelFileSpecs::ModelFile_GetFileSpec(const Element* modelFile, Atlas::FS_Locator* out) {
  ::ModelFile_GetFileSpec(modelFile, out);
  return ModelFile_HasFileSpec(modelFile);
}

std::int32_t StrengthMap_LoadFile(Element* context, const Atlas::FS_Locator& file, std::int32_t mode,
                                  Atlas::ObjectNode* target) {
  // Checks come before the target is handed on: a wrong mode, a failed read or an inconsistent map
  // returns 1 with the target not yet passed to any service.
  if (mode != 0 && mode != 1) return 1;
  StrengthMapServices* maps = StrengthMaps::Get();
  if (!maps) return 1;
  try {
    StrengthMapData map;  // freed on every path
    {
      // The inner block ends the stream's life before the map is applied.
      Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
      if (!maps->StrengthMap_Read(stream, &map)) return 1;
    }
    // Each weight needs three position values, so 4 weights go with exactly 12.
    if (map.positions.size() != 3 * map.weights.size()) return 1;
    maps->StrengthMap_Prepare(context, target);
    maps->StrengthMap_Apply(target, map, mode);
    return 0;
  } catch (...) {
    return 1;
  }
}
