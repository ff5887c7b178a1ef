/*
 * Lets plug-ins list scene elements, read and change their names, and read their matrices. Each
 * handler first resolves the block to a live instance, and those that take an object id then
 * resolve it to an element, answering a bad-record error when either fails. The two listing
 * callbacks share one routine and differ only in the pair of functions that walks the scene.
 * Nothing is cached between calls, so an index holds only while the scene's list is unchanged.
 */
#include "animator/plugin_host/object_callbacks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"

namespace {

// An id of 0 stands for no element, which is what an element without a parent reports as its
// parent.
PlugInObjectId IdOf(const Element* element) { return element ? element->id : 0; }

// The whole output field is cleared first, so no bytes of an earlier, longer name remain. The copy
// takes the length byte and the characters, so a name of 5 characters moves 6 bytes, and the
// length is capped at the local buffer's limit.
void CopyName(const Element* element, std::uint8_t* out) {
  std::memset(out, 0, sizeof(PlugInCountedString));
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(element, name);
  std::memcpy(out, name, std::size_t(std::min<int>(name[0], kElementNameMax)) + 1);
}

// The animated elements (KOBJ) or the full elements (UOBJ), in scene order.
struct Range {
  // Every query walks from the first element, so a plug-in that lists a scene index by index does
  // work that grows with the square of its size.
  Element* (*first)();
  Element* (*next)(const Element*);
  std::int32_t Count() const {
    std::int32_t n = 0;
    for (Element* e = first(); e; e = next(e)) ++n;
    return n;
  }
  // Positions start at 1: asking for 3 takes two steps from the first element. Running off the end
  // gives null.
  Element* Nth(std::int32_t n) const {
    Element* e = first();
    for (std::int32_t i = 1; e && i < n; ++i) e = next(e);
    return e;
  }
  // The answer uses the same numbering as Nth, which leaves 0 free to mean that the element is not
  // in this range.
  std::int32_t IndexOf(const Element* element) const {
    std::int32_t n = 1;
    for (Element* e = first(); e; e = next(e), ++n)
      if (e == element) return n;
    return 0;
  }
};

// The selector picks the answer: negative gives only the count, 0 the instance's own element, and
// a positive value the element at that position, counted from 1.
std::int16_t Describe(std::uint32_t size, void* block, const Range& range) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostObjectBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  PlugInObjectDescription& d = b->object;
  if (b->selector < 0) {
    d.index = range.Count();
    return kPlugInNoErr;
  }
  Element* element = instance->element;
  // The kind is fixed here rather than looked up, and the flags word is not written even in a long
  // block. The index is 0 when the instance's element lies outside the range.
  if (b->selector == 0) {
    d.id = IdOf(element);
    d.kind = Atlas::MakeFourCC("PLUG");
    CopyName(element, d.name);
    d.index = range.IndexOf(element);
    d.parent = IdOf(Element_GetParent(element));
    return kPlugInNoErr;
  }
  if (b->selector > range.Count()) return kPlugInBadRecordErr;
  element = range.Nth(b->selector);
  if (!element) {
    d.index = 0;
    return kPlugInBadRecordErr;
  }
  // Only the long block has the flags word.
  PlugInDescribeElement(element, &d, size >= sizeof(HostObjectBlock));
  // The describing routine leaves the index at 0, so it is set after that call.
  d.index = b->selector;
  return kPlugInNoErr;
}

}  // namespace

void PlugInDescribeElement(const Element* element, PlugInObjectDescription* d, bool withFlags) {
  d->id = IdOf(element);
  d->kind = PlugInObjectKind(element);
  CopyName(element, d->name);
  d->index = 0;
  d->parent = IdOf(Element_GetParent(element));
  // A short block ends before the flags word, and writing it there would overrun the plug-in's
  // memory.
  if (!withFlags) return;
  d->flags = 0;
  // Bit 1 is inverted: it is set when the element's flag bit 2 is clear. An unselected element
  // with flag bit 29 set and flag bit 2 clear therefore reports 3.
  if (Element_FlagBit29(element)) d->flags |= 1u << 0;
  if (!Element_FlagBit2(element)) d->flags |= 1u << 1;
  if (Element_IsSelected(element)) d->flags |= 1u << 2;
}

