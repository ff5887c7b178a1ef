/*
 * Keeps one process-wide record of the network switch and job name, and lends it, together with
 * the project's layer sets, to the render settings reader and writer. Both the record and the
 * installed services object are function-local statics, so they are built on first use and the
 * pointer given to Install stays valid until the program ends.
 */
#include "animator/handoff/network_render_settings.h"

#include <memory>
#include <vector>

#include "animator/files/render_settings_chunks.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/render_settings_undo.h"
#include "base/files/chunk_io.h"

namespace {

class RenderSettingsParts : public RenderSettingsOwnerServices {
 public:
  bool NetworkRendering() override { return ::NetworkRendering().on; }
  void NetworkName(FWString& out) override { out = ::NetworkRendering().jobName; }
  void SetNetworkSettings(bool on, const FWString& name) override {
    ::NetworkRendering().on = on;
    ::NetworkRendering().jobName = name;
  }
  void WriteLayerSets(Atlas::Strm_Stream& s) override { ::WriteLayerSets(s); }
  std::function<void()> ReadLayerSets(Atlas::Strm_Stream& s, std::uint32_t size) override {
    // Reading fills a separate list, and the project's sets change only when the caller runs the
    // returned function. The list is shared because a std::function must be copyable.
    auto list = std::make_shared<LayerSetList>();
    list->Read(s, size);
    return [list] { ProjectLayerSets() = std::move(*list); };
  }
  std::vector<Atlas::FS_Locator> LayerShaderFiles() override {
    std::vector<ShaderFileRelink> listed;
    ProjectLayerSets().CollectShaderFiles(listed);
    std::vector<Atlas::FS_Locator> files;
    // Entries without an old file are skipped, so the result can be shorter than the collected
    // list.
    for (const ShaderFileRelink& r : listed)
      if (!r.oldFile.IsEmpty()) files.push_back(r.oldFile);
    return files;
  }
};

}  // namespace

NetworkRenderSettings& NetworkRendering() {
  static NetworkRenderSettings settings;
  return settings;
}

void NetworkRenderSettings_Install() {
  static RenderSettingsParts parts;
  RenderSettingsOwner::Install(&parts);
  RenderSettingsUndo_Install();
}
