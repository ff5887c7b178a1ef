/*
 * Builds and takes down a live material dialog for each test and gives the tests helpers to act on
 * it as a user would. SetUp goes from the outside in: window system, temporary folders, resources,
 * element kinds, services, undo ring, application, and the dialog last. Add and AddMap make the
 * scene data and record each element in a shared list, which TearDown walks to free it. Input
 * helpers change a control and then pass it to the dialog, while Drain empties the change queue so
 * that a test sees the changes it caused itself.
 */
#include "animator/materials/surfaces/material_dialog/tests/material_dialog_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/undo_transfers.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/handoff/material_paste.h"
#include "animator/materials/texture_ui/texture_lists.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/materials_services.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/map_record.h"
#include "animator/scene/material_channel_services.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/object_list.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/static_text.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
// Services are installed by address, so these have static storage and outlive each test; TearDown
// installs null in their place.
MaterialChannelSlot surfaceChannels;
MapMaterialsSlot materials;
}

// Each table row is read through the first accessor it has: real, then integer, then colour. A row
// with neither of the first two must therefore have a colour accessor, since that branch does not
// check.
void ExpectSameSurfaceFields(MaterialRecord& a, MaterialRecord& b) {
  for (const SurfaceRecordField& f : SurfaceRecordFields()) {
    SCOPED_TRACE(f.channel);
    if (f.real) {
      EXPECT_NEAR(*f.real(a), *f.real(b), 1e-6);
    } else if (f.integer) {
      EXPECT_EQ(*f.integer(a), *f.integer(b));
    } else {
      EXPECT_FLOAT_EQ(f.colour(a)->red, f.colour(b)->red);
      EXPECT_FLOAT_EQ(f.colour(a)->green, f.colour(b)->green);
      EXPECT_FLOAT_EQ(f.colour(a)->blue, f.colour(b)->blue);
    }
  }
}

// The first list must not be empty: two elements without maps fail here instead of passing as
// equal.
void ExpectSameMaps(Element* a, Element* b) {
  Atlas::ObjectNode* m = Element_GetTextureMaps(a);
  Atlas::ObjectNode* n = Element_GetTextureMaps(b);
  ASSERT_TRUE(m) << "a material with maps";
  // The loop runs while either list has a node, so a difference in length is caught. With two maps
  // against one, pass 1 has m set and n null, and the assertion ends the comparison before n is
  // read.
  for (int i = 0; m || n; m = m ? m->next : nullptr, n = n ? n->next : nullptr, ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(m && n) << "as many maps";
    const auto* x = static_cast<MapRecord*>(m);
    const auto* y = static_cast<MapRecord*>(n);
    EXPECT_EQ(x->role, y->role);
    EXPECT_EQ(x->mapType, y->mapType);
    EXPECT_EQ(x->imageFile, y->imageFile);
  }
}

std::int16_t CountingUser::ShowAlert(std::int16_t, const FWString& text) {
  alerts.emplace_back(reinterpret_cast<const char*>(text.Data()), text.Length());
  return 1;
}

void MaterialDialogTest::SetUpTestSuite() { Scene_Start(); }

void MaterialDialogTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1600, 1200));
  // The raw pointer is taken before the move empties the unique_ptr; it is good until TearDown
  // replaces the window system.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/material_dialog_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  temp = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(temp.c_str()));
  Atlas::FS_RegisterFolder(1004, Atlas::FS_Locator(temp.c_str()));
  std::filesystem::create_directory(temp + "/Materials");
  Atlas::FS_RegisterFolder(1002, Atlas::FS_Locator((temp + "/Materials").c_str()));
  resources = scene_test::OpenProgramResources();
  // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
  // resources and the application before it releases them.
  ASSERT_NE(resources, 0);
  Element_ResetRegistry();
  for (std::int32_t kind : {kKindGroup, kKindMaterial, kKindCamera}) Element_RegisterKind(kind);
  Element_SetKindRoutines(kKindMaterial, &Material_KindRoutines());
  Kind_SetChannelTable(kKindMaterial, &Material_ChannelTable());
  MaterialChannels::Install(&surfaceChannels);
  Materials::Install(&materials);
  UserFeedback::Install(&user);
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(16);
  MapListProvider_Install();
  app = new FWApp;
  ASSERT_TRUE(InitMaterialDialog());
  ASSERT_NE(MaterialDialog(), nullptr);
  // Discards any changes posted during the setup, so the first Drain in a test does not return
  // them.
  Drain();
}

