/*
 * Makes one material and one shader for each face colour of a group, or a single pair when the
 * table is empty. The group's channels are read once per material through a reader fixed at time
 * 0, and the factors are applied in bytes before the colours become floats. The colour table must
 * already be filled by the triangle count, because its order decides the order of the shader ids
 * returned.
 */
#include "animator/interchange/shockwave/shockwave_materials.h"

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/materials/material_record.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"
#include "animator/scene/transform_access.h"
#include "base/color.h"

namespace {

struct Reader {
  Element* group;
  ChannelTiming zero;

  explicit Reader(Element* g) : group(g) { ChannelTiming_Init(&zero, 2, TimingNoStoreBit, 0, 0.0, 0); }
  // The result starts as the absent value, so a read that writes nothing yields the caller's
  // default.
  double Scalar(std::int32_t id, double absent) {
    double value = absent;
    Element_GetChannelValue(group, id, &zero, ValueTypeDouble, &value);
    return value;
  }
  Atlas::ColorARGB Colour(std::int32_t id) {
    std::uint8_t argb[4] = {255, 255, 255, 255};
    Element_GetChannelValue(group, id, &zero, ValueTypeColour, argb);
    return {argb[0], argb[1], argb[2], argb[3]};
  }
  // The colour scaled by the factor channel (the program-wide rule).
  Atlas::ColorARGB Scaled(std::int32_t colour, std::int32_t factor) {
    // The factor defaults to 1, so a group without that channel keeps its colour as read.
    Atlas::ColorARGB c = Colour(colour);
    Atlas::ScaleColor(c, Scalar(factor, 1));
    return c;
  }
};

// Bytes become fractions of 255, so 51 gives 0.2. Only three floats are written; a fourth, such as
// the diffuse alpha, is left to the caller.
void Store(const Atlas::ColorARGB& c, float* out) {
  out[0] = c.red / 255.0f, out[1] = c.green / 255.0f, out[2] = c.blue / 255.0f;
}

}  // namespace

std::vector<std::uint32_t> ShockWaveMaterials(ShockWaveSceneBuilder& builder, Element* group,
                                              const ShockWaveColourTable& table,
                                              const std::vector<ShockWaveTextureLayer>& layers) {
  Reader r(group);
  const GroupMaterialBlock* block = Group_MaterialBlock(Group_GetMaterialSource(group));
  // Without a material block both option bits read as 0, which selects channels 2040 and 2070
  // below.
  const std::uint32_t options = block ? block->optionWord : 0;
  std::int32_t luminanceMode = 0;
  if (MaterialRecordServices* records = MaterialRecords::Get()) {
    MaterialRecord surface;
    records->MaterialInit(&surface);
    records->Surface_ReadRecord(&surface, group, 0.0);
    luminanceMode = surface.ltpe;
  }
  std::vector<std::uint32_t> shaders;
  // An empty table still runs once, and At(0) then gives the default colour.
  for (std::uint32_t i = 0; i < table.MaterialCount(); ++i) {
    U3D::MaterialResource* m = nullptr;
    const std::uint32_t material = builder.AddMaterial(group, i, &m);
    const ShockWaveColourTable::Colour& face = table.At(i);
    Atlas::ColorARGB diffuse{255, face[0], face[1], face[2]};
    Atlas::ScaleColor(diffuse, r.Scalar(2210, 1));
    Store(diffuse, m->diffuse);
    m->diffuse[3] = float(r.Scalar(2330, 1));
    // The top option bit makes the specular colour come from channel 2010 instead of 2040; the
    // factor channel is the same for both.
    Store(r.Scaled((options >> 31 & 1) ? 2010 : 2040, 2410), m->specular);
    m->reflectivity = float(r.Scalar(2090, 0));
    Store(r.Scaled(2030, 2270), m->ambient);
    // Mode 1 sets full white emission and reads neither the emission colour nor its factor.
    if (luminanceMode == 1) {
      m->emission[0] = m->emission[1] = m->emission[2] = 1;
    } else {
      Store(r.Scaled((options >> 27 & 1) ? 2010 : 2070, 2250), m->emission);
    }
    U3D::Shader* shader = nullptr;
    shaders.push_back(builder.AddShader(group, material, &shader));
    for (const ShockWaveTextureLayer& l : layers) {
      U3D::ShaderLayer layer;
      layer.texture = l.textureId;
      layer.blendSource = std::uint8_t(l.blendSource);
      layer.blendConstant = l.blendConstant;
      layer.blendFunction = std::uint8_t(l.blendFunction);
      layer.textureMode = std::uint8_t(l.textureMode);
      layer.repeat = l.repeat;
      layer.intensity = l.intensity;
      shader->layers.push_back(layer);
      // The flags of all layers are gathered onto the bit AddShader has already set, so this must
      // stay an OR.
      shader->flags |= l.flagBits;
    }
  }
  return shaders;
}
