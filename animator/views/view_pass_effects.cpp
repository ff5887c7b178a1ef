// The effects of a 3-D window's frame: the world's fog under a perspective
// camera, and in the camera window the lens flares the lights' flare
// plug-ins paint.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/light_record.h"
#include "animator/plugin_host/plugin_flare_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/world_record.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_element.h"
#include "animator/views/view_set.h"
#include "framework/draw/image_buffer.h"

namespace {

// World option bit 0: fog on.
constexpr std::int32_t kWorldFogOn = 1;

Engine3D::Fcolor ColourChannel(const Element* element, std::int32_t id, double time) {
  // Opaque white is the answer when there is no element. The order is alpha, red, green, blue, and
  // the alpha byte is not passed on.
  std::uint8_t argb[4] = {255, 255, 255, 255};
  if (element) ChannelList_ValueAt(Element_GetChannels(element), id, time, ValueTypeOpaqueColour, argb);
  Engine3D::Fcolor c;
  c.SetRGBBytes(argb[1], argb[2], argb[3]);
  return c;
}

// A damaged project's channel that is not finite reads as 0: the raster
// would turn it into colours that are no numbers.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
// The finite test must come first, since std::clamp lets a NaN through. Infinity therefore gives
// 0, not 1, while 1.7 gives 1.
double Clamped01(double v) { return std::clamp(Finite(v), 0.0, 1.0); }

}  // namespace

void WShadeRec::SetupFog() {
  if (!engine_) return;
  const Element* element = Element_FirstOfKind(kKindWorld);
  const auto* world = element ? static_cast<const WorldElement*>(element) : nullptr;
  if (!world || !(world->optionWord & kWorldFogOn) || !engine_->GetCamera().perspective) {
    // Switched off explicitly, because the engine outlives the frame and could still have fog on
    // from an earlier one.
    engine_->SetFogEnabled(false);
    return;
  }
  const double time = gProjectTime.currentTime;
  Channel* channels = Element_GetChannels(world);
  Engine3D::TriD_FogRecord fog;
  // Types outside 1 to 4 become mode 0: a stored 7 is not handed to the engine.
  fog.mode = world->fogType >= 1 && world->fogType <= 4 ? world->fogType : 0;
  const Element* viewElement = GetViewElement();
  // Sources 1 and 2 read the world's colour and 3 the camera's. Source 3 in a view that does not
  // look through a camera falls to white, as does an unknown source.
  if (world->fogColourSource == 1 || world->fogColourSource == 2)
    fog.colour = ColourChannel(world, 2140, time);
  else if (world->fogColourSource == 3 && viewElement && viewElement->kind == kKindCamera)
    fog.colour = ColourChannel(viewElement, 3070, time);
  else
    fog.colour = Engine3D::Fcolor{1, 1, 1, 1};
  // Set after the choice, so that fog is opaque whichever source gave the colour.
  fog.colour.a = 1;
  fog.firstNear = float(Finite(ChannelList_DoubleAt(channels, 2100, time)));
  fog.firstFar = float(Finite(ChannelList_DoubleAt(channels, 2110, time)));
  // The second pair is held within 0 to 1, while the first pair may take any finite value.
  fog.secondNear = float(Clamped01(ChannelList_DoubleAt(channels, 2120, time)));
  fog.secondFar = float(Clamped01(ChannelList_DoubleAt(channels, 2130, time)));
  engine_->SetFog(fog);
  engine_->SetFogEnabled(true);
}

bool WShadeRec::DrawLensFlares(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                               std::int32_t frame, double time) {
  PlugInFlareServices* plugIns = PlugInFlares::Get();
  // Having nothing to paint counts as success; the result does not tell whether a flare was drawn.
  if (windowKind != 4 || !engine_ || !plugIns) return true;
  engine_->SetMaterialEnabled(false);
  const ViewRecord view = viewSet.Current();
  const FWRect port = port_->GetBounds();
  const FWRect imageFrame = GetCameraImageFrame();
  ImageBuffer* flares = nullptr;
  FWRect area;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    LightElement* light = e && e->kind == kKindLight ? Light_Record(e) : nullptr;
    // Visibility and the flare switch are those of the light itself, even when it is linked. The
    // light the window looks through is passed over.
    if (!light || !Element_IsVisible(e) || e == GetViewElement() || !light->flags[kLightShowFlare]) continue;
    // A linked light's flare is its master's.
    LightElement* source = light->masterLight ? Light_Record(light->masterLight) : light;
    if (!source || !source->flareInstance) continue;
    // The channels are loaded before the plug-in is set up for this light, so that it works with
    // their values. The flare instance comes from the source, but the light passed to the plug-in
    // is the linked one, so several lights can share an instance.
    if (PluginHostServices* host = PluginHost::Get()) host->PlugInLoadChannels(source->flareInstance);
    if (!plugIns->PlugInCallSetFlare(source->flareInstance, e, view, imageFrame, frame, time)) continue;
    // The image is asked for at the first flare that needs it, so frames without flares do not
    // touch it.
    if (!flares && !(flares = EnsureLensFlares())) return true;
    // A frame kept from a larger window is clipped to the port; no flare
    // where nothing of it is left.
    const FlareTarget target = FlareTargetFor(*flares, port, imageFrame);
    if (!target.pixels) continue;
    // The target depends on the image, the port and the image frame, which stay the same through
    // the loop, so keeping the last area loses nothing. An area that is not empty also means that
    // the image exists.
    if (plugIns->PlugInCallGenerateFlare(source->flareInstance, *flares, target.area)) area = target.area;
  }
  if (!area.IsEmpty()) {
    Engine3D::TriD_ImageRecord record;
    record.SetFromImage(1, flares);
    // Equal source and destination copy the painted part in place, without scaling. The flares
    // share one image and are drawn once, after the loop.
    record.source = record.destination = area;
    engine_->DrawImageRecord(record);
  }
  return true;
}

bool WShadeRec::DrawLensFlaresNow(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind) {
  // Takes frame and time together from the project clock, so the two agree.
  return DrawLensFlares(viewSet, drawList, windowKind, gProjectTime.currentFrame, gProjectTime.currentTime);
}
