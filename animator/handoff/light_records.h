#pragma once
// The light list of a frame: light elements, the lights of lighting stages
// and the projector maps of cameras, numbered from 1 in that order.  The
// numbers also address the group records' light bit sets and the texture
// maps' projector index.  The renderer's reading is ReadLights.
#include <cstdint>
#include <vector>

#include "base/files/strm_stream.h"

struct Element;
struct RenderPass;
namespace Atlas {
struct ObjectNode;
}

// Numbers the frame's lights (inactive lights and projector maps without an
// image get 0) and answers the count L.
std::int32_t NumberLights(std::int32_t frame);
// L of the last numbering.
std::int32_t LightCount();

// The count and every record.  `pass` decides whether shadow maps are
// rendered; `passKind` is the group pass kind of the command (0, 3 and 4
// are image passes).
void WriteLightList(Atlas::Strm_Stream& stream, const Element* camera, std::int32_t frame, double time,
                    std::uint32_t mapSwitches, std::int32_t passKind, const RenderPass& pass);
void WriteLightRecord(Atlas::Strm_Stream& stream, const Element* light, std::int32_t passKind, std::int32_t frame,
                      double time, std::uint32_t mapSwitches, const RenderPass& pass);
// Light `index` (from 1) of a lighting stage.
void WriteStageLight(Atlas::Strm_Stream& stream, const Element* stage, std::int32_t passKind, std::int32_t index,
                     double time, const RenderPass& pass);
void WriteProjectorLight(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, std::int32_t passKind,
                         std::int32_t frame, double time);

// The renderer kind of a light type ('TABL' 1000: 0 at the camera, 1
// ambient, 2 normal, 3 parallel).
std::int32_t RendererLightKind(std::int32_t lightType);
bool LightCastsSoftShadows(const Element* light, double time);
bool StageLightCastsSoftShadows(const Element* stage, double time);
bool LightEmitsPhotons(const Element* light, double time);

// The light numbers a group's 'GLEX' and 'PORT' hold at the frame.
std::vector<std::int32_t> LightsExcludingGroup(const Element* group);
std::vector<std::int32_t> PortalLightsOfGroup(const Element* group);
