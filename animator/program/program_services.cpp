#include "animator/program/program_services.h"

#include "animator/dialogs/splash_screen.h"
#include "animator/files/object_element_readers.h"
#include "animator/files/project_element_chunks.h"
#include "animator/files/undo_transfers.h"
#include "animator/handoff/farm_job_files.h"
#include "animator/handoff/render_file_kind_services.h"
#include "animator/media/vid_engines.h"
#include "animator/palettes/tw_event_dispatcher.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/shell/app_services.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/shell_alerts.h"
#include "animator/views/gl_window_context_services.h"

namespace {

class HandoffFileKinds : public RenderFileKindServices {
 public:
  void RegisterRenderFileKinds() override { ::RegisterRenderFileKinds(); }
  void ReleaseRenderFileKinds() override { ::ReleaseRenderFileKinds(); }
};

}  // namespace

void InstallProgramServices() {
  static HandoffFileKinds fileKinds;
  RenderFileKinds::Install(&fileKinds);
  Scene_Start();
  Undo_InstallStore();
  Files_InstallUndoTransfers();
  Files_InstallObjectElementReaders();
  // Projects read and write their elements.
  ProjectElementChunks_Register();
  VideoImage::Vid_RegisterEngines();
  Feedback_Install();
  ShellAlerts_Install();
  ShellServices_Install();
  Splash_Install();
  TWEventDispatcher_Install();
  // Plug-in dialogs draw their OpenGL views in the engine's window contexts.
  GL_InstallWindowContextService();
}
