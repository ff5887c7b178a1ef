/*
 * Turns the scene's lights, lighting stages and projecting camera maps into the binary light list
 * that the renderer reads. WriteLightList clears the shared state in gList, has NumberLights give
 * out 1-based numbers, then writes the records in that same order. A record is a sized extension
 * of four-letter sub-records, then fixed fields, then optional values announced by its flag word.
 * Most settings are read through Source, because a light can take an attribute group from another
 * light. LightsExcludingGroup and PortalLightsOfGroup read the stored numbers back, so they are
 * meaningful only after numbering has run.
 */
#include "animator/handoff/light_records.h"

#include <cmath>
#include <functional>

#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/map_records.h"
#include "animator/handoff/radiosity_render_services.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/render_pass.h"
#include "animator/handoff/temporary_names.h"
#include "animator/materials/map_render_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

namespace {

using Atlas::MakeFourCC;

// Table id handed to TableResourceValue. Light types are looked up there to get the kind word of a
// record, so a scene type number must not be written as it stands.
constexpr int kLightKindTable = 1000;

// Attribute groups of a light.
enum AttributeGroup : std::int32_t {
  // These values are passed to LightGetAttributeSource and LightingStageGetLinkedLight as group
  // numbers, so they must keep their values even if the list is reordered.
  kIntensityGroup = 1,
  kRangeGroup = 2,
  kColorGroup = 3,
  kConeGroup = 4,
  kShadowGroup = 5,
  kPlugInGroup = 6,
  kSecondEffectGroup = 7,
  kFirstEffectGroup = 8,
  kMapGroup = 9,
  kPhotonGroup = 10,
};

// State of one light list. The three flags let sub-records that apply to the whole list go out
// with the first light that needs them and be left out for later lights.
struct ListState {
  std::int32_t count = 0;
  bool globalsWritten = false;  // 'PHGR'
  bool saturationWritten = false;  // 'DSAT'
  bool sharedCausticsWritten = false;  // 'CSTB' of shared photon settings
};

// Shared by the functions below, so only one list can be in progress at a time. WriteLightList
// resets it whole; NumberLights called alone changes only the count.
ListState gList;

LightRenderServices& Lights() { return LightRender::Require("light settings"); }

// The unsigned 1 keeps Bit(31) well defined; n must lie in 0 to 31.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

// Negative values go out as their two's complement bits, which WriteShadowMap relies on for its
// negated sample count.
void Word(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }
void Float(Atlas::Strm_Stream& s, double v) { Atlas::Strm_WriteFloat(s, float(v)); }
void Floats(Atlas::Strm_Stream& s, const double (&v)[3]) {
  for (double x : v) Float(s, x);
}

// Finds the element that supplies an attribute group, falling back to the light itself, so a
// non-null light never yields null. Read a channel and the settings that switch it from the same
// source, or the record mixes values of two lights.
const Element* Source(const Element* light, std::int32_t group) {
  const Element* source = Lights().LightGetAttributeSource(light, group);
  return source ? source : light;
}

bool IsActive(const Element* e) { return e && Element_FlagBit29(e); }

// Visits the elements in registry order. Numbering, writing and the exclusion queries all depend
// on this one order. The next element is fetched after the visit, so a visitor must not delete the
// element it is given.
template <class Visit>
void ForKind(std::uint16_t kind, Visit visit) {
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) visit(e);
}

ImageOutputSpec DefaultSpec() {
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  return spec;
}

// The program's default settings ask for the advanced light records.
bool Advanced() {
  const ImageOutputSpec spec = DefaultSpec();
  return spec.mapQuality > 3 && spec.qualityLevel >= 4 && spec.formatCode != kOutputDepth &&
         spec.formatCode != kOutputDepth2 && (spec.outputFlags & Bit(9));
}

// False when the scene has no world element, so a caller that tests this first may use the world
// afterwards.
bool WorldGIOn(double time) {
  Element* world = Element_FirstOfKind(kKindWorld);
  return world && ChannelOn(world, 2510, time);
}

// Both the pass and its output flags must ask for shadow maps. The callers add a third condition,
// that an image name exists, before they set flag bit 4.
bool RendersShadowMaps(const RenderPass& pass) {
  return pass.shadowMapValue > 0 && (pass.spec.outputFlags & Bit(kOutputDepthShadows));
}

// The shadow-map block: file, strength, colour, four values, the two sample words.
void WriteShadowMap(Atlas::Strm_Stream& stream, const Element* shadow, const Atlas::FS_Locator& image,
                    std::uint32_t shadowOptions, double time) {
  WriteFileIndex(stream, image, kUsageTemporary);
  Float(stream, ChannelDouble(shadow, 4000, time));
  const Atlas::ColorARGB c = ChannelColor(shadow, 4030, time);
  // Scales colour bytes to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
  for (std::uint8_t byte : {c.red, c.green, c.blue}) Float(stream, byte / 255.0);
  for (std::int32_t id : {4040, 4050, 4060, 4070}) Float(stream, ChannelDouble(shadow, id, time));
  const std::int32_t n = ChannelInt(shadow, 4080, time, -32760, 32760);
  // The renderer gets the square of n as well as n itself, so n = 5 writes 25 and then 5. Shadow
  // option 0 is carried in the sign of the first word, giving -25 and 5.
  const std::int32_t samples = std::int32_t(std::uint16_t(std::int64_t(n) * n));
  Word(stream, (shadowOptions & Bit(0)) ? -samples : samples);
  Word(stream, n);
}

