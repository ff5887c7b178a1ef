#pragma once
// The render-layer blocks of the frame scene data: the layer output after a
// render command or a glow sequence, and a group's layer membership.  They
// exist only while the control-file writer keeps a layer state (layer
// rendering on); without one nothing is written.
#include <cstdint>

#include "base/files/strm_stream.h"

struct Element;

enum class LayerBlockKind {
  kMain,     // after 'MAIN'
  kBTmp,     // after 'BTMP'
  kOther,    // after 'TEMP' or 'GTMP': no block
  kGlowEnd,  // the end of a glow sequence
};

class RenderLayerOutput {
 public:
  virtual ~RenderLayerOutput() = default;
  virtual void WriteLayerOutput(Atlas::Strm_Stream& stream, LayerBlockKind kind, std::int32_t frameNumber) = 0;
  virtual void WriteGroupLayers(Atlas::Strm_Stream& stream, const Element* group) = 0;
};

// The writer's layer state of the render being written, or null.
RenderLayerOutput* CurrentRenderLayerOutput();
void SetRenderLayerOutput(RenderLayerOutput* output);
void WriteLayerOutput(Atlas::Strm_Stream& stream, LayerBlockKind kind, std::int32_t frameNumber);
void WriteGroupLayers(Atlas::Strm_Stream& stream, const Element* group);
