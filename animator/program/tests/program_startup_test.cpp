// The program started in the test's own process, headless, the way its
// application object starts it: the plug-in galleries its start fills, what
// a failed start leaves, and what a new project forgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_operations.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/preview_view_services.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/time_marker_dialog.h"
#include "animator/media/image_output_spec.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/program_startup_steps.h"
#include "animator/scene/element_access.h"
#include "base/object_list.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"
#include "animator/shell/tw_app.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/event_manager.h"
#include "framework/file_dialog_services.h"
#include "framework/draw/disk_image.h"
#include "framework/headless/headless_window_system.h"
#include "framework/icon_cache.h"
#include "framework/op_menu.h"
#include "framework/platform.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

namespace fs = std::filesystem;

std::string Item(int list, int item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return text.CString();
}

// The program's windows, hidden ones too.
int WindowCount() {
  FWWindowSystem& ws = FWGetWindowSystem();
  int n = 0;
  for (FWNativeWindow w = ws.TopChild(ws.MainWindow()); w; w = ws.NextBelow(w))
    if (FWFindWindow(w)) ++n;
  return n;
}

int LivePlugIns() {
  int n = 0;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) ++n;
  return n;
}

std::vector<std::uint8_t> LayerSetBytes(const LayerSetList& list) {
  Atlas::Strm_MemoryStream stream;
  list.Write(stream);
  return {stream.Data(), stream.Data() + stream.GetSize()};
}

void ExpectSameOutput(const ImageOutputSpec& a, const ImageOutputSpec& b) {
  EXPECT_EQ(std::string(a.name.CString()), b.name.CString());
  EXPECT_EQ(a.outputFolder.PathString(), b.outputFolder.PathString());
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
  SAME(width); SAME(height); SAME(pixelAspect); SAME(viewFactor); SAME(shiftX); SAME(shiftY);
  SAME(regionLeft); SAME(regionRight); SAME(regionTop); SAME(regionBottom); SAME(outputFlags);
  SAME(outputFlags2); SAME(layoutMode); SAME(renderOption1); SAME(renderOption2); SAME(renderOption3);
  SAME(level1); SAME(level2); SAME(frameOption); SAME(blurTiming1); SAME(shutter); SAME(blurTiming3);
  SAME(blurSamples); SAME(blurSubFrames); SAME(recursionLimit); SAME(compressorMode); SAME(qualityLevel);
  SAME(formatCode); SAME(mapQuality); SAME(auxValue2); SAME(filmFormat); SAME(filmWidth); SAME(filmHeight);
  SAME(filmFormatValue); SAME(resolutionPreset); SAME(sizeReduction); SAME(objectRows); SAME(tiltStart);
  SAME(tiltEnd); SAME(objectColumns); SAME(panStart); SAME(panEnd); SAME(stripCount); SAME(compressor);
#undef SAME
  EXPECT_EQ(std::string(a.secondName.CString()), b.secondName.CString());
}

using started_program::RecordingSplash;
class ProgramStartUp : public started_program::StartedProgram {};

