#pragma once
// The control-file writer's layer state while a render is written: it writes
// the render-layer blocks of the project's layer sets after 'MAIN' (mode 3),
// after 'BTMP' (mode 2) and at the end of a glow sequence that followed a
// 'BTMP' (mode 1), and the layer membership of groups while a block of mode 2
// or 3 is open.  Nothing is written while layer rendering is off or no
// enabled set holds an enabled shader.
//
// Frame block: 'layr', mode, the layered file (file index, usage 64), then in
// modes 2 and 3 the number of rendered sets and for each its name (counted
// string), its enabled shader count and for each such shader 'SHAD', the
// record's length, the record (64-byte name, two floats 1.0, 0, the library's
// file index (usage 32), the parameter byte count and bytes) and, when it has
// parameters, 'SHA2' with the parameter list.
// Group block: 'layr', 1 when an applying set renders without shaders, the
// count of rendered sets that apply, their 0-based ordinals.
#include <cstdint>

#include "animator/handoff/render_layer_output.h"
#include "base/files/fs_locator.h"

class LayerSetList;

class RenderLayerState : public RenderLayerOutput {
 public:
  // Installs itself as the writer's layer state; the destructor removes it.
  RenderLayerState(const LayerSetList& sets, Atlas::FS_Locator folder);
  ~RenderLayerState() override;
  RenderLayerState(const RenderLayerState&) = delete;
  RenderLayerState& operator=(const RenderLayerState&) = delete;

  void WriteLayerOutput(Atlas::Strm_Stream& stream, LayerBlockKind kind, std::int32_t frameNumber) override;
  void WriteGroupLayers(Atlas::Strm_Stream& stream, const Element* group) override;
  std::int32_t Mode() const { return mode_; }

  // The layered file of a frame: the default output name without its
  // extension, "_" and the frame number in four digits at least, "_a" or "_b"
  // for fields, ".psd".
  Atlas::FS_Locator LayerFile(std::int32_t frameNumber) const;

 private:
  enum class Previous { kNone, kBTmp, kEnd };
  bool Active() const;
  void WriteSets(Atlas::Strm_Stream& stream) const;

  const LayerSetList& sets_;
  Atlas::FS_Locator folder_;
  RenderLayerOutput* outer_;
  Previous previous_ = Previous::kNone;
  std::int32_t mode_ = 0;
};