// A visible-light effect's shape element.
void WriteShapeElement(Atlas::Strm_Stream& stream, const Element* shape, double time) {
  LightShapeServices& settings = LightShapes::Require("shape elements");
  // The kind word, seven reals, four integers and the matrix have no flags of their own. Their
  // number and order are fixed, and flag bits 24 and 23 announce the whole block for the first and
  // second effect.
  Word(stream, settings.ShapeElementKind(shape));
  for (std::int32_t id : {2060, 2030, 2020, 2010, 2040, 2050, 2000}) Float(stream, ChannelDouble(shape, id, time));
  // The smoke's samples per unit (2070), step limit (2080), smooth octaves
  // (2090) and total octaves (2100), in the renderer's order: samples, smooth
  // octaves, the octaves after those (which it adds to the smooth ones),
  // step limit.  So the picture's smoke is the one the dialog previews.
  const std::int32_t smooth = ChannelInt(shape, 2090, time, 0);
  Word(stream, ChannelInt(shape, 2070, time, 0));
  Word(stream, smooth);
  // Total octaves less the smooth ones: with 2 smooth and 5 in total, the words are 2 here above
  // and then 3.
  Word(stream, std::int32_t(std::int64_t(ChannelInt(shape, 2100, time, 0)) - smooth));
  Word(stream, ChannelInt(shape, 2080, time, 0));
  Atlas::Matrix4 m;
  settings.ShapeElementMatrix(shape, &m);
  WriteMatrix16(stream, m);
}

// Channel ids of one visible-light effect. The two effects have the same layout but different
// channels, so one writer serves both; they share only the fade channel, 2260.
struct EffectChannels {
  std::int32_t colour1, colour2, reals[4], fade, shadowWord, shadowReal;
};
constexpr EffectChannels kFirstEffect{2060, 2070, {2080, 2090, 2100, 2180}, 2260, 2220, 2200};
constexpr EffectChannels kSecondEffect{2110, 2120, {2130, 2140, 2150, 2190}, 2260, 2230, 2210};

// Writes two colours, four reals, then the optional fade, shadow pair and shape, in that order.
// The switches tested here are the same ones LightFlags turns into bits 22, 26 and 24 for the
// first effect and 21, 25 and 23 for the second. Change both places together, or the data no
// longer agrees with the flag word.
void WriteEffect(Atlas::Strm_Stream& stream, const Element* source, const LightSettings::Effect& effect,
                 const EffectChannels& ids, double time) {
  WriteColor(stream, ChannelColor(source, ids.colour1, time));
  WriteColor(stream, ChannelColor(source, ids.colour2, time));
  for (std::int32_t id : ids.reals) Float(stream, ChannelDouble(source, id, time));
  if (effect.switches & Bit(3)) Float(stream, ChannelDouble(source, ids.fade, time));
  if (effect.switches & Bit(2)) {
    Word(stream, ChannelInt(source, ids.shadowWord, time, 0));
    Float(stream, ChannelDouble(source, ids.shadowReal, time));
  }
  if (effect.shapeShown) WriteShapeElement(stream, effect.shape, time);
}

bool HasEffects(std::int32_t type) { return type == 3 || type == 5 || type == 6; }

// Builds the flag word that says which optional values follow. Bits 0, 2, 3, 4, 6, 16, 18 and 19
// are tested again in WriteLightRecord to write their data, and the others describe modes or parts
// of those blocks. Setting a data bit without writing its value would shift everything after it.
std::uint32_t LightFlags(const Element* light, const LightSettings& own, std::int32_t passKind,
                         const RenderPass& pass, double time, const Atlas::FS_Locator& shadowImage) {
  LightRenderServices& lights = Lights();
  const std::int32_t type = own.type;
  std::uint32_t flags = 0;
  const Element* range = Source(light, kRangeGroup);
  // A range of exactly zero counts as no range even when the switch is on, and its real is then
  // left out of the record.
  if (lights.GetLightSettings(range).rangeOn && ChannelDouble(range, 2020, time) != 0) flags |= Bit(0);
  if (type == 5) flags |= Bit(1);
  const LightSettings shadow = lights.GetLightSettings(Source(light, kShadowGroup));
  if (shadow.shadowsOn && shadow.shadowKind == 0 && RendersShadowMaps(pass) && !shadowImage.IsEmpty())
    flags |= Bit(4);
  if (type == 6) flags |= Bit(5) | Bit(30);
  const LightSettings plugIn = lights.GetLightSettings(Source(light, kPlugInGroup));
  // Plug-in data goes only into pass kind 0, and only when the default output flags have bit 24.
  // Otherwise none of the plug-in bits is set and WritePlugInBlock is not reached.
  if (passKind == 0 && plugIn.hasPlugIn && (DefaultSpec().outputFlags & Bit(24))) {
    const std::uint32_t o = plugIn.plugInOptions;
    flags |= Bit(6);
    if (o & Bit(0)) flags |= Bit(7);
    // Options 2 and 6 are inverted: bits 9 and 15 are set when the option is off. Options 3 to 5
    // move up by seven, so option 4 becomes bit 11, which announces the extra real at the start of
    // the plug-in block.
    if (!(o & Bit(2))) flags |= Bit(9);
    for (int option = 3; option <= 5; ++option)
      if (o & Bit(option)) flags |= Bit(option + 7);
    if (o & Bit(1)) flags |= Bit(13);
    if (!(o & Bit(6))) flags |= Bit(15);
  }
  // Bits 18 and 19 are set only together with bit 16, so the values they announce belong to shadow
  // kind 1 alone. Kind 0 uses bit 4 instead, and a light never has both.
  if (shadow.shadowsOn && shadow.shadowKind == 1) {
    flags |= Bit(16);
    if (shadow.shadowOptions & Bit(0)) flags |= Bit(18);
    if (shadow.shadowOptions & Bit(1)) flags |= Bit(19);
  }
  if (HasEffects(type)) {
    const LightSettings::Effect first = lights.GetLightSettings(Source(light, kFirstEffectGroup)).effect8;
    const LightSettings::Effect second = lights.GetLightSettings(Source(light, kSecondEffectGroup)).effect7;
    // Bit 20 depends on the switches alone, not on whether either effect is on.
    if ((second.switches & Bit(4)) || (first.switches & Bit(5))) flags |= Bit(20);
    if (first.on) {
      flags |= Bit(2);
      if (first.switches & Bit(2)) flags |= Bit(26);
      if (first.shapeShown) flags |= Bit(24);
      if (first.switches & Bit(3)) flags |= Bit(22);
    }
    if (second.on) {
      flags |= Bit(3);
      if (second.switches & Bit(2)) flags |= Bit(25);
      if (second.shapeShown) flags |= Bit(23);
      if (second.switches & Bit(3)) flags |= Bit(21);
    }
  }
  if (own.renderOptions & Bit(1)) flags |= Bit(27);
  if (own.renderOptions & Bit(2)) flags |= Bit(28);
  // These options are written as "off" bits: option 3 clear sets bit 29, option 4 bit 30 and
  // option 5 bit 31. Options of 0 therefore set all three, and type 6 has bit 30 whatever option 4
  // says.
  for (int option = 3; option <= 5; ++option)
    if (!(own.renderOptions & Bit(option))) flags |= Bit(option + 26);
  return flags;
}

