#include "animator/program/program_startup_steps.h"

#include "animator/deformers/deformer_table.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/output_queries.h"
#include "animator/media/image_output_spec.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"

namespace {

// Status items of the steps and their failure messages (list 25127).
constexpr std::int16_t kDeformersStep = 5;
constexpr std::int16_t kPlugInsStep = 15;
constexpr std::int16_t kEngineInventoriesStep = 20;
constexpr std::int16_t kAlertDeformers = 31;
constexpr std::int16_t kAlertPlugIns = 39;

void ShowPlugInName(const FWString& name) {
  if (SplashServices* splash = Splash::Get()) splash->Splash_SetText(name);
}

void ResetProjectLayerSets() { ProjectLayerSets().Reset(); }

Element* gSpareElement = nullptr;

bool MakeSpareElement() {
  gSpareElement = TranslatorHelpersInit(nullptr);
  return true;
}
void FreeSpareElement() { gSpareElement = TranslatorScratchElementFree(gSpareElement); }

}  // namespace

bool App_CreatePlugInGalleries() {
  return CreatePlugInGalleries(ShowPlugInName) || StartUpAlert(kStartUpStatusList, kAlertPlugIns);
}

bool App_RegisterBuiltInDeformers() {
  return RegisterBuiltInDeformers() == 0 || StartUpAlert(kStartUpStatusList, kAlertDeformers);
}

const Element* App_SpareElement() { return gSpareElement; }

void ResetProjectRenderSettings() {
  ImageOutputSpec spec;
  ResetImageOutputSpec(&spec);
  SetDefaultImageOutputSpec(spec);
}

void ProgramStartUpSteps_Install() {
  App_AddStartUpWork(kDeformersStep, App_RegisterBuiltInDeformers);
  App_AddStartUpWork(kPlugInsStep, App_CreatePlugInGalleries);
  App_AddStartUpWork(kEngineInventoriesStep, MakeSpareElement);
  App_AddTeardownWork(FreeSpareElement);
  // Added last, so the galleries go first of the added teardown lines.
  App_AddTeardownWork(DestroyPlugInGalleries);
  // The layer sets name the elements: they go before them.
  App_AddResetWork(ResetProjectLayerSets);
}