std::uint32_t PlugInObjectKind(const Element* element) {
  static constexpr std::uint32_t kLights[] = {
      Atlas::MakeFourCC("CLTE"), Atlas::MakeFourCC("PLTE"), Atlas::MakeFourCC("RLTE"), Atlas::MakeFourCC("ALTE"),
      Atlas::MakeFourCC("SLTE"), Atlas::MakeFourCC("TLTE"), Atlas::MakeFourCC("AREA")};
  static constexpr std::uint32_t kEffectors[] = {Atlas::MakeFourCC("EFFR"), Atlas::MakeFourCC("CRSS"),
                                                 Atlas::MakeFourCC("JOIN"), Atlas::MakeFourCC("BONE")};
  if (!element) return Atlas::MakeFourCC("NONE");
  const std::int16_t type = element->kindData.subtype;
  switch (element->kind) {
    case kKindCamera: return Atlas::MakeFourCC("CAMA");
    case kKindModelFile: return Atlas::MakeFourCC("FILE");
    case kKindLight:
      // Subtypes count from 1 and the table from 0, so subtype 3 gives 'RLTE'. The range test
      // keeps other values from indexing outside the table.
      return type >= 1 && type <= 7 ? kLights[type - 1] : Atlas::MakeFourCC("NONE");
    case kKindGroup:
      return Element_GetPlugInInstance(element) ? Atlas::MakeFourCC("PLUG") : Atlas::MakeFourCC("GRUP");
    case kKindEffector:
      return type >= 1 && type <= 4 ? kEffectors[type - 1] : Atlas::MakeFourCC("NONE");
    case kKindSmoke: return Atlas::MakeFourCC("SMOK");
    case kKindWorld: return Atlas::MakeFourCC("WORL");
    case kKindMaterial: return Atlas::MakeFourCC("MATR");
    case kKindIKHandle: return Atlas::MakeFourCC("IKHN");
    case kKindLightingStage:
      return type == 1 ? Atlas::MakeFourCC("ILMD") : type == 2 ? Atlas::MakeFourCC("ILMB") : Atlas::MakeFourCC("NONE");
    case kKindForce: return Atlas::MakeFourCC("FORC");
    default: return Atlas::MakeFourCC("NONE");
  }
}

std::int16_t PlugInCallbackGNAM(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostObjectNameBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  if (!element) return kPlugInBadRecordErr;
  CopyName(element, b->name);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackSNAM(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostObjectNameBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  if (!element) return kPlugInBadRecordErr;
  FWStr<255> name;
  PlugInGetCountedString(b->name, name);
  // An unchanged name returns success here, with no notice and no posted change.
  if (Element_NameString(element) == name) return kPlugInNoErr;
  Element_SetName(element, name);
  // The name is already set when the notice goes out, so a receiver that reads it gets the new
  // one.
  if (PluginHostServices* host = PluginHost::Get()) host->PluginHost_NotifyElement(element, nullptr, kEventElementRenamed);
  Element_PostChange(33, element, 0x4FFFFFF);
  Element_PostChange(17, nullptr, 0x7FFFF0FF);
  return kPlugInNoErr;
}

// This and 'UOBJ' number different lists, so an index from one must not be used with the other;
// the id is what identifies an element in both.
std::int16_t PlugInCallbackKOBJ(std::uint32_t size, void* block) {
  return Describe(size, block, Range{Element_FirstAnimated, Element_NextAnimated});
}

std::int16_t PlugInCallbackUOBJ(std::uint32_t size, void* block) {
  return Describe(size, block, Range{Element_FirstFull, Element_NextFull});
}

std::int16_t PlugInCallbackTOBJ(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostObjectMatrixBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  if (!element) return kPlugInBadRecordErr;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  Atlas::Matrix4 cached;
  // Without a cached matrix the world matrix is handed over as it was read.
  if (Element_GetCachedMatrix0(element, &cached)) Atlas::Matrix4::Multiply(world, cached, world);
  std::memcpy(b->matrix, world.m, sizeof b->matrix);
  return kPlugInNoErr;
}