// Writes the code, then a size word that lives as long as the body runs. Calls may nest: the AREA
// record holds ASIZ and APRO, and at times ABLK and AOPT, inside its own size.
void WriteSubRecord(Atlas::Strm_Stream& stream, const char (&code)[5], const std::function<void()>& body) {
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  SizeWord size(stream);
  body();
}

// The light records that follow the extension size word (image passes only).
void WriteLightExtension(Atlas::Strm_Stream& stream, const Element* light, const LightSettings& own,
                         std::int32_t frame, double time) {
  LightRenderServices& lights = Lights();
  const bool advanced = Advanced();
  const std::int32_t type = own.type;
  const Element* shadowSource = Source(light, kShadowGroup);
  const LightSettings shadow = lights.GetLightSettings(shadowSource);
  const Element* photonSource = Source(light, kPhotonGroup);
  const LightSettings photon = lights.GetLightSettings(photonSource);

  if (advanced && (DefaultSpec().outputFlags & Bit(12)) && (type == 2 || type == 3 || type == 5) &&
      photon.photonSwitch)
    WriteSubRecord(stream, "PHOT", [&] {
      Float(stream, ChannelDouble(photonSource, 5010, time));
      Float(stream, ChannelDouble(photonSource, 5020, time));
      // Option 2 wins over option 3 when both are set: the byte is 1 for option 2, 2 for option 3
      // alone and 0 for neither.
      const std::uint8_t mode = (photon.photonOptions & Bit(2)) ? 1 : (photon.photonOptions & Bit(3)) ? 2 : 0;
      Atlas::Strm_Write8(stream, mode);
    });
  if (advanced && LightCastsSoftShadows(light, time))
    WriteSubRecord(stream, "OPTM", [&] {
      // The channel depends on the light's type, so the shadow source is used only when it has the
      // same type. A type 7 light that borrows shadows from a type 2 light reads its own channel
      // 5420.
      const Element* from = shadow.type == type ? shadowSource : light;
      Float(stream, ChannelDouble(from, type == 7 ? 5420 : 4110, time));
      Word(stream, shadow.shadowOptimisation);
    });
  // Collects a second set of flags, and the record is left out when none is set. Bit 0 needs
  // global illumination on in the world, shadow option 4 and the photon settings' consent.
  std::uint32_t flags2 = 0;
  if (WorldGIOn(time) && (shadow.shadowOptions & Bit(4)) && shadow.photonSettingsAllowGI) flags2 |= Bit(0);
  if (type == 7 && lights.GetLightSettings(Source(light, kMapGroup)).mapSwitch) {
    // Option 3 is tested first, so a light with both options 1 and 3 gets bit 4 and not bit 1.
    if (own.options & Bit(3)) flags2 |= Bit(4);
    else if ((own.options & Bit(1)) && own.areaSamplingAllows) flags2 |= Bit(1);
  }
  if (advanced && type == 7 && own.hasPortalSet) flags2 |= Bit(2);
  if (own.options & Bit(8)) flags2 |= Bit(5);
  // Option 9 overrides the global illumination bit: flags of 1 become 64. It has to come after the
  // step that sets bit 0, or that bit would survive.
  if (own.options & Bit(9)) flags2 = (flags2 | Bit(6)) & ~Bit(0);
  if (flags2) WriteSubRecord(stream, "LFL2", [&] { Atlas::Strm_Write32(stream, flags2); });
  if (type == 7)
    WriteSubRecord(stream, "AREA", [&] {
      WriteSubRecord(stream, "ASIZ", [&] {
        Float(stream, ChannelDouble(light, 5040, time));
        Float(stream, ChannelDouble(light, 5050, time));
      });
      WriteSubRecord(stream, "APRO", [&] {
        Word(stream, ChannelOn(light, 5070, time) ? 1 : 0);
        Word(stream, ChannelInt(light, 5090, time));
        Word(stream, own.shadowSamples);
        Float(stream, ChannelDouble(light, 5120, time));
        Float(stream, ChannelDouble(light, 5130, time));
      });
      if (const double block = ChannelDouble(light, 5410, time); block != 0)
        WriteSubRecord(stream, "ABLK", [&] { Float(stream, block); });
      if (const double optimise = ChannelDouble(light, 5430, time); optimise != 1)
        WriteSubRecord(stream, "AOPT", [&] { Float(stream, optimise); });
    });
  const Element* mapSource = Source(light, kMapGroup);
  // A type 7 light that is a portal gets no map records. For the others, maps that are disabled or
  // have not started by this frame are passed over.
  if (lights.GetLightSettings(mapSource).mapSwitch && !(type == 7 && own.portal)) {
    MapRecordServices& records = MapRecords::Require("map record queries");
    for (auto* map = Element_GetTextureMaps(mapSource); map; map = Atlas::ObjectNodeNext(map))
      if (records.MapRecordEnabled(map) && records.MapRecordStartedAt(map, frame))
        WriteListMap(stream, map, frame, time, nullptr);
  }
  const Element* range = Source(light, kRangeGroup);
  const LightSettings rangeSettings = lights.GetLightSettings(range);
  if (rangeSettings.rangeOn && rangeSettings.quadraticDropoff)
    WriteSubRecord(stream, "QDRP", [&] {
      Float(stream, rangeSettings.dropoff);
      Float(stream, ChannelDouble(range, 5190, time));
      Float(stream, ChannelDouble(range, 5200, time));
    });
  if (own.options & Bit(2))
    WriteSubRecord(stream, "CSTD", [&] {
      for (std::int32_t id : {5310, 5320, 5330, 5340}) Float(stream, ChannelDouble(light, id, time));
    });
  if (advanced && LightEmitsPhotons(light, time)) {
    LightShapeServices& settings = LightShapes::Require("photon-map settings");
    const PhotonRecordValues pm = settings.GetPhotonMapSettings(light, time);
    // PHGR is written once in a list, by the first light that reaches this point with photon mode
    // 2, so that light's settings serve the whole list. It goes out ahead of the light's own PHMP
    // record.
    if (photon.photonMode == 2 && !gList.globalsWritten) {
      gList.globalsWritten = true;
      WriteSubRecord(stream, "PHGR", [&] {
        Float(stream, pm.bakeStep);
        Word(stream, pm.segmentsCount);
        Word(stream, WorldGIOn(time) ? 0 : pm.showEdges);
        stream.Write(pm.edgeColor, 4);
      });
    }
    WriteSubRecord(stream, "PHMP", [&] {
      // The renderer takes the photon mode, baking and the stored light from
      // this word; the file index and the cone follow only when bits 4 and 5
      // announce them.
      std::uint32_t f = pm.flags & ~Bit(4);
      if (pm.fromFile) f |= Bit(4);
      if (type == 2) f |= Bit(5);
      // Type 2 forces bit 5 on and types 5 and 7 force it off. Other types keep what the photon
      // settings gave.
      if (type == 5 || type == 7) f &= ~Bit(5);
      Atlas::Strm_Write32(stream, f);
      Float(stream, ChannelDouble(photonSource, 5220, time));
      Float(stream, pm.nearDistance);
      Word(stream, ChannelInt(photonSource, 5240, time));
      Float(stream, ChannelDouble(photonSource, 5250, time));
      Float(stream, pm.lookupRadius);
      Float(stream, pm.lookupRadius2);
      if (pm.fromFile) WriteFileIndex(stream, pm.file, kUsageInput);
      // Leaves only the body of this sub-record; the DSAT test after it still runs.
      if (!(f & Bit(5))) return;
      if (type == 2) {
        Float(stream, 0);
        Float(stream, ChannelDouble(light, 5460, time));
        Float(stream, ChannelDouble(light, 5470, time));
      } else {
        for (std::int32_t id : {2010, 4010, 4020}) Float(stream, ChannelDouble(light, id, time));
      }
    });
    if (!gList.saturationWritten) {
      gList.saturationWritten = true;
      WriteSubRecord(stream, "DSAT", [&] { Float(stream, ChannelDouble(Element_FirstOfKind(kKindWorld), 2720, time)); });
    }
  }
  // With photon mode 0 the light writes its own caustics values. In any other mode the values are
  // shared: CSTB goes out once per list, taken from the first light with option 7, active or not,
  // or from the current light when none has it.
  if (own.options & Bit(4)) {
    const Element* from = light;
    bool write = true;
    if (photon.photonMode != 0) {
      write = !gList.sharedCausticsWritten;
      gList.sharedCausticsWritten = true;
      for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
        if (Lights().GetLightSettings(e).options & Bit(7)) {
          from = e;
          break;
        }
    }
    if (write)
      WriteSubRecord(stream, "CSTB", [&] {
        for (std::int32_t id : {5360, 5370, 5380, 5390}) Float(stream, ChannelDouble(from, id, time));
      });
  }
}

