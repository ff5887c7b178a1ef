/*
 * Carries background settings between channel lists in two passes: curves and option bits are
 * copied to the camera first, and the source channel groups are deleted afterwards. A finished
 * world move removes channel 2400, the one it tests for, so calling it again changes nothing.
 */
#include "animator/elements/camera_conversions.h"

#include <utility>

#include "animator/channels/channel.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/views_services.h"
#include "animator/rigging/world_element.h"

namespace {

constexpr std::int32_t kBackgroundFolder = 3030;

Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// An absent id leaves both the list and its reference counts as they were; after a deletion the
// counts are rebuilt for the whole list.
void DeleteWithRun(Element* e, std::int32_t id) {
  if (!Find(e, id)) return;
  Channel_DeleteGroup(e, id);
  Channel_ResetRefCounts(Element_GetChannels(e));
}

}  // namespace

void CameraMoveWorldBackground() {
  ViewsServices* views = Views::Get();
  Element* camera = views ? views->GetViewElement() : nullptr;
  // The view element can be null or something other than a camera, so the record is tested and not
  // just the pointer.
  if (!Camera_Record(camera)) camera = Element_FirstOfKind(kKindCamera);
  Element* world = Element_FirstOfKind(kKindWorld);
  if (!Camera_Record(camera) || !world || !Find(world, 2400)) return;
  // Pairs of camera option bit and world flag: world flag 3 lands in camera bit 1.
  constexpr std::pair<int, int> kBits[] = {{0, 1}, {1, 3}, {2, 4}};
  for (auto [bit, worldBit] : kBits) CameraSetRenderOption(camera, bit, ElementFlagTest(world, worldBit));
  constexpr std::pair<std::int32_t, std::int32_t> kPairs[] = {{2400, 3070}, {2200, 3080}, {2210, 3090}, {2220, 4000},
                                                              {2300, 4010}, {2310, 4020}, {2320, 4030}};
  // Copying stays ahead of every deletion: after a throw the world still has all its curves, and
  // channel 2400 still lets the move run again.
  try {
    for (auto [from, to] : kPairs) {
      Channel* source = Find(world, from);
      Channel* target = Find(camera, to);
      if (source && target) Channel_CopyCurve(source, target);
    }
  } catch (...) {
    return;  // nothing is deleted then
  }
  for (std::int32_t id : {2400, 2020, 2030}) DeleteWithRun(world, id);
}

void CameraRemoveBackgroundFolder(Element* camera) {
  if (Camera_Record(camera)) DeleteWithRun(camera, kBackgroundFolder);
}

void CameraConvertOldRotoscopeLayers(Element* camera) {
  if (!Camera_Record(camera)) return;
  CameraConvertRotoscopeLayersToMaps(camera);
  // The old group goes first, so the declaration that follows works on a list without it.
  DeleteWithRun(camera, kBackgroundFolder);
  CameraDeclareBackgroundChannels(camera, nullptr, true);
}
