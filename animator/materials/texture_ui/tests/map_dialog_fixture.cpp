#include "animator/materials/texture_ui/tests/map_dialog_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/display/drawing/region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/undo_transfers.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"
#include "framework/window.h"

std::int16_t AlertCountingUser::ShowAlert(std::int16_t, const FWString& text) {
  alerts.emplace_back(reinterpret_cast<const char*>(text.Data()), text.Length());
  return 1;
}

void MapDialogTest::SetUpTestSuite() { Scene_Start(); }

void MapDialogTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800));
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  char pattern[] = "/tmp/map_dialog_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  temp = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(temp.c_str()));
  resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  UserFeedback::Install(&user);
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(16);
  Element_ResetRegistry();
  Element_RegisterKind(kKindGroup);  // undo names the owner by its kind and place
  app = new FWApp;
  Element_InitFull(&group, kKindGroup);
  RegionSetBox(&group.source.extent, 0, 0, 0, 4, 2, 6);
  Element_AddToScene(&group);
}

void MapDialogTest::TearDown() {
  ChannelList_FreeAll(Element_GetChannels(&group));
  Element_SetChannels(&group, nullptr);
  ElementList_Remove(&group);
  Element_ResetRegistry();
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  UserFeedback::Install(nullptr);
  CloseResourceFile(resources);
  Atlas::FS_ClearFolderRegistry();
  std::filesystem::remove_all(temp);
}

void MapDialogTest::Keys(std::initializer_list<std::uint16_t> keys) {
  ws->SetFocus(0);
  for (std::uint16_t k : keys) {
    ws->InjectKeyDown(k);
    ws->InjectKeyUp(k);
  }
}

std::string MapDialogTest::Field(FWWindow* w, std::int32_t id) {
  FWStr<255> text;
  FWGetEditTextString(w, id, text);
  return std::string(reinterpret_cast<const char*>(text.Data()), text.Length());
}

void MapDialogTest::Type(FWWindow* w, std::int32_t id, const char* text) {
  FWSetEditTextString(w, id, FWStr<255>(text), nullptr);
  w->HandleControl(w->ViewMngr().FindViewById(id));
}