void WritePlugInBlock(Atlas::Strm_Stream& stream, const Element* light, const LightSettings& plugIn, double time) {
  LightRenderServices& lights = Lights();
  const Element* source = Source(light, kPlugInGroup);
  if (plugIn.plugInOptions & Bit(4)) Float(stream, ChannelDouble(source, 2250, time));
  Atlas::FS_Locator file;
  std::int32_t kind = 0;
  std::uint32_t flags = 0;
  lights.LightPlugIn(source, &file, &kind, &flags);
  LightJobState& state = LightState(light);
  // A negative index means the file is not in the control file's table yet. The index is kept in
  // the job state, so later records of the same light reuse the entry instead of adding it again.
  if (state.plugInFileIndex < 0)
    state.plugInFileIndex = ControlFileNames().FileTableAdd(file, (flags & Bit(31)) ? kUsagePlugInOwned : kUsagePlugIn);
  Word(stream, state.plugInFileIndex);
  Word(stream, kind);
  std::vector<std::uint8_t> data;
  bool animated = false;
  // Must run before the pooled write, since it fills both the data and the animated mark that the
  // write is given.
  lights.LightPlugInData(source, time, &data, &animated);
  WritePooledBody(stream, &state.plugInRef, !animated, [&](Atlas::Strm_Stream& s) {
    if (!data.empty()) s.Write(data.data(), std::uint32_t(data.size()));
  });
}

