/*
 * Keeps one process-wide pointer to the current layer state and forwards both write calls to it;
 * while the pointer is null the calls leave the stream untouched.
 */
#include "animator/handoff/render_layer_output.h"

namespace {
RenderLayerOutput* gOutput = nullptr;
}

RenderLayerOutput* CurrentRenderLayerOutput() { return gOutput; }
void SetRenderLayerOutput(RenderLayerOutput* output) { gOutput = output; }

void WriteLayerOutput(Atlas::Strm_Stream& stream, LayerBlockKind kind, std::int32_t frameNumber) {
  if (gOutput) gOutput->WriteLayerOutput(stream, kind, frameNumber);
}

void WriteGroupLayers(Atlas::Strm_Stream& stream, const Element* group) {
  if (gOutput) gOutput->WriteGroupLayers(stream, group);
}
