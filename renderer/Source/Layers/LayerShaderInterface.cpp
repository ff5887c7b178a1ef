// The callbacks layer shaders make while their set-up entry runs.
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/Source/Layers/LayerShaderLists.h"

namespace {

CLayerShaderList* CurrentList() {
  const std::int32_t i = gLayerOutput.currentList;
  return i >= 0 && std::uint32_t(i) < gLayerOutput.lists.Count() ? &gLayerOutput.lists[i] : nullptr;
}

}  // namespace

std::int32_t TWLayerCreate(TWLayerInfo* info) {
  CLayerShaderList* list = CurrentList();
  if (!info || !list || !theLM.states.Count() || LayerInfoCheck(*info) != 0) return -1;
  LayerPixelState& master = theLM.states[0];
  if (list->setIndex < 0) {
    list->setIndex = AddSet(master, list->name.Count() ? list->name.Data() : nullptr);
    if (list->setIndex < 0) return -1;
  }
  ShaderInstance* shader = gLayerOutput.currentShader;
  if (info->type == kLayerBitMask)
    return AddBitMask(master, info, shader, list->groups.Data(), nullptr, list->groups.Count(),
                      list->name.Count() ? list->name.Data() : nullptr);
  const std::int32_t result = AddLayer(master, info, shader);
  if (result == 0 && (info->flags & kLayerTransparent) && !AddTrans(master, info->id)) return -1;
  return result;
}

std::int32_t TWLayerEnum(TWLayerInfo* info) {
  CLayerShaderList* list = CurrentList();
  if (!info || !list || list->setIndex < 0 || !theLM.states.Count()) return -1;
  return EnumLayer(theLM.states[0], list->setIndex, info);
}
