#include "animator/program/program_startup_steps.h"

#include <new>

#include "animator/deformers/deformer_table.h"
#include "animator/display/modeled/icon_bodies.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/output_queries.h"
#include "animator/media/image_output_spec.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"
#include "framework/icon_cache.h"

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

// The icons dialogs and lists show over and over, cached in this order.
constexpr std::int16_t kCachedIconIds[] = {
    152, 153, 150, 151, 41, 156, 157, 158, 154, 155, 201, 200, 202, 335, 500, 503, 504, 501, 502, 510, 513, 514, 511,
    512, 540, 543, 541, 560, 563, 561, 564, 580, 583, 581, 570, 573, 571, 530, 533, 534, 531, 532, 520, 523, 524,
    521, 522, 550, 553, 554, 551, 552, 555, 558, 559, 556, 557, 900, 903, 904, 901, 902, 910, 913, 914, 911, 912,
    920, 923, 924, 921, 922, 930, 933, 934, 931, 932, 20000, 20001, 601, 600, 605, 606, 750, 751, 752, 753, 754, 755,
    756, 757, 758, 759, 602, 603, 607, 608, 604, 610, 611, 627, 629, 632, 633, 631, 634, 635, 612, 613, 614, 630,
    615, 616, 617, 628, 618, 619, 620, 622, 624, 621, 623, 277, 284, 264, 286, 273, 278, 281, 285, 269, 270, 271,
    275, 272, 276, 279, 280, 282, 283, 287, 288, 340, 341, 263, 141, 700, 701, 702, 703, 704, 705, 706, 707, 708,
    800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811, 816, 817, 812, 813, 814, 815, 2541, 2540, 2551, 2550,
    2561, 2560, 2571, 2570, 2581, 2580,
};

}  // namespace

bool App_CreatePlugInGalleries() {
  return CreatePlugInGalleries(ShowPlugInName) || StartUpAlert(kStartUpStatusList, kAlertPlugIns);
}

bool App_RegisterBuiltInDeformers() {
  return RegisterBuiltInDeformers() == 0 || StartUpAlert(kStartUpStatusList, kAlertDeformers);
}

const Element* App_SpareElement() { return gSpareElement; }

bool App_LoadIcons() {
  // An id whose art the resource file does not hold yet is cached as no
  // image, which its users draw as none; only memory ends the start.
  for (std::int16_t id : kCachedIconIds)
    if (!AddCachedIcon(id)) throw std::bad_alloc();
  return true;
}

void ResetProjectRenderSettings() {
  ImageOutputSpec spec;
  ResetImageOutputSpec(&spec);
  SetDefaultImageOutputSpec(spec);
}

void ProgramStartUpSteps_Install() {
  App_AddStartUpWork(kIconsStartUpStep, App_LoadIcons);
  App_AddTeardownWork(FreeIconCache);
  App_AddStartUpWork(kDeformersStep, App_RegisterBuiltInDeformers);
  App_AddStartUpWork(kPlugInsStep, App_CreatePlugInGalleries);
  App_AddStartUpWork(kEngineInventoriesStep, MakeSpareElement);
  App_AddTeardownWork(FreeSpareElement);
  // Added last, so the galleries go first of the added teardown lines.
  App_AddTeardownWork(DestroyPlugInGalleries);
  // The layer sets name the elements: they go before them.
  App_AddResetWork(ResetProjectLayerSets);
}