// Writes two points, one for the frame time and one for the blur time, each taken through its own
// matrix, 5 or 8. Type 1 has no place and writes (0, 0, -1) twice, and type 4 writes zeros.
// Projectors pass type 0 to get the ordinary path.
void WritePositions(Atlas::Strm_Stream& stream, const Element* element, std::int32_t type, double time) {
  double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
  if (type == 1) {
    p0[2] = p1[2] = -1;
  } else if (type != 4) {
    ElementPositionAt(element, time, p0);
    ElementPositionAtBlur(element, time, p1);
    Atlas::Matrix4 m5, m8;
    ElementMatrix(element, 5, &m5);
    ElementMatrix(element, 8, &m8);
    TransformPoint(m5, p0);
    TransformPoint(m8, p1);
  }
  Floats(stream, p0);
  Floats(stream, p1);
}

// The values from ElementRotationAt are treated as a second point: both points go through the same
// matrix and the vector runs from that point to the position. The blur-time vector is worked out
// the same way with matrix 8. Subtracting after the transform cancels the matrix's translation.
void WriteAimVectors(Atlas::Strm_Stream& stream, const Element* light, double time) {
  Atlas::Matrix4 m5, m8;
  ElementMatrix(light, 5, &m5);
  ElementMatrix(light, 8, &m8);
  double p[3], t[3];
  ElementPositionAt(light, time, p);
  ElementRotationAt(light, time, t);
  TransformPoint(m5, p);
  TransformPoint(m5, t);
  Floats(stream, {p[0] - t[0], p[1] - t[1], p[2] - t[2]});
  ElementPositionAtBlur(light, time, p);
  ElementRotationAtBlur(light, time, t);
  TransformPoint(m8, p);
  TransformPoint(m8, t);
  Floats(stream, {p[0] - t[0], p[1] - t[1], p[2] - t[2]});
}

}  // namespace

std::int32_t RendererLightKind(std::int32_t lightType) { return TableResourceValue(lightType, kLightKindTable); }

// Numbers lights first, then stages, then camera maps. Two active lights take 1 and 2, a stage of
// three lights stores 3 and covers 3 to 5, and the first projector map gets 6. Elements that write
// no record get 0, which the later queries take as "not in the list".
std::int32_t NumberLights(std::int32_t frame) {
  std::int32_t n = 0;
  ForKind(kKindLight, [&](Element* light) { LightState(light).number = IsActive(light) ? ++n : 0; });
  ForKind(kKindLightingStage, [&](Element* stage) {
    LightJobState& state = LightState(stage);
    state.number = 0;
    if (!IsActive(stage)) return;
    const std::int32_t count = Lights().GetStageSettings(stage).lightCount;
    if (count <= 0) return;
    // Only the first number is stored; the others follow from lightCount. So a stage's lights must
    // stay next to each other in the list.
    state.number = n + 1;
    n += count;
  });
  if (CameraRenderServices* cameras = CameraRender::Get()) {
    MapRecordServices* records = MapRecords::Get();
    ForKind(kKindCamera, [&](Element* camera) {
      const bool projects = IsActive(camera) && cameras->CameraHasRenderedMap(camera) && records;
      for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map)) {
        MapJobState& state = MapState(map);
        state.lightNumber = 0;
        // The cheaper-looking tests also guard the later ones: records may be null, and projects
        // is false in that case, so the map queries are not reached.
        if (projects && records->MapRecordStartedAt(map, frame) && records->MapRecordIsProjectorCandidate(map) &&
            records->MapRecordIsProjector(map))
          state.lightNumber = ++n;
      }
    });
  }
  gList.count = n;
  return n;
}

std::int32_t LightCount() { return gList.count; }

// Type 7 always counts as soft. Other types need shadows on, kind 1, shadow option 1 and a size
// above zero, read from channel 5450 for type 2 and 4100 for the rest.
bool LightCastsSoftShadows(const Element* light, double time) {
  const LightSettings own = Lights().GetLightSettings(light);
  if (own.type == 7) return true;
  const Element* source = Source(light, kShadowGroup);
  const LightSettings s = Lights().GetLightSettings(source);
  if (!(s.shadowsOn && s.shadowKind == 1 && (s.shadowOptions & Bit(1)))) return false;
  return ChannelDouble(source, own.type == 2 ? 5450 : 4100, time) > 0;
}

bool StageLightCastsSoftShadows(const Element* stage, double time) {
  LightRenderServices& lights = Lights();
  // A linked light decides by its own rules, including its type; the stage's own shadow settings
  // count only when no light is linked.
  if (const Element* shadow = lights.LightingStageGetLinkedLight(stage, kShadowGroup))
    return LightCastsSoftShadows(shadow, time);
  const StageSettings s = lights.GetStageSettings(stage);
  return s.shadowsOn && s.shadowKind == 1 && (s.shadowOptions & Bit(1)) && ChannelDouble(stage, 4100, time) > 0;
}