TEST_F(ProgramStartUp, TheStartListsThePlugInsByNameAndGoesOnPastDamagedAndMissingOnes) {
  InstallKitPlugIns();
  // A damaged plug-in and a link to one that is gone: the scan reads no
  // plug-in (nothing is loaded until one is chosen), so neither stops it.
  std::ofstream(sockets_ / "damaged.plf") << "not a shared object";
  fs::create_symlink(sockets_ / "gone.so", sockets_ / "gone.plm");
  TWApp* app = Start();
  ASSERT_TRUE(app->Started()) << (feedback_.alerts.empty() ? "" : feedback_.alerts[0].second);
  PlugInGallery* flares = PlugInGetGallery(PlugInGalleryId::kFlare);
  PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
  ASSERT_NE(flares, nullptr);
  ASSERT_NE(models, nullptr);
  EXPECT_GT(flares->IndexOfName(FWStr<255>("flare.plf")), 0);
  EXPECT_GT(flares->IndexOfName(FWStr<255>("damaged.plf")), 0);
  EXPECT_GT(models->IndexOfName(FWStr<255>("cube.plm")), 0);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kProjectFlare)->Count(), 0);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kProjectModel)->Count(), 0);
  // Each name showed on the splash within the plug-ins' step, whose status
  // line stayed.
  std::vector<std::string> shown;
  for (const RecordingSplash::Text& t : splash_.texts) {
    EXPECT_EQ(t.step, 13) << t.text;
    shown.push_back(t.text);
  }
  for (const char* name : {"flare.plf", "damaged.plf", "cube.plm"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;

  // The light dialog's flare popup offers the flare by name.
  Element* light = Element_Create(kKindLight);
  Element_AddToScene(light);
  OpenLightDialogFor(light);
  auto* popup = FWFindControl<Popup>(LightDialog(), 62);
  ASSERT_NE(popup, nullptr);
  bool offered = false;
  for (std::int32_t i = 0; popup->GetMenu() && popup->GetMenu()->GetItem(i); ++i) {
    const FWUserOp* item = popup->GetMenu()->GetItem(i);
    offered |= std::string(item->text.Data(), item->text.Length()).find("flare.plf") != std::string::npos;
  }
  EXPECT_TRUE(offered);

  FWDeleteApp();
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kFlare), nullptr);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kModel), nullptr);
  EXPECT_EQ(LightDialog(), nullptr);
}

// A scan that runs out of memory fails the step with its alert; what the
// steps before it made goes with the failed start.
TEST_F(ProgramStartUp, AGalleryScanOutOfMemoryEndsTheStartAndTakesBackWhatTheStartMade) {
  InstallKitPlugIns();
  splash_.throwOnText = true;
  const int windowsBefore = WindowCount();
  TWApp* app = Start();
  EXPECT_FALSE(app->Started());
  EXPECT_TRUE(FWGetPlatform().startFailed);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].second, Item(kStartUpStatusList, 39));
  for (PlugInGalleryId id : {PlugInGalleryId::kFlare, PlugInGalleryId::kModel, PlugInGalleryId::kProjectFlare,
                             PlugInGalleryId::kProjectModel})
    EXPECT_EQ(PlugInGetGallery(id), nullptr);
  EXPECT_EQ(CameraDialog(), nullptr);
  EXPECT_EQ(LightDialog(), nullptr);
  EXPECT_EQ(LightingStageDialog(), nullptr);
  EXPECT_EQ(WindowCount(), windowsBefore) << "the view, layout and path windows stayed";
  // The application object does not tear down again.
  FWDeleteApp();
}

// Every window the start makes, the dialogs among them, goes with the
// teardown (checked before the application object's own end, which deletes
// whatever windows are left): a start-up line without its teardown line
// leaves one.  The application object's end tears down a second time, which
// finds nothing.
TEST_F(ProgramStartUp, TheTeardownTakesEveryWindowAndDialogTheStartMadeAndASecondFindsNothing) {
  const int windowsBefore = WindowCount();
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  EXPECT_GT(WindowCount(), windowsBefore);
  EXPECT_NE(PreviewViews::Get(), nullptr) << "the view previews look through the windows made";
  App_Teardown();
  EXPECT_EQ(WindowCount(), windowsBefore);
  EXPECT_EQ(PreviewViews::Get(), nullptr) << "and not through the windows gone";
  EXPECT_EQ(LightDialog(), nullptr);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kFlare), nullptr);
  EXPECT_EQ(gProjectFrameCurve.samples, nullptr);
  EXPECT_EQ(App_SpareElement(), nullptr);
  FWDeleteApp();
}

// The start keeps a spare element record of kind 11, outside the scene,
// named after the kind's next number; the teardown frees it.
TEST_F(ProgramStartUp, TheStartKeepsASpareElementRecordUntilTheTeardown) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  const Element* spare = App_SpareElement();
  ASSERT_NE(spare, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeKind(spare), 11);
  EXPECT_EQ(spare->next, nullptr);
  FWDynamicString name;
  Element_GetName(spare, name);
  EXPECT_NE(std::string(name.CString()).find('1'), std::string::npos) << name.CString();
  App_Teardown();
  EXPECT_EQ(App_SpareElement(), nullptr);
  FWDeleteApp();
}

