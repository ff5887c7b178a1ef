// The missing-file pass over the layer shaders of the project's render
// layer sets: each shader library file once, however many shaders use it.
#include <vector>

#include "animator/handoff/layer_sets.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/handoff/missing_files.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/search_paths.h"
#include "base/files/fs_folders.h"

namespace {

constexpr std::int32_t kShaderDialogMode = 4;
constexpr std::int16_t kShaderPrompt = 3;
constexpr std::int16_t kNotALayerShaderAlert = 182;

enum RelinkAction : std::int16_t { kRelinkKeep = 0, kRelinkReplace = 1, kRelinkRemove = 2, kRelinkSkipped = 3 };

std::vector<ShaderFileRelink> LayerShaderFiles() {
  std::vector<ShaderFileRelink> files;
  ProjectLayerSets().CollectShaderFiles(files);
  return files;
}

}  // namespace

std::int32_t CountLayerShaderFiles() { return std::int32_t(LayerShaderFiles().size()); }

void CheckLayerShaderFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  std::vector<ShaderFileRelink> files = LayerShaderFiles();
  if (files.empty()) return;
  check.BeginPass(kSearchShaders, project, {kShaderPrompt, 0, kShaderDialogMode});
  Atlas::FS_Locator shaders;
  Atlas::FS_ResolveFolder(kFolderShaders, shaders);
  if (!shaders.IsEmpty()) check.Folders().IndexOf(shaders);
  check.SetAccepted(IsLayerShaderPlugIn, kNotALayerShaderAlert);
  for (ShaderFileRelink& relink : files) {
    if (check.SkipAll()) {
      relink.action = kRelinkSkipped;
      continue;
    }
    Atlas::FS_Locator file = relink.oldFile;
    if (check.Resolve(file) == MissingFileCheck::kRemove) {
      relink.action = kRelinkRemove;
    } else if (!file.Equals(relink.oldFile)) {
      relink.action = kRelinkReplace;
      relink.newFile = file;
    }
  }
  // Every shader of a file takes its new place, or leaves its set.
  ProjectLayerSets().RelinkShaderFiles(files);
}