// Requires the photon switch, then either option 6 or channel 5240 on. After that the light emits
// if the job asks for it, or if global illumination and the world's channel 2650 are both on.
bool LightEmitsPhotons(const Element* light, double time) {
  const Element* source = Source(light, kPhotonGroup);
  const LightSettings photon = Lights().GetLightSettings(source);
  if (!photon.photonSwitch) return false;
  if (!(photon.photonOptions & Bit(6)) && !ChannelOn(source, 5240, time)) return false;
  LightShapeServices* settings = LightShapes::Get();
  const bool jobEmission = settings && settings->GetPhotonMapSettings(light, time).jobEmission;
  Element* world = Element_FirstOfKind(kKindWorld);
  return jobEmission || (WorldGIOn(time) && ChannelOn(world, 2650, time));
}

void WriteLightRecord(Atlas::Strm_Stream& stream, const Element* light, std::int32_t passKind, std::int32_t frame,
                      double time, std::uint32_t, const RenderPass& pass) {
  LightRenderServices& lights = Lights();
  const LightSettings own = lights.GetLightSettings(light);
  const std::int32_t type = own.type;
  {
    // The block ends the size word's life before the matrices are written, so only the extension
    // falls under it. Pass kinds other than 0, 3 and 4 still write the word, with nothing in it.
    SizeWord extension(stream);
    if (passKind == 0 || passKind == 3 || passKind == 4) WriteLightExtension(stream, light, own, frame, time);
  }
  Atlas::Matrix4 m6, m9;
  ElementMatrix(light, 6, &m6);
  ElementMatrix(light, 9, &m9);
  WriteMatrixPair(stream, m6, m9);
  WritePositions(stream, light, type, time);
  Float(stream, ChannelDouble(Source(light, kConeGroup), 2170, time));
  Word(stream, RendererLightKind(type));
  Word(stream, own.subtype);
  const Atlas::FS_Locator& shadowImage = LightState(light).shadowImage;
  // The flags are worked out once, and the tests below use this value rather than the settings, so
  // the data cannot disagree with the word already written.
  const std::uint32_t flags = LightFlags(light, own, passKind, pass, time, shadowImage);
  Atlas::Strm_Write32(stream, flags);
  WriteColor16(stream, ChannelColor(Source(light, kColorGroup), 2050, time));
  Float(stream, ChannelDouble(Source(light, kIntensityGroup), 2040, time));
  if (flags & Bit(0)) Float(stream, ChannelDouble(Source(light, kRangeGroup), 2020, time));
  const Element* shadowSource = Source(light, kShadowGroup);
  const LightSettings shadow = lights.GetLightSettings(shadowSource);
  // The order of the data is not the order of the bits: the values for 18 and 19 come before the
  // one for 16.
  if (flags & Bit(18)) Float(stream, ChannelDouble(shadowSource, 4090, time));
  if (flags & Bit(19)) {
    const Element* from = shadow.type == type ? shadowSource : light;
    Float(stream, ChannelDouble(from, type == 2 ? 5450 : 4100, time));
    // At least two samples are written, so 0 and 1 both become 2.
    Atlas::Strm_Write16(stream, std::uint16_t(shadow.shadowSamples < 2 ? 2 : shadow.shadowSamples));
    Atlas::Strm_Write16(stream, (shadow.shadowOptions & Bit(2)) ? 13 : 0);
  }
  if (flags & Bit(16)) Atlas::Strm_Write16(stream, (shadow.shadowOptions & Bit(3)) ? 1 : 0);
  if (type == 2 || type == 5) WriteAimVectors(stream, light, time);
  if (type == 5) {
    const Element* cone = Source(light, kConeGroup);
    const double outer = ChannelDouble(cone, 2010, time), inner = ChannelDouble(cone, 2000, time);
    Float(stream, outer * 0.5);
    // Both cone values are halved. In range mode the inner value is a width measured in from the
    // outer one: outer 60 and inner 10 write 30 and 25. Otherwise inner is used directly, so 40
    // writes 20.
    Float(stream, 0.5 * (lights.GetLightSettings(cone).rangeMode ? outer - inner : inner));
    Float(stream, ChannelDouble(cone, 2030, time));
  }
  if (flags & Bit(2)) {
    const Element* s = Source(light, kFirstEffectGroup);
    WriteEffect(stream, s, lights.GetLightSettings(s).effect8, kFirstEffect, time);
  }
  if (flags & Bit(3)) {
    const Element* s = Source(light, kSecondEffectGroup);
    WriteEffect(stream, s, lights.GetLightSettings(s).effect7, kSecondEffect, time);
  }
  if (flags & Bit(4)) WriteShadowMap(stream, shadowSource, shadowImage, shadow.shadowOptions, time);
  if (type == 6) {
    double a[3], b[3];
    lights.LightTubeEnds(light, time, a, b);
    // Both ends are transformed before they are subtracted, so the vector from a to b carries the
    // light's rotation and scale but not its position.
    TransformPoint(m6, a);
    TransformPoint(m6, b);
    Floats(stream, {b[0] - a[0], b[1] - a[1], b[2] - a[2]});
  }
  if (flags & Bit(6)) WritePlugInBlock(stream, light, lights.GetLightSettings(Source(light, kPlugInGroup)), time);
}