// The icon step fills the icon cache, icon before picture; the teardown
// empties it.
TEST_F(ProgramStartUp, TheIconStepFillsTheIconCacheAndTheTeardownEmptiesIt) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  EXPECT_GT(CachedIconCount(), 100);
  for (std::int32_t id : {150, 600, 753}) {
    ASSERT_NE(FindCachedIcon(id), nullptr) << id;
    EXPECT_EQ(FindCachedIcon(id)->GetKind(), Atlas::MakeFourCC("cicn"));
  }
  App_Teardown();
  EXPECT_EQ(CachedIconCount(), 0);
  EXPECT_EQ(FindCachedIcon(600), nullptr);
  FWDeleteApp();
}

// New, Open and Close each forget the previous project (open, with changes
// not saved): its time markers, layer sets, live plug-ins and output
// settings.
TEST_F(ProgramStartUp, NewCloseAndOpenForgetThePreviousProject) {
  InstallKitPlugIns();
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  ImageOutputSpec fresh;
  GetDefaultImageOutputSpec(&fresh);
  const std::vector<std::uint8_t> freshSets = LayerSetBytes(LayerSetList());
  // A project with nothing in it to open later.
  files_.next = (scratch_ / "other.prj").string();
  Menu(1);
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  // A road that asks whether to save the changes is told not to.
  feedback_.answer = kAnswerSecond;

  struct Road {
    const char* name;
    std::function<void()> run;
  } roads[] = {
      {"New", [&] {
         files_.next = (scratch_ / "new.prj").string();
         Menu(1);
       }},
      {"Open", [&] {
         files_.next = (scratch_ / "other.prj").string();
         Menu(2);
       }},
      {"Close", [&] { Menu(5); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    TimeMarkers_Add(1.5, "cut");
    TimeMarkers_Add(3.0, "fade");
    ProjectLayerSets().AddForSelectionSets({7, 8});
    ProjectLayerSets().flags = 1;
    PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
    ASSERT_NE(models, nullptr);
    // An instance no element owns: the reset frees it all the same.
    GroupElement holder;
    Element_InitFull(&holder, kKindGroup);
    ASSERT_NE(PlugInInstanceCreate(*models, models->IndexOfName(FWStr<255>("cube.plm")), PlugInHostCallbackModel,
                                   &holder),
              nullptr);
    ImageOutputSpec changed = fresh;
    changed.width = 321;
    changed.formatCode = kOutputPng;
    changed.name = "changed.png";
    SetDefaultImageOutputSpec(changed);

    road.run();

    EXPECT_EQ(Layout_ModuleState().markers.size(), 0u);
    EXPECT_EQ(LayerSetBytes(ProjectLayerSets()), freshSets);
    EXPECT_EQ(LivePlugIns(), 0);
    ImageOutputSpec now;
    GetDefaultImageOutputSpec(&now);
    ExpectSameOutput(now, fresh);
    ChannelList_Free(holder.channels);
    holder.channels = nullptr;
  }
}

// New while the element dialogs show the old project's camera and light,
// selected: the dialogs and the selection let go of them before the
// elements go, and show the new project's (or nothing) after.
TEST_F(ProgramStartUp, NewWhileTheDialogsShowAndTheSelectionHoldsElementsLeavesNothingOfTheOldProject) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "first.prj").string();
  Menu(1);
  Element* light = Element_FirstOfKind(kKindLight);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(camera, nullptr);
  OpenLightDialogFor(light);
  OpenCameraDialogFor(camera);
  ASSERT_EQ(LightDialogElement(), light);
  // As a double click leaves them: selected.
  Selection_Add(camera);
  Selection_Add(light);
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "second.prj").string();
  Menu(1);
  for (Element* shown : {LightDialogElement(), CameraDialogElement()}) {
    if (!shown) continue;
    bool inScene = false;
    for (Element* e = Element_FirstOfKind(shown->kind); e; e = Element_NextOfKind(e)) inScene |= e == shown;
    EXPECT_TRUE(inScene);
  }
  // The dialogs draw what they show.
  LightDialogRebuild();
  CameraDialogRebuild();
}

}  // namespace
