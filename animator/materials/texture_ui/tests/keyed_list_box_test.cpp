// The keyed list box of the element dialogs' texture lists: finding a row's
// map among the dialog's elements, the map menus of a right click and what
// their items do, and the P key.
#include "animator/materials/texture_ui/keyed_list_box.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animator/materials/map_popup_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/application.h"
#include "framework/controls/list_box_item.h"
#include "framework/dialogs.h"
#include "framework/draw_context.h"
#include "framework/headless/headless_window_system.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/view_manager.h"

namespace {

// The fixture builds views for the list, replace and delete ids of this set, so a use of a button
// can be recognised by its id.
constexpr MapListSetup kCameraList{1100, 100, 97, 101, 98};

// A map of the element with its own id, freed with the fixture.
MapRecord* AddMap(Element* element, std::int16_t projection) {
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, 12, 1);
  // The id is what a row carries as its key and what FindMap searches for, so each map needs its
  // own.
  Atlas::ObjectNodeNewID(map);
  map->owner = element;
  map->projection = projection;
  // The first map becomes the head of the element's list and later ones go to the tail, which
  // keeps the maps in the order they were added.
  Atlas::ObjectNode* head = Element_GetTextureMaps(element);
  if (!head) {
    Element_SetTextureMaps(element, map);
  } else {
    Atlas::ObjectNode* tail = head;
    while (Atlas::ObjectNodeNext(tail)) tail = Atlas::ObjectNodeNext(tail);
    Atlas::ObjectNodeInsertAfter(tail, map);
  }
  return map;
}

// The element's list is emptied before the maps are freed, and each next link is read before its
// node goes.
void FreeMaps(Element* element) {
  Atlas::ObjectNode* n = Element_GetTextureMaps(element);
  Element_SetTextureMaps(element, nullptr);
  while (n) {
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(n);
    delete static_cast<MapRecord*>(n);
    n = next;
  }
}

// Removes a map from its element's list and frees it, as an undo replayed
// elsewhere would.
void DeleteMap(Element* element, MapRecord* map) {
  // The unlink answers the list's new head, which has to be stored back because the removed map
  // may have been the head itself.
  Element_SetTextureMaps(element, Atlas::ObjectNodeUnlink(Element_GetTextureMaps(element), map));
  delete map;
}

// Logs the two calls that open something, 1 for the texture dialog and 2 for the shader settings,
// in the order they arrive. That order matters for the menu item that does both.
class Popups : public MapPopupServices {
 public:
  void TextureDialog_OpenForMap(MapRecord* map) override { calls.push_back({1, map}); }
  void MapRecordOpenShaderSettings(MapRecord* map) override { calls.push_back({2, map}); }
  bool TextureDialog_IsCurrentMap(const MapRecord*) override { return false; }
  void TextureDialog_Refresh() override {}
  void TextureDialog_RequestImageReload() override {}
  bool MapRecordAffectsViews(const MapRecord*) override { return true; }
  struct Call {
    int what;
    MapRecord* map;
    // Lets the tests compare the whole log with an expected list.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
};

// The dialog: what its buttons were used for, with the list's selection
// at that moment.
class Host : public FWModalDialog {
 public:
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view == list) return true;  // the list's own selection notices
    // A control that is not a view is logged as 0, so an unexpected sender still shows up in the
    // log.
    used.push_back(view ? view->GetItemId() : 0);
    // The selection is taken at the moment of the use and replaces the earlier one, so it
    // describes the latest button only, while the used ids pile up.
    selectedThen.clear();
    for (std::int32_t i = 0; list && i < list->Items().Count(); ++i)
      if (list->GetItem(i)->IsSelected()) selectedThen.push_back(i);
    return true;
  }
  // Counts the right clicks that the list passes on instead of answering with a map menu.
  bool DoControlContextClick(FWEventHandler*) override { return ++defaultClicks, true; }
  ListBoxPKey* list = nullptr;
  std::vector<std::int32_t> used;
  std::vector<std::int32_t> selectedThen;
  int defaultClicks = 0;
};

class KeyedListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in desktop opener records the folders it is asked to show.
    char pattern[] = "/tmp/keyed_list_XXXXXX";
    // mkdtemp writes the final name into the pattern itself, which is why that is a local array
    // and not a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directories(folder / "bin");
    opened = folder / "opened.txt";
    // The script appends its first argument as a line of its own to opened.txt, where Opened reads
    // it back.
    std::ofstream(folder / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    std::filesystem::permissions(folder / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800));
    // The plain pointer is taken before ownership moves to the framework; the P key test injects
    // its key states through it.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    app = new FWApp;
    MapPopups::Install(&popups);
    Element_InitFull(&camera, kKindCamera);
    Element_InitFull(&world, kKindWorld);
    host = new Host;
    ASSERT_TRUE(host->CreateInRect(nullptr, FWRect(0, 0, 400, 300)));
    // Plain views stand in for the buttons. Their id and command target are what matters: using
    // one ends in Host::DoControl.
    for (std::int32_t id : {kCameraList.replaceButton, kCameraList.deleteButton}) {
      auto* button = new FWView;
      button->SetItemId(id);
      button->SetCommandTarget(host);
      host->ViewMngr().GetViewTree()->AddLastChild(button);
    }
    // The list gets the address of the fixture's variable and not its value, so a test changes the
    // dialog's element by assigning to it.
    list = new ListBoxPKey(&shown, kCameraList);
    list->Init(host, FWRect(10, 10, 300, 250));
    list->SetItemId(kCameraList.list);
    list->SetCommandTarget(host);
    host->ViewMngr().GetViewTree()->AddLastChild(list);
    host->list = list;
  }
  void TearDown() override {
    // The installed shower can hold references to locals of the finished test, so it is dropped
    // before anything else. The dialog goes before the maps its rows refer to, and the deferred
    // deletes are flushed while the application still exists.
    SetMapMenuShower(nullptr);
    delete host;
    FreeMaps(&camera);
    FreeMaps(&world);
    MapPopups::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(folder);
  }
  // The opener's arguments once `count` arrived (it runs on its own).
  std::vector<std::string> Opened(std::size_t count) {
    std::vector<std::string> lines;
    // Polls up to 500 times with waits of 10 ms, about five seconds in all. The file is read from
    // its start each round, hence the clearing. When time runs out the lines found so far are
    // returned, so a missing call fails the comparison and does not hang the test.
    for (int wait = 0; wait < 500 && lines.size() < count; ++wait) {
      lines.clear();
      std::ifstream in(opened);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
  void AddRows(std::initializer_list<MapRecord*> maps) {
    // The row's key is the map's id; no pointer to the map is stored in the row, which is what
    // lets a row outlive its map.
    for (MapRecord* m : maps) list->AddItem(FWDynamicString("map"), Atlas::ObjectNodeID(m), nullptr);
    Redraw();
  }
  // Drawing lays the rows' texts out.
  void Redraw() {
    FWDrawContext context(host);
    list->Draw(&context);
  }
  // A window point of the row's part, found by the list's own hit test.
  bool PointOn(std::int32_t row, std::int32_t part, FWPoint* out) {
    // Tries each point of the list's area and stops at the first that hits both the wanted part
    // and the wanted row, so the tests depend on no pixel positions. The rows must have been drawn
    // before.
    for (int v = 10; v < 250; ++v)
      for (int h = 10; h < 300; ++h) {
        std::int32_t slot = -1;
        FWRect cell;
        FWViewableNode* node = nullptr;
        // The point takes its vertical coordinate first.
        const FWPoint p{std::int16_t(v), std::int16_t(h)};
        if (list->HitTest(list->WindowToLocal(p), slot, cell, node) == part && slot == row) return *out = p, true;
      }
    return false;
  }
  // Hands the event straight to the list, without passing through the window's dispatch.
  bool RightClick(FWPoint where) {
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.window = host;
    e.where = where;
    e.modifiers = kContextModifier;
    return list->DoContextClick(&e);
  }
  // The menu shown and the item chosen from it.
  void Choose(std::int32_t item) {
    SetMapMenuShower([this, item](std::int32_t menu, FWPoint, FWMenuPopupPrep*) {
      shownMenus.push_back(menu);
      // The menu id goes into the upper half and the item into the lower: item 1 of menu 470 is
      // 470 * 65536 + 1 = 30801921. With item 0 the upper half is still filled, so the list has to
      // look at the lower half to see that nothing was chosen.
      return (menu << 16) | item;
    });
  }

  std::filesystem::path folder, opened;
  std::string oldPath;
  FWHeadlessWindowSystem* ws = nullptr;
  FWApp* app = nullptr;
  Popups popups;
  Element camera, world;
  // The dialog's current element as the list sees it; the camera unless a test assigns another or
  // null.
  Element* shown = &camera;
  Host* host = nullptr;
  ListBoxPKey* list = nullptr;
  std::vector<std::int32_t> shownMenus;
};

// The same list is asked three times while only the variable changes, so a map is found or missed
// purely by the element shown at that moment.
TEST_F(KeyedListBoxTest, MapsAreFoundInTheDialogsElementThenInTheFurtherOnes) {
  MapRecord* cameraMap = AddMap(&camera, 1);
  MapRecord* worldMap = AddMap(&world, 1);
  EXPECT_EQ(list->FindMap(Atlas::ObjectNodeID(cameraMap)), cameraMap);
  EXPECT_EQ(list->FindMap(Atlas::ObjectNodeID(worldMap)), nullptr);
  // The dialog's variable decides, read at each search.
  shown = &world;
  EXPECT_EQ(list->FindMap(Atlas::ObjectNodeID(worldMap)), worldMap);
  EXPECT_EQ(list->FindMap(Atlas::ObjectNodeID(cameraMap)), nullptr);
  shown = nullptr;
  EXPECT_EQ(list->FindMap(Atlas::ObjectNodeID(worldMap)), nullptr);

  // Without a slot: the further elements, null entries passed over.
  ListBoxPKey environment(nullptr, MapListSetup{1000, 5, 7, 9, 8});
  // Index 3 grows the empty vector to four entries, with nulls at 0 to 2. The later call for index
  // 1 fills one of them and must not change the size.
  environment.SetExtraElement(3, &world);
  ASSERT_EQ(environment.ExtraElements().size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(environment.ExtraElements()[std::size_t(i)], nullptr);
  environment.SetExtraElement(1, &camera);
  EXPECT_EQ(environment.ExtraElements().size(), 4u);
  EXPECT_EQ(environment.FindMap(Atlas::ObjectNodeID(worldMap)), worldMap);
  EXPECT_EQ(environment.FindMap(Atlas::ObjectNodeID(cameraMap)), cameraMap);
  // No map has this id, so the search runs past the null entries and both elements and ends with
  // null.
  EXPECT_EQ(environment.FindMap(-5), nullptr);
}

TEST_F(KeyedListBoxTest, OnlyTheIconOrTextOfAMapsRowOpensItsMenu) {
  MapRecord* image = AddMap(&camera, 1);
  MapRecord* shader = AddMap(&camera, kProjectionShaderMap);
  AddRows({image, shader});
  // Item 0 lets the menu appear and be logged without setting anything off.
  Choose(0);
  FWPoint p;
  ASSERT_TRUE(PointOn(0, FWOutlineView::kHitCheck, &p));
  EXPECT_TRUE(RightClick(p));
  EXPECT_TRUE(shownMenus.empty()) << "the check column has no map menu";
  EXPECT_EQ(host->defaultClicks, 1);
  // Row 1 is clicked before row 0, which is why the shader menu stands first in the expected list.
  // The menu follows the projection of the clicked row's map.
  ASSERT_TRUE(PointOn(1, FWOutlineView::kHitText, &p));
  EXPECT_TRUE(RightClick(p));
  ASSERT_TRUE(PointOn(0, FWOutlineView::kHitText, &p));
  EXPECT_TRUE(RightClick(p));
  EXPECT_EQ(shownMenus, (std::vector<std::int32_t>{kShaderMapMenu, kMapMenu}));
  EXPECT_TRUE(popups.calls.empty()) << "nothing chosen, nothing done";
  // A row whose map has gone gets the default click.
  list->AddItem(FWDynamicString("gone"), 987654, nullptr);
  Redraw();
  ASSERT_TRUE(PointOn(2, FWOutlineView::kHitText, &p));
  // The key 987654 belongs to none of the camera's maps, so no third menu is shown and the click
  // is passed on to the host.
  RightClick(p);
  EXPECT_EQ(shownMenus.size(), 2u);
  EXPECT_EQ(host->defaultClicks, 2);
}

// The same item number means different things in the two menus: item 3 of the shader menu opens
// the texture dialog and then the shader settings, while item 3 of the plain menu opens neither.
// Cases with an empty log include the reveal items, whose effect is visible only in the opener's
// file and is checked after the loop.
TEST_F(KeyedListBoxTest, MenuItemsActOnTheClickedMap) {
  MapRecord* image = AddMap(&camera, 1);
  MapRecord* shader = AddMap(&camera, kProjectionShaderMap);
  // Neither the images nor their folders are created on disk; only the path handed to the opener
  // counts, and it is expected to be the containing folder with a trailing slash.
  image->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder / "images" / "a.png").string().c_str()));
  shader->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder / "shaders" / "b.png").string().c_str()));
  AddRows({image, shader});
  FWPoint onImage, onShader;
  ASSERT_TRUE(PointOn(0, FWOutlineView::kHitText, &onImage));
  ASSERT_TRUE(PointOn(1, FWOutlineView::kHitText, &onShader));
  using Call = Popups::Call;
  struct Case {
    FWPoint* where;
    std::int32_t item;
    std::vector<Call> calls;
  } cases[] = {
      {&onImage, 1, {{1, image}}},   {&onImage, 6, {}},             {&onImage, 3, {}},
      {&onShader, 1, {{1, shader}}}, {&onShader, 2, {{2, shader}}}, {&onShader, 3, {{1, shader}, {2, shader}}},
      {&onShader, 7, {}},            {&onShader, 6, {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a log holds the calls of one item only.
    popups.calls.clear();
    Choose(c.item);
    RightClick(*c.where);
    EXPECT_EQ(popups.calls, c.calls) << c.item;
  }
  // The reveal items open the folders of the two maps' images.
  EXPECT_EQ(Opened(2), (std::vector<std::string>{(folder / "images/").string(), (folder / "shaders/").string()}));
  // A choice from another menu than the one shown does nothing.
  SetMapMenuShower([](std::int32_t, FWPoint, FWMenuPopupPrep*) { return (kShaderMapMenu << 16) | 1; });
  // The clicked row shows menu 470, but the answer carries 471 in its upper half. Item 1 of the
  // right menu would have opened the texture dialog, as the first case above shows.
  popups.calls.clear();
  RightClick(onImage);
  EXPECT_TRUE(popups.calls.empty());
}

TEST_F(KeyedListBoxTest, ReplaceAndDeleteUseTheDialogsButtonsWithOnlyTheClickedRowSelected) {
  MapRecord* a = AddMap(&camera, 1);
  MapRecord* b = AddMap(&camera, 1);
  MapRecord* c = AddMap(&camera, kProjectionShaderMap);
  AddRows({a, b, c});
  // Rows 0 and 2 are selected beforehand, so the click on row 1 has to drop both; otherwise the
  // button would act on three maps.
  list->SelectItem(0);
  list->SelectItem(2);
  Redraw();
  FWPoint p;
  ASSERT_TRUE(PointOn(1, FWOutlineView::kHitText, &p));
  Choose(2);
  RightClick(p);
  ASSERT_EQ(shownMenus, (std::vector<std::int32_t>{kMapMenu}));
  // Makes sure the button can be found, so that an empty log below could not be blamed on the
  // fixture.
  ASSERT_NE(host->ViewMngr().FindViewById(kCameraList.replaceButton), nullptr);
  EXPECT_EQ(host->used, (std::vector<std::int32_t>{kCameraList.replaceButton}));
  EXPECT_EQ(host->selectedThen, (std::vector<std::int32_t>{1}));
  // The selection has changed, so the list is drawn and the point looked up again before the next
  // click.
  Redraw();
  ASSERT_TRUE(PointOn(1, FWOutlineView::kHitText, &p));
  Choose(4);
  RightClick(p);
  EXPECT_EQ(host->used, (std::vector<std::int32_t>{kCameraList.replaceButton, kCameraList.deleteButton}));
  Redraw();
  ASSERT_TRUE(PointOn(2, FWOutlineView::kHitText, &p));
  // Delete is item 5 here but item 4 in the plain menu, so the choice must be read together with
  // the menu shown.
  Choose(5);  // the shader menu's delete
  RightClick(p);
  EXPECT_EQ(host->used.size(), 3u);
  EXPECT_EQ(host->used.back(), kCameraList.deleteButton);
  EXPECT_EQ(host->selectedThen, (std::vector<std::int32_t>{2}));
}

// The map is freed from inside the shower, between the click and the handling of the choice. A
// pointer found before the menu opened would be dangling by then, so the map has to be looked up
// again by its id. The click still counts as handled.
TEST_F(KeyedListBoxTest, AMapDeletedWhileTheMenuIsOpenIsNotUsed) {
  MapRecord* map = AddMap(&camera, 1);
  AddRows({map});
  FWPoint p;
  ASSERT_TRUE(PointOn(0, FWOutlineView::kHitText, &p));
  SetMapMenuShower([&](std::int32_t menu, FWPoint, FWMenuPopupPrep*) {
    DeleteMap(&camera, map);
    return (menu << 16) | 1;
  });
  EXPECT_TRUE(RightClick(p));
  EXPECT_TRUE(popups.calls.empty());
}

// The rows filled again while the menu was open (another map gone): the
// button acts on the row that now carries the clicked map, never on the
// one that took its old place; without a row for it, nothing happens.
TEST_F(KeyedListBoxTest, RowsFilledAgainWhileTheMenuIsOpenKeepTheChoiceOnTheClickedMap) {
  MapRecord* a = AddMap(&camera, 1);
  MapRecord* b = AddMap(&camera, 1);
  MapRecord* c = AddMap(&camera, 1);
  AddRows({a, b, c});
  FWPoint p;
  ASSERT_TRUE(PointOn(1, FWOutlineView::kHitText, &p));
  SetMapMenuShower([&](std::int32_t menu, FWPoint, FWMenuPopupPrep*) {
    // The rows were a, b, c with b at 1; after the refill b is at 0 and c at 1. A remembered row
    // number would therefore delete c.
    DeleteMap(&camera, a);
    list->RemoveAllItems();
    for (MapRecord* m : {b, c}) list->AddItem(FWDynamicString("map"), Atlas::ObjectNodeID(m), nullptr);
    return (menu << 16) | 4;  // Delete
  });
  RightClick(p);
  EXPECT_EQ(host->used, (std::vector<std::int32_t>{kCameraList.deleteButton}));
  EXPECT_EQ(host->selectedThen, (std::vector<std::int32_t>{0})) << "b's row, not c's";

  Redraw();
  ASSERT_TRUE(PointOn(0, FWOutlineView::kHitText, &p));
  SetMapMenuShower([&](std::int32_t menu, FWPoint, FWMenuPopupPrep*) {
    // Only c's row is left, now at index 0. The button log must stay at the single use from the
    // first half of the test.
    list->RemoveItem(0);  // b keeps its map, its row is gone
    return (menu << 16) | 4;
  });
  RightClick(p);
  EXPECT_EQ(host->used.size(), 1u) << "no row of b's to act on";
}

TEST_F(KeyedListBoxTest, WithPHeldKeysOpenTheSelectedShaderMapsSettings) {
  MapRecord* shader = AddMap(&camera, kProjectionShaderMap);
  FWEvent key;
  key.kind = kKeyDownEvent;
  // The character sits in the lowest byte and a second code in the next, which gives 0x4161. The
  // event is not a P itself.
  key.message = 'a' | ('A' << 8);
  // No rows: the outline view has nothing to handle the key with.
  EXPECT_FALSE(list->DoKeyDown(&key));
  // Holding P is a state of the window system, separate from the key event passed in, so the same
  // event gives a different answer from here on.
  ws->InjectKeyDown('P');
  EXPECT_TRUE(list->DoKeyDown(&key)) << "P held: handled, even without a row";
  EXPECT_TRUE(popups.calls.empty());
  AddRows({shader});
  list->SelectItem(0);
  // With a row selected, the row's key leads to the shader map and its settings are opened once,
  // without the texture dialog.
  EXPECT_TRUE(list->DoKeyDown(&key));
  EXPECT_EQ(popups.calls, (std::vector<Popups::Call>{{2, shader}}));
  // Released again, so that the key does not stay held in the window system.
  ws->InjectKeyUp('P');
}

// Needs neither window system nor fixture, since only titles are compared. The items are kept by
// pointer, so their text can be read after the popup has been prepared.
TEST(MapRecordPopupModify, TheFirstOldRevealItemTakesThisSystemsTitle) {
  FWOpMenu menu(0, nullptr, 0);
  auto* open = new FWOpItem("Open", 1, 0);
  auto* first = new FWOpItem("Reveal in Finder", 2, 0);
  auto* second = new FWOpItem("Reveal in Finder", 3, 0);
  menu.AppendItem(open);
  menu.AppendItem(first);
  menu.AppendItem(second);
  FWPopupMenu popup(&menu, false);
  // Two items carry the old title, to show that the change stops after the first; the second keeps
  // its text, and so does the unrelated one before them.
  MapRecordPopupModify().Prepare(&popup);
  EXPECT_EQ(std::string(open->Text().CString()), "Open");
  EXPECT_EQ(std::string(first->Text().CString()), "Show in Folder");
  EXPECT_EQ(std::string(second->Text().CString()), "Reveal in Finder");
}

}  // namespace
