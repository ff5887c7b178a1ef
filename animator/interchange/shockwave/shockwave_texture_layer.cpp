#include "animator/interchange/shockwave/shockwave_texture_layer.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/groups/group_texture_set.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/shockwave/shockwave_texture_image.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/media/vid_load_image.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/transform_access.h"
#include "base/object_list.h"
#include "framework/draw/image_buffer.h"

namespace {

// The map record's words as the export reads them.
constexpr std::uint32_t kColourInvertBit = 1u << 7;
constexpr std::uint32_t kAlphaInvertBit = 1u << 1;  // the option word's mirror bit
constexpr std::uint32_t kGreyFlag = 1u << 4;
constexpr std::uint32_t kKeepAlphaFlag = 1u << 5;
constexpr std::int16_t kSurfaceMap = 1, kEnvironmentMap = 2;
constexpr std::int16_t kColourKind = 5, kSpecularKind = 7, kReflectionKind = 11;
constexpr std::int16_t kRepeatEdge = 2;

// Colour channel 2010 of the owner at time 0, white when it has none.
void OwnerColour(Element* owner, std::uint8_t argb[4]) {
  argb[0] = argb[1] = argb[2] = argb[3] = 255;
  if (!owner) return;
  ChannelTiming zero;
  ChannelTiming_Init(&zero, 2, TimingNoStoreBit, 0, 0.0, 0);
  Element_GetChannelValue(owner, 2010, &zero, ValueTypeColour, argb);
}

std::string LeafOf(const Atlas::FS_Locator& file) {
  FWDynamicString leaf;
  file.GetLeaf(leaf);
  return leaf.CString();
}

// The map's image as the texture's RGBA rows, sized by the settings.
std::vector<std::uint8_t> TexturePixels(const ShockWaveSettings& settings, MapRecord& map, ShockWaveTextureSize* size) {
  Atlas::FS_Locator file = map.imageFile.Locator();
  if (map.imageFile.IsSequence()) map.imageFile.FirstFrameLocator(file);
  const FWRect& crop = map.cropRect;
  if (crop.Width() <= 0 || crop.Height() <= 0) throw ShockWaveEngineX(U3D::kCodeReadFailed, LeafOf(file));
  *size = ShockWaveTargetFor(std::uint32_t(crop.Width()), std::uint32_t(crop.Height()), ShockWaveTargetSize(settings));
  std::unique_ptr<ImageBuffer> buffer;
  // A target that is not refused has sides below 2^15.
  const FWRect target(0, 0, int(size->width), int(size->height));
  if (!VideoImage::Vid_LoadImageStretched(file, 1, crop, target, buffer) || !buffer)
    throw ShockWaveEngineX(U3D::kCodeReadFailed, LeafOf(file));
  return ShockWaveTexturePixels(buffer->Row32(0), size->width, size->height,
                                std::size_t(buffer->GetRowBytes()) / sizeof(std::uint32_t));
}

}  // namespace

bool ShockWaveTextureFilter(const MapRecord* map) {
  if (!map || (map->options & kMapOptionOff)) return false;
  if (MapImageUse(map) != 1) return false;
  if (map->role == kSurfaceMap) return map->mapType == kColourKind || map->mapType == kSpecularKind;
  return map->role == kEnvironmentMap && map->projection != 4 && map->projection != 5 &&
         map->mapType == kReflectionKind;
}

void ShockWaveMakeTextureLayer(const ShockWaveSettings& settings, ShockWaveSceneBuilder& builder, Element* group,
                               MapRecord& map, std::vector<ShockWaveTextureLayer>& layers) {
  if (!map.imageFile.Exists()) return;
  BusyCursorScope cursor(60, 7000);
  ShockWaveTextureSize size;
  std::vector<std::uint8_t> rgba = TexturePixels(settings, map, &size);
  ShockWaveChannelRule rule;
  rule.alphaMode = map.channelUse;
  rule.invertColour = (map.options & kColourInvertBit) != 0;
  rule.invertAlpha = (map.options & kAlphaInvertBit) != 0;
  rule.grey = (map.mapFlags & kGreyFlag) != 0;
  rule.keepAlpha = (map.mapFlags & kKeepAlphaFlag) != 0;
  ShockWaveApplyChannels(rgba, rule);
  const bool bothRepeat = map.repeatH == kRepeatEdge && map.repeatV == kRepeatEdge;
  if (!bothRepeat) {
    std::uint8_t argb[4];
    OwnerColour(map.owner ? map.owner : group, argb);
    ShockWavePaintBorder(rgba, size.width, size.height, argb[1], argb[2], argb[3]);
  }

  ShockWaveTextureLayer layer;
  // The placement the views draw the map with, and its opacity at time 0.
  MapRecordPlacement(group, map, &layer.projection);
  double scalar = map.opacity;
  MapChannelScalar(map, map.parameterChannels[MapChannels::kOpacity], MapTime{0.0}, &scalar);
  layer.intensity = layer.blendConstant = float(scalar);
  if (map.role == kSurfaceMap) {
    layer.blendFunction = map.mapType == kColourKind ? 2 : 1;
    layer.repeat = (map.repeatH == kRepeatEdge || map.repeatV == kRepeatEdge) ? 1 : 0;
  } else {
    layer.flagBits = 0x40040;
    layer.textureMode = 4;
    layer.repeat = 1;
  }
  layer.textureId = builder.AddTexture(LeafOf(map.imageFile.Locator()), size.width, size.height, 4, rgba.data());
  layers.push_back(layer);
}

std::vector<ShockWaveTextureLayer> ShockWaveTextureLayers(const ShockWaveSettings& settings,
                                                          ShockWaveSceneBuilder& builder, Element* group) {
  std::vector<ShockWaveTextureLayer> layers;
  for (Atlas::ObjectNode* node = Element_GetTextureMaps(group); node; node = Atlas::ObjectNodeNext(node)) {
    // The mesh holds coordinates for at most that many layers; a shader
    // layer beyond them would name coordinates the mesh does not have.
    if (layers.size() >= U3D::kMaxLayers) break;
    if (node->kind != kObjectTextureMap) continue;
    auto* map = static_cast<MapRecord*>(node);
    if (ShockWaveTextureFilter(map)) ShockWaveMakeTextureLayer(settings, builder, group, *map, layers);
  }
  return layers;
}