void WriteStageLight(Atlas::Strm_Stream& stream, const Element* stage, std::int32_t passKind, std::int32_t index,
                     double time, const RenderPass& pass) {
  LightRenderServices& lights = Lights();
  const StageSettings settings = lights.GetStageSettings(stage);
  const Element* shadowLight = lights.LightingStageGetLinkedLight(stage, kShadowGroup);
  const LightSettings linkedShadow = lights.GetLightSettings(shadowLight);
  // Shadow values come as a set from the linked light or from the stage. shadowSource follows the
  // same choice, so the channels read later match the switches.
  const bool shadowsOn = shadowLight ? linkedShadow.shadowsOn : settings.shadowsOn;
  const std::int32_t shadowKind = shadowLight ? linkedShadow.shadowKind : settings.shadowKind;
  const std::uint32_t shadowOptions = shadowLight ? linkedShadow.shadowOptions : settings.shadowOptions;
  const std::int32_t samples = shadowLight ? linkedShadow.shadowSamples : settings.shadowSamples;
  const Element* shadowSource = shadowLight ? shadowLight : stage;
  {
    SizeWord extension(stream);
    // Both sub-records sit under the soft-shadow test, so a stage light without soft shadows has
    // an empty extension.
    if ((passKind == 0 || passKind == 3 || passKind == 4) && StageLightCastsSoftShadows(stage, time)) {
      WriteSubRecord(stream, "OPTM", [&] {
        Float(stream, ChannelDouble(shadowSource, 4110, time));
        Word(stream, linkedShadow.shadowOptimisation);
      });
      if (WorldGIOn(time) && (shadowOptions & Bit(4)) && linkedShadow.photonSettingsAllowGI)
        WriteSubRecord(stream, "LFL2", [&] { Atlas::Strm_Write32(stream, Bit(0)); });
    }
  }
  Atlas::Matrix4 m;
  lights.LightingStageLightMatrix(stage, index, time, &m);
  // A stage light has one matrix and one position, written twice to fill the places that an
  // ordinary light uses for the frame and blur times.
  WriteMatrixPair(stream, m, m);
  double p[3];
  lights.LightingStageLightPosition(stage, index, time, p);
  Floats(stream, p);
  Floats(stream, p);
  Float(stream, 0.0);
  Word(stream, TableResourceValue(settings.kind == 1 ? 3 : 2, kLightKindTable));
  Word(stream, settings.subtype);

  // The range is a master light's when the stage links it, else the stage's own.
  const Element* linkedRange = lights.LightingStageGetLinkedLight(stage, kRangeGroup);
  const Element* range = linkedRange ? linkedRange : stage;
  const bool rangeSwitch = linkedRange ? lights.GetLightSettings(linkedRange).rangeOn : settings.rangeOn;
  const bool rangeOn = rangeSwitch && ChannelDouble(range, 2020, time) != 0;
  LightJobState& state = LightState(stage);
  Atlas::FS_Locator image;
  // Each light of the stage has its own shadow image, named from the stage's image and its 1-based
  // index. If the stage has no image the name stays empty, and bit 4 is then left off.
  if (!state.shadowImage.IsEmpty()) MakeNumberedName(state.shadowImage, index, &image);
  std::uint32_t flags = 0;
  if (rangeOn) flags |= Bit(0);
  if (shadowsOn && shadowKind == 0 && RendersShadowMaps(pass) && !image.IsEmpty()) flags |= Bit(4);
  if (shadowsOn && shadowKind == 1) {
    flags |= Bit(16);
    if (shadowOptions & Bit(0)) flags |= Bit(18);
    if (shadowOptions & Bit(1)) flags |= Bit(19);
  }
  // Render options 3 and 4 (diffuse and highlights) are on for generated
  // lights: their "off" bits 29 and 30 left every stage light dark.  Option
  // 5 stays off.
  flags |= Bit(31);
  Atlas::Strm_Write32(stream, flags);

  const Element* colorLight = lights.LightingStageGetLinkedLight(stage, kColorGroup);
  const Atlas::ColorARGB base = colorLight ? ChannelColor(colorLight, 2050, time) : ChannelColor(stage, 2000, time);
  const Atlas::ColorARGB tint = lights.LightingStageLightColor(stage, index, time);
  // Multiplies two colour bytes as fractions of 255, rounding down: 128 by 128 gives 64, and 255
  // leaves the other value unchanged. The product is an int, so it does not overflow a byte before
  // the division.
  auto mix = [](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a * b / 255); };
  WriteColor16(stream, {mix(base.alpha, tint.alpha), mix(base.red, tint.red), mix(base.green, tint.green),
                        mix(base.blue, tint.blue)});
  const Element* intensityLight = lights.LightingStageGetLinkedLight(stage, kIntensityGroup);
  const double strength =
      intensityLight ? ChannelDouble(intensityLight, 2040, time) : ChannelDouble(stage, 2010, time);
  // The stage's intensity for this light is a factor on the master strength, which comes from
  // channel 2040 of a linked light or channel 2010 of the stage.
  Float(stream, lights.LightingStageLightIntensity(stage, index, time) * strength);
  if (flags & Bit(0)) Float(stream, ChannelDouble(range, 2020, time));
  if (flags & Bit(18)) Float(stream, ChannelDouble(shadowSource, 4090, time));
  if (flags & Bit(19)) {
    Float(stream, ChannelDouble(shadowSource, 4100, time));
    Atlas::Strm_Write16(stream, std::uint16_t(samples < 2 ? 2 : samples));
    Atlas::Strm_Write16(stream, (shadowOptions & Bit(2)) ? 13 : 0);
  }
  if (flags & Bit(16)) Atlas::Strm_Write16(stream, (shadowOptions & Bit(3)) ? 1 : 0);
  if (settings.kind == 2) {
    // Read through the parallel kind's flag 0x20000 as the aim triples.
    double aim[3];
    lights.LightingStageLightAim(stage, index, time, aim);
    Floats(stream, aim);
    Floats(stream, aim);
  }
  if (flags & Bit(4)) WriteShadowMap(stream, shadowSource, image, shadowOptions, time);
}

