#include "animator/files/project_render_services.h"

#include "animator/files/project_state.h"

namespace {

class OpenProjectRender final : public ProjectRenderServices {
 public:
  // No chunk of the project file carries these words yet: none of their
  // bits is set.
  std::uint32_t ProjectRenderEffects() override { return 0; }
  std::uint32_t ProjectRenderSettingsWord() override { return 0; }
  // The file the project was opened from or last saved to, which a farm job
  // names for its slaves.
  Atlas::FS_Locator ProjectFile() override {
    const ProjectState& state = Project_State();
    return state.open ? state.locator : Atlas::FS_Locator();
  }
};

}  // namespace

void ProjectRender_Install() {
  static OpenProjectRender project;
  ProjectRender::Install(&project);
}