void MaterialDialogTest::TearDown() {
  DestroyMaterialDialog();
  for (auto e = made.rbegin(); e != made.rend(); ++e) {
    // The maps are detached before they are freed, so the element never points at freed records
    // while it is removed and deleted.
    Atlas::ObjectNode* maps = Element_GetTextureMaps(*e);
    Element_SetTextureMaps(*e, nullptr);
    MapRecordListFree(maps);
    ElementList_Remove(*e);
    Element_Delete(*e);
  }
  Drain();
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  MapListProvider_Uninstall();
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  UserFeedback::Install(nullptr);
  MaterialChannels::Install(nullptr);
  Materials::Install(nullptr);
  Element_ResetRegistry();
  if (resources) CloseResourceFile(resources);
  Atlas::FS_ClearFolderRegistry();
  std::filesystem::remove_all(temp);
  FWSetWindowSystem(nullptr);
}

// The element is deleted by TearDown, newest first, so a test must not delete it itself.
Element* MaterialDialogTest::Add(std::int32_t kind, const char* name) {
  Element* e = name ? Element_CreateNamed(kind, FWDynamicString(name)) : Element_Create(kind);
  ElementList_Insert(e, kInsertEnd);
  made.push_back(e);
  return e;
}

MapRecord* MaterialDialogTest::AddMap(Element* owner, std::int16_t role, std::int16_t type, std::int16_t projection) {
  // Projection comes before type here, the reverse of this helper's own parameters. Both are
  // 16-bit integers, so a swap would compile unnoticed.
  MapRecord* map = MapRecordCreate(owner, role, projection, type, 3, nullptr);
  Element_SetTextureMaps(owner, Atlas::ListAppend(Element_GetTextureMaps(owner), map));
  return map;
}

void MaterialDialogTest::Open(Element* e) {
  OpenMaterialDialogFor(e);
  Drain();
}

std::vector<PostedChange> MaterialDialogTest::Drain() {
  std::vector<PostedChange> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back({m.code, m.object, m.mask});
  return out;
}

void MaterialDialogTest::Keys(std::initializer_list<std::uint16_t> keys) {
  ws->SetFocus(0);
  for (std::uint16_t k : keys) {
    ws->InjectKeyDown(k);
    ws->InjectKeyUp(k);
  }
}

void MaterialDialogTest::Type(std::int32_t id, const char* text) {
  FWSetEditTextString(D(), id, FWStr<255>(text), nullptr);
  D()->HandleControl(D()->ViewMngr().FindViewById(id));
}

void MaterialDialogTest::Check(std::int32_t id, bool on) {
  FWSetCheckBoxValue(D(), id, on, nullptr);
  D()->DoControl(D()->ViewMngr().FindViewById(id));
}

void MaterialDialogTest::Slide(std::int32_t id, double value) {
  // The value is narrowed to float, so 0.1 arrives as about 0.100000001 and needs a tolerance when
  // compared.
  Dialog_SetSliderValueFloat(D(), id, float(value));
  D()->DoControl(D()->ViewMngr().FindViewById(id));
}

void MaterialDialogTest::Use(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }

std::string MaterialDialogTest::Text(std::int32_t id) { return FWGetStaticText(D(), id).CString(); }

double MaterialDialogTest::Number(std::int32_t id) { return FWGetEditTextFloat(D(), id); }

double MaterialDialogTest::Scalar(Element* e, std::int32_t channel) {
  // If the read leaves v untouched, the caller gets -1.
  double v = -1;
  Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), channel), ValueTypeDouble, &v);
  return v;
}

void MaterialDialogOverTextureLists::SetUp() {
  MaterialDialogTest::SetUp();
  // The base has already built a dialog over the other list provider, so that dialog goes before
  // its provider is exchanged, and a new one is made once the replacements are in place.
  DestroyMaterialDialog();
  MapListProvider_Uninstall();
  TextureLists_Install();
  MaterialClipboardPaste_Install();
  ASSERT_TRUE(InitMaterialDialog());
  ASSERT_NE(D(), nullptr);
}

void MaterialDialogOverTextureLists::TearDown() {
  DestroyMaterialDialog();
  MaterialClipboardPaste_Uninstall();
  TextureLists_Uninstall();
  // The base destroys the dialog and uninstalls the map list provider again, so both calls have to
  // accept finding nothing left to do.
  MaterialDialogTest::TearDown();
}
