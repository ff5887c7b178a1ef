/*
 * Builds the program's surroundings in one fixed run: a 640 by 480 headless screen as the window
 * system first, then the services, deformers, element kinds, folders and file types. The registry
 * is reset just before the twelve kinds are registered, so the registration always follows the
 * reset and is not undone by it.
 */
#include "animator/program/headless_program.h"

#include <memory>

#include "animator/deformers/deformer_table.h"
#include "animator/program/program_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_folders.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

void StartHeadlessProgram() {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480)));
  InstallProgramServices();
  RegisterBuiltInDeformers();
  Element_ResetRegistry();
  for (ElementKind kind : {kKindMaterial, kKindWorld, kKindSound, kKindCamera, kKindLight, kKindLightingStage,
                           kKindGroup, kKindEffector, kKindIKHandle, kKindSmoke, kKindForce, kKindModelFile})
    Element_RegisterKind(kind);
  // The hand-off's temporary folder, as the program's start registers it.
  Atlas::FS_RegisterStandardFolders();
  App_SetUpFolders();
  App_RegisterFileTypes();
}