void WriteProjectorLight(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, std::int32_t, std::int32_t,
                         double time) {
  const Element* camera = MapRender::Require("map records").MapRecordOwner(map);
  // A projector has no extension, so its size word is written directly as zero.
  Word(stream, 0);
  Atlas::Matrix4 m6, m9;
  ElementMatrix(camera, 6, &m6);
  ElementMatrix(camera, 9, &m9);
  WriteMatrixPair(stream, m6, m9);
  WritePositions(stream, camera, 0, time);
  Float(stream, 1.0);
  Word(stream, 2);
  Word(stream, 1);
  // Bit 4 announces the shadow-map block written by hand below. Bit 0 is absent, so no range value
  // may follow the intensity.
  Atlas::Strm_Write32(stream, Bit(4) | Bit(8) | Bit(14) | Bit(30));
  for (int i = 0; i < 4; ++i) Atlas::Strm_Write16(stream, 65535);
  Float(stream, 1.0);
  WriteFileIndex(stream, MapState(map).image, kUsageTemporary);
  // From the file index on, this follows the layout of WriteShadowMap with fixed values: strength
  // 1, black, four reals, then 25 and 5, the square and its root. The light number comes after the
  // block, and this is the only record that carries its own number.
  Float(stream, 1.0);
  for (int i = 0; i < 3; ++i) Float(stream, 0.0);
  for (double v : {1.0, 3.0, 1.0, 3.0}) Float(stream, v);
  Word(stream, 25);
  Word(stream, 5);
  Word(stream, MapState(map).lightNumber);
}

void WriteLightList(Atlas::Strm_Stream& stream, const Element*, std::int32_t frame, double time,
                    std::uint32_t mapSwitches, std::int32_t passKind, const RenderPass& pass) {
  // Must come before NumberLights, which stores the new count here. Without the reset, the
  // once-per-list records of an earlier list would be missing from this one.
  gList = ListState{};
  Word(stream, NumberLights(frame));
  // The three passes must match the order and conditions in NumberLights. If they differ, the
  // numbers given out no longer point at the right records.
  ForKind(kKindLight, [&](Element* light) {
    if (IsActive(light)) WriteLightRecord(stream, light, passKind, frame, time, mapSwitches, pass);
  });
  ForKind(kKindLightingStage, [&](Element* stage) {
    if (!IsActive(stage)) return;
    const std::int32_t count = Lights().GetStageSettings(stage).lightCount;
    // The index runs from 1, so light i of a stage has the number stored for the stage plus i - 1.
    for (std::int32_t i = 1; i <= count; ++i) WriteStageLight(stream, stage, passKind, i, time, pass);
  });
  ForKind(kKindCamera, [&](Element* camera) {
    for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
      if (MapState(map).lightNumber > 0) WriteProjectorLight(stream, map, passKind, frame, time);
  });
}

// Lists the numbers of lights that do not reach the group. When radiosity data exists and the
// group is solved for lights, every numbered light is listed, whatever it reaches. The result is
// empty without light services, and numbers come out in list order.
std::vector<std::int32_t> LightsExcludingGroup(const Element* group) {
  std::vector<std::int32_t> numbers;
  LightRenderServices* lights = LightRender::Get();
  if (!lights) return numbers;
  RadiosityRenderServices* radiosity = RadiosityRender::Get();
  const bool all = radiosity && radiosity->RadiosityHasData() && radiosity->RadiosityElementSolvedForLights(group);
  ForKind(kKindLight, [&](Element* light) {
    const std::int32_t n = LightState(light).number;
    if (n > 0 && (all || !lights->LightReachesGroup(light, group))) numbers.push_back(n);
  });
  ForKind(kKindLightingStage, [&](Element* stage) {
    const std::int32_t first = LightState(stage).number;
    if (first <= 0 || (!all && lights->StageReachesGroup(stage, group))) return;
    const std::int32_t count = lights->GetStageSettings(stage).lightCount;
    // Expands a stage to its whole run of numbers: a first number of 3 with three lights adds 3, 4
    // and 5.
    for (std::int32_t i = 0; i < count; ++i) numbers.push_back(first + i);
  });
  ForKind(kKindCamera, [&](Element* camera) {
    CameraRenderServices* cameras = CameraRender::Get();
    const bool covers = cameras && cameras->CameraProjectionReaches(camera, group);
    // Reach is decided once for the camera, so its numbered maps are all listed or all left out.
    for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
      if (const std::int32_t n = MapState(map).lightNumber; n > 0 && (all || !covers)) numbers.push_back(n);
  });
  return numbers;
}

// Picks numbered type 7 lights whose portal holds the group. Lights numbered 0 are not in the list
// and are skipped.
std::vector<std::int32_t> PortalLightsOfGroup(const Element* group) {
  std::vector<std::int32_t> numbers;
  LightRenderServices* lights = LightRender::Get();
  if (!lights) return numbers;
  ForKind(kKindLight, [&](Element* light) {
    const std::int32_t n = LightState(light).number;
    if (n > 0 && lights->GetLightSettings(light).type == 7 && lights->LightPortalHolds(light, group))
      numbers.push_back(n);
  });
  return numbers;
}
