/*
 * Loads the one-parameter FORMs of cameras and lights into channels the element already has. Six
 * short readers hand a table to ReadParameters, which matches form types, finds the channel by id
 * and passes the body to ReadLegacyChannelForm. That function picks a value reader by the
 * channel's kind, mends the velocity curve by project version and rebuilds the curve. The version
 * comes from Project_State(), so it has to be set before the walk starts.
 */
#include "animator/files/legacy_channel_forms.h"

#include <initializer_list>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/fourcc.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// A table row. The form type is a reference to a five-character array, so a literal that is not
// four letters long fails to compile, and literals live long enough for the reference.
struct Parameter {
  const char (&form)[5];
  std::int32_t channel;
  bool velocityFix;
};

constexpr std::int32_t kTiltChannel = 1110;

// Each parameter FORM of the enclosing body into its channel.
void ReadParameters(Strm_Stream& s, Element* element, std::uint32_t size, std::initializer_list<Parameter> table) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (!c.IsForm()) return;
    for (const Parameter& p : table) {
      if (c.formType != MakeFourCC(p.form)) continue;
      Channel* channel = Channel_FindById(Element_GetChannels(element), p.channel);
      if (!channel) return;
      ReadLegacyChannelForm(b, c.size, channel, p.velocityFix);
      // The camera's tilt takes the curve type new channels get.
      if (p.channel == kTiltChannel && Atlas::ObjectNodeKind(element) == kKindCamera)
        Channel_SetInterpolation(channel, AnimationPrefs().defaultInterpolation);
      return;
    }
  });
}

bool Keyed(Channel* c) { return c->valueKind == ChannelScalar || c->valueKind == ChannelThree; }

// Walks the key chain; a null curve has no keys and counts as 0.
std::int32_t KeyCount(const CurveBlock* curve) {
  std::int32_t n = 0;
  for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k)) ++n;
  return n;
}

}  // namespace

void ReadLegacyChannelForm(Strm_Stream& s, std::uint32_t size, Channel* channel, bool velocityFix) {
  switch (channel->valueKind) {
    case ChannelScalar: ReadScalarValues(s, size, channel); break;
    case ChannelThree: ReadVectorValues(s, size, channel); break;
    case ChannelColour: ReadColorValues(s, size, channel); break;
    // A channel of another kind, such as a folder, leaves before the velocity repair and the
    // rebuild.
    default: return;
  }
  const std::int16_t version = Project_State().version;
  if (version <= 2 && velocityFix && Keyed(channel)) Channel_SetSpeedOn(channel, true);
  // Runs after the version 2 step, so a velocity curve switched on there is checked as well. A
  // main curve of 3 keys with a velocity curve of 2 is remade; a main curve of 1 key is left
  // alone.
  if (version <= 6 && Keyed(channel) && Channel_HasSpeedCurve(channel) && Channel_MainKeyCount(channel) > 1 &&
      KeyCount(Channel_GetSpeedCurve(channel)) != KeyCount(Channel_GetMainCurve(channel))) {
    // Off and on again: the velocity curve is made anew from the keys.
    Channel_SetSpeedOn(channel, false);
    Channel_SetSpeedOn(channel, true);
  }
  // Comes last, once the values and the velocity curve have settled.
  Channel_RebuildCurve(channel);
}

void ReadCameraGeometryForm(Strm_Stream& s, Element* camera, std::uint32_t size) {
  ReadParameters(s, camera, size, {{"posi", 1010, true}, {"refe", 1100, true}});
}

void ReadCameraMiscForm(Strm_Stream& s, Element* camera, std::uint32_t size) {
  ReadParameters(s, camera, size, {{"flen", 2000, false}, {"tilt", kTiltChannel, true}});
}

void ReadCameraAttributeForm(Strm_Stream& s, Element* camera, std::uint32_t size) {
  ReadParameters(s, camera, size, {{"visk", 1000, false}});
}

void ReadLightGeometryForm(Strm_Stream& s, Element* light, std::uint32_t size) {
  ReadParameters(s, light, size, {{"posi", 1010, true}, {"refe", 1100, true}});
}

void ReadLightMiscForm(Strm_Stream& s, Element* light, std::uint32_t size) {
  ReadParameters(s, light, size,
                 {{"sprs", 2000, false}, {"spre", 2010, false}, {"doff", 2020, false}, {"dexp", 2030, false},
                  {"dint", 2040, false}, {"gclr", 2060, false}, {"gcli", 2070, false}, {"gsps", 2080, false},
                  {"gspe", 2090, false}, {"gexp", 2100, false}, {"fclr", 2110, false}, {"fcli", 2120, false},
                  {"fsps", 2130, false}, {"fspe", 2140, false}, {"fexp", 2150, false}});
}

void ReadLightAttributeForm(Strm_Stream& s, Element* light, std::uint32_t size) {
  ReadParameters(s, light, size, {{"colr", 2050, false}, {"visk", 1000, false}});
}
