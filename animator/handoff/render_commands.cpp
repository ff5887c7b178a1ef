// The render command writers: a command header, then the frame scene data
// in the order the renderer reads it (its command loop: camera, lights,
// background, sky block, GI block, layer block, objects).
#include <algorithm>
#include <cmath>

#include "animator/handoff/camera_records.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_commands.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/frame_commands.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/light_records.h"
#include "animator/handoff/render_layer_output.h"
#include "animator/handoff/view_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"

namespace {

// Any code besides these two counts as kOther. The result matters only for commands that have a
// layer block.
LayerBlockKind LayerKindOf(Atlas::FourCC code) {
  if (code == ControlCode::kMain) return LayerBlockKind::kMain;
  if (code == ControlCode::kBTmp) return LayerBlockKind::kBTmp;
  return LayerBlockKind::kOther;
}

}  // namespace

// Writes one command from header to group list. The renderer reads the parts in this order, so a
// block added, dropped or moved here needs the same change on the reading side. The pass pointer
// must be set, as it is used at once.
void WriteCommand(Atlas::Strm_Stream& stream, const RenderCommand& command, const ViewFrame& view,
                  const FrameRequest& frame) {
  const RenderPass& pass = *command.pass;
  WriteRenderCommandHeaderSized(stream, command.code, pass, command.glowSource, view.width, view.height);
  // Channels are evaluated at this time. The frame index travels beside it to the lights, image
  // lists, GI record and groups, while the pass's own frame number goes to the time and layer
  // blocks.
  const double time = pass.frameTime;
  const Element* world = Element_FirstOfKind(kKindWorld);
  WriteCameraExtension(stream);
  WriteFrameTimeBlock(stream, pass.frameNumber, time, pass.frameDuration);
  WriteCameraBlock(stream, command.block, time, view);
  if (command.column == SceneColumn::kLight) {
    // Shadow and projector views carry no lights, backgrounds or haze.
    Atlas::Strm_Write32(stream, 0);
    // The light column still writes fixed values here, since leaving them out would shift
    // everything the renderer reads next.
    WriteColor(stream, {255, 0, 0, 0});
    WriteColor(stream, {255, 0, 0, 0});
    WriteHazeOff(stream);
    // The world element is consulted even in this branch, for its channel 2500 at the pass time.
    Atlas::Strm_WriteFloat(stream, AtLeast(ChannelDouble(world, 2500, time), 1));
  } else {
    WriteLightList(stream, command.camera, frame.frameIndex, time, pass.mapSwitches, command.passKind, pass);
    WriteBackgroundColor(stream, world, time);
    WriteCameraBackground(stream, command.camera, time);
    WriteHaze(stream, world, command.camera, time);
    WriteAmbient(stream, world, command.camera, time);
    WriteSecondAmbient(stream, command.camera, time);
    // Bit 6 of option word 3 makes the renderer expect these lists, so this switch has to agree
    // with it; otherwise the following block would be read as image lists, or the reverse.
    if (command.imageLists) WriteCameraImageLists(stream, command.camera, frame.frameIndex, time, pass);
    // Pass kind 5 is handed on as it is and every other kind becomes 0, so kind 2, for example, is
    // written as 0.
    WriteGIRecord(stream, world, frame.frameIndex, command.passKind == 5 ? 5 : 0, time);
  }
  if (command.layerBlock) WriteLayerOutput(stream, LayerKindOf(command.code), pass.frameNumber);
  // Both branches end here. The groups are written for the command's viewer, whereas the lights
  // and backgrounds above take its camera.
  WriteGroupList(stream, command.viewer, pass.elements, pass.mapSwitches, frame.frameIndex, time, command.passKind);
}
