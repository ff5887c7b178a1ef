// The world dialog, headless, on a new world: the fog fields' sign rule,
// the colour buttons that switch their part on, the option word, fog curve
// and colour source undone through the scene's replay, the preview's
// curves, the texture slots, and the glow layers deleted, reordered and
// edited with undo.
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"

#include <gtest/gtest.h>

#include "animator/scene/scene_owner_services.h"

#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/files/undo_transfers.h"
#include "animator/materials/map_list_services.h"
#include "animator/media/vid_file_locator.h"
#include "animator/rigging/commands/world_texture_drop.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/map_record.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/scene/world_record.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/glow_layers.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/preview_controls.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogWorld;

// The materials' map lists as far as the world's slots use them: plain
// lists in the placeholders, and each image added as a map of the type.
class SlotLists : public MapListServices {
 public:
  // Stands in for the real texture list: a bare list box in the placeholder's frame, or 100 by 100
  // at the origin when the dialog has no such placeholder. It carries the item id from the setup,
  // which is how List() and Rows() find it later.
  ListBox* TextureListCreate(FWWindow* dialog, Element* const*, const MapListSetup& setup, CTextureDrop*,
                             ListBox*) override {
    FWView* placeholder = dialog->ViewMngr().FindViewById(setup.placeholder);
    auto* list = new ListBox;
    list->Init(dialog, placeholder ? placeholder->GetFrame() : FWRect(0, 0, 100, 100));
    list->SetItemId(setup.list);
    dialog->ViewMngr().GetViewTree()->AddLastChild(list);
    return list;
  }
  // The empty overrides from here on let the dialog call them without effect, so checks, order and
  // selection in a texture list change no map in these tests.
  void TextureListCreatePlain(FWWindow*, std::int32_t, std::int32_t) override {}
  void TextureListRefreshItems(Element*, FWWindow*, std::int32_t) override {}
  void TextureListApplyOnChecks(Element*, FWWindow*, std::int32_t) override {}
  void TextureListApplyFlagChecks(Element*, FWWindow*, std::int32_t) override {}
  void TextureListApplyOrder(Element*, FWWindow*, std::int32_t) override {}
  bool TextureListMarkSelected(Element*, FWWindow*, std::int32_t) override { return false; }
  void MapRecordListClearMarks(Element*) override {}
  void TextureListCopySelected(Element*, FWWindow*, std::int32_t) override {}
  bool TextureListDeleteSelected(Element*, FWWindow*, std::int32_t) override { return false; }
  bool TextureListReplaceSelectedImages(Element*, FWWindow*, std::int32_t) override { return false; }
  Atlas::ObjectNode* TextureListGetSelectedMap(Element*, FWWindow*, std::int32_t) override { return nullptr; }
  Atlas::ObjectNode* MapRecordAddFromChosenFile(Element*, std::int32_t, std::int16_t, std::int32_t) override {
    return nullptr;
  }
  // Makes a map that belongs to the element and records the file's locator without opening it, so
  // the path need not lead to an image. The mapType given here is what MapsOfType() counts.
  MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator& file, Element* element, std::int16_t,
                                  std::int16_t mapType, std::int16_t) override {
    auto* map = new MapRecord;
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
    Atlas::ObjectNodeNewID(map);
    map->mapType = mapType;
    map->owner = element;
    map->imageFile = file;
    // The first map becomes the head of the element's chain and later ones go after the last, so
    // maps keep the order in which they were added.
    if (Atlas::ObjectNode* head = Element_GetTextureMaps(element))
      Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    else
      Element_SetTextureMaps(element, map);
    return map;
  }
  bool MapRecordCopyFileRef(const Atlas::ObjectNode*, VideoImage::Vid_FileLocator*) override { return false; }
  std::int16_t MapRecordGetIconID(const Atlas::ObjectNode*) override { return 0; }
  void TextureDialog_OpenForMap(Atlas::ObjectNode*) override {}
  void AddMapsToElement(Element*, Atlas::ObjectNode*, Channel*, std::int16_t, std::int16_t, std::int32_t) override {}
  bool TextureDropCanAccept(FWDragBundle*) override { return false; }
  bool TextureDropReceive(CTextureDrop&, FWDragBundle*, ListBox*) override { return false; }
  bool TextureDropBeginDrag(CTextureDrop&, FWEvent*, ListBox*) override { return false; }
};

class WorldDialogTest : public rigging_test::RiggingDialogTest {
 protected:
  // The map lists, the glow layers' undo and the worlds are installed before the dialog is
  // created, because creating it calls on the map list services. The world is then opened in its
  // editor slot and the queued notices delivered before the test checks that the dialog shows it.
  void SetUp() override {
    RiggingDialogTest::SetUp();
    MapLists::Install(&lists_);
    GlowLayers_InstallUndo();
    Worlds_Install();
    ASSERT_TRUE(AddCachedIcon(41));  // as the program's start-up caches it
    ASSERT_TRUE(WorldDialogCreate());
    ASSERT_NE(WorldDialog(), nullptr);
    WorldDialog_Install();
    world_ = Add(kKindWorld);
    ASSERT_NE(World_Record(world_), nullptr);
    ASSERT_TRUE(OpenInEditorSlot<WorldEditorTag>(world_));
    DeliverNotices();
    ASSERT_EQ(WorldDialog()->ShownElement(), world_);
  }
  void TearDown() override {
    // The maps the slots' double made go here: freeing them with the world
    // asks for the materials.
    for (Atlas::ObjectNode* m = Element_GetTextureMaps(world_); m;) {
      // The next pointer is read first because the record that holds it is deleted on the
      // following line.
      Atlas::ObjectNode* next = Atlas::ObjectNodeNext(m);
      delete static_cast<MapRecord*>(m);
      m = next;
    }
    // The world is still alive and is deleted by the base TearDown below, so its chain must be
    // empty by then or it would lead to freed maps.
    Element_SetTextureMaps(world_, nullptr);
    WorldEditor::Install(nullptr);
    WorldDialogDestroy();
    FreeIconCache();
    GlowLayers_FreeAll();
    Undo_SetGlowLayers(nullptr);
    // lists_ is a member of the test, so the services must let go of it before the test object
    // ends.
    MapLists::Install(nullptr);
    RiggingDialogTest::TearDown();
  }
  static D& Dialog() { return *WorldDialog(); }
  // Setting the string only fills the field. The HandleControl call is what makes the dialog take
  // the text into the world or the layer.
  static void Type(std::int32_t item, const char* text) {
    FWSetEditTextString(&Dialog(), item, FWStr<255>(text), nullptr);
    Dialog().HandleControl(Dialog().ViewMngr().FindViewById(item));
  }
  static void Click(std::int32_t item) { Dialog().DoControl(Dialog().ViewMngr().FindViewById(item)); }
  // The curve at time 0 (the current values wait for the scene's evaluation).
  double Value(std::int32_t id) const {
    // Evaluates the world's own channel directly instead of reading a stored value. The result
    // starts at 0, so a test that expects 0 should first see another value, as the fog start test
    // does with 7.
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(world_), id), &t, ValueTypeDouble, &v);
    return v;
  }
  // Packs the four channel bytes with alpha highest, the same layout the colour buttons take:
  // bytes FF 80 80 80 give 0xFF808080.
  std::uint32_t Colour(std::int32_t id) const {
    ChannelTiming t;
    t.mode = 2;
    std::uint8_t argb[4] = {};
    Channel_Evaluate(Channel_FindById(Element_GetChannels(world_), id), &t, ValueTypeColour, argb);
    return std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
  }
  WorldElement* W() const { return World_Record(world_); }

  // A layer of the world with its radius and intensity channels.
  GlowLayer* AddLayer(const char* name) {
    // The new layer has radius 2 and intensity 1, the values the undo tests expect to return to.
    // The element is set before the channels are created, since those channels are put on the
    // world, where WorldChannel() finds them by the ids kept in the layer.
    const FWStr<255> text(name);
    GlowLayer* layer = GlowLayer_New(&text, 2, 1);
    Atlas::ObjectNodeNewID(layer);
    GlowLayer_SetElement(layer, world_);
    GlowLayer_CreateChannels(layer, false);
    GlowLayers_Append(layer);
    return layer;
  }
  // Reads the names along the layer chain itself, so comparing this with Rows() tells a change in
  // the layers from a change in the list on screen.
  static std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    for (auto* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
      names.emplace_back(l->name.Data(), l->name.Length());
    return names;
  }
  // Null when the dialog has no item with this id or the item is not a list box. Rows() uses the
  // result directly, so its id must be that of an existing list.
  static ListBox* List(std::int32_t id) { return dynamic_cast<ListBox*>(Dialog().ViewMngr().FindViewById(id)); }
  static std::vector<std::string> Rows(std::int32_t id) {
    std::vector<std::string> rows;
    for (ListNode<ListBoxItem>* n = List(id)->Items().Head(); n; n = n->next)
      rows.emplace_back(n->item->GetText().Data(), n->item->GetText().Length());
    return rows;
  }
  // Gives the first layer with the name, or null. The tests look a layer up again after an undo
  // instead of using a pointer taken before the layer was deleted.
  static GlowLayer* Named(const char* name) {
    for (auto* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
      if (std::string(l->name.Data(), l->name.Length()) == name) return l;
    return nullptr;
  }
  Channel* WorldChannel(std::int32_t id) const { return Channel_FindById(Element_GetChannels(world_), id); }
  std::int32_t MapsOfType(std::int16_t type) const {
    std::int32_t n = 0;
    for (Atlas::ObjectNode* m = Element_GetTextureMaps(world_); m; m = Atlas::ObjectNodeNext(m))
      n += static_cast<MapRecord*>(m)->mapType == type;
    return n;
  }

  SlotLists lists_;
  Element* world_ = nullptr;
};

// A negative entry is stored as 0, not refused: -5 typed over 7 gives 0, where a refused entry
// would have left 7. The closing undo takes back only the latest edit, which returns the end
// amount from 0.5 to 1.
TEST_F(WorldDialogTest, FogFieldsTakeNoNegative) {
  Type(D::kFogStart, "7");
  ASSERT_EQ(Value(2100), 7.0);
  Type(D::kFogStart, "-5");
  EXPECT_EQ(Value(2100), 0.0);
  Type(D::kFogEnd, "20");
  EXPECT_EQ(Value(2110), 20.0);
  Type(D::kFogEndAmount, "0.5");
  EXPECT_EQ(Value(2130), 0.5);
  Undo_PerformStep();
  EXPECT_EQ(Value(2130), 1.0);
}

// Choosing a colour for a part that is off must also set the part's bit in the option word and its
// check box. Both changes share one undo step, so a single undo restores the old colour and clears
// the bit again.
TEST_F(WorldDialogTest, AColourSwitchesItsPartOnInOneStep) {
  struct Case {
    const char* what;
    std::int32_t button, check, channel;
    std::int32_t bit;
  };
  const Case cases[] = {
      {"fog", D::kFogColour, D::kFogOn, 2140, 1},
      {"background", D::kBackgroundColour, D::kBackgroundOn, 2410, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t before = Colour(c.channel);
    // The bit has to be clear at the start, or finding it set after the click would prove nothing.
    ASSERT_EQ(W()->optionWord & c.bit, 0);
    const std::int32_t depth = Undo_Depth();
    FWSetColorButtonColor(&Dialog(), c.button, 0xFF808080, nullptr);
    Click(c.button);
    EXPECT_EQ(Colour(c.channel), 0xFF808080u);
    EXPECT_EQ(W()->optionWord & c.bit, c.bit);
    EXPECT_TRUE(FWGetCheckBoxValue(&Dialog(), c.check));
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    EXPECT_EQ(Colour(c.channel), before);
    EXPECT_EQ(W()->optionWord & c.bit, 0);
  }
}

// Each case changes one field of the world's record through its control, then undoes it. The value
// before is read from the record, so no default is written here, but the popup entries 3 and 2
// must differ from what the new world holds or the inequality check fails.
TEST_F(WorldDialogTest, RecordFieldsUndo) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<std::int32_t()> read;
  };
  auto popup = [](std::int32_t item, std::int32_t entry) {
    FWSetPopupValue(&Dialog(), item, entry, nullptr);
    Click(item);
  };
  auto check = [](std::int32_t item) {
    FWSetCheckBoxValue(&Dialog(), item, true, nullptr);
    Click(item);
  };
  // The closures hold popup and check by reference, which is sound because the table is used only
  // inside this function, while both lambdas exist.
  const Case cases[] = {
      {"fog on", [&] { check(D::kFogOn); }, [this] { return W()->optionWord; }},
      {"background on", [&] { check(D::kBackgroundOn); }, [this] { return W()->optionWord; }},
      {"fog curve", [&] { popup(D::kFogType, 3); }, [this] { return std::int32_t(W()->fogType); }},
      {"colour source", [&] { popup(D::kFogColourSource, 2); }, [this] { return std::int32_t(W()->fogColourSource); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = c.read();
    c.change();
    EXPECT_NE(c.read(), before);
    Undo_PerformStep();
    EXPECT_EQ(c.read(), before);
  }
}

// Each curve is checked halfway between start and end, with amounts 0.2 and 0.8. Entry 1 covers 1
// - exp(-0.5), about 0.393 of the way, so the preview must give 0.2 + 0.393 * 0.6, about 0.436.
// Entry 2 covers about 0.707 and gives about 0.624.
TEST_F(WorldDialogTest, ThePreviewDrawsTheChosenCurveBetweenTheAmounts) {
  struct Case {
    std::int32_t entry;  // of popup 12
    double fraction;     // of the way from start to end amount at d = 0.5
  };
  const Case cases[] = {
      {0, 0.5},
      {1, 1 - std::exp(-0.5)},  // scaled into the amounts like the others
      {2, std::sqrt(0.5)},
      {3, std::sqrt(0.75)},
  };
  const float s = 0.2f, e = 0.8f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    FWSetPopupValue(&Dialog(), D::kFogType, c.entry, nullptr);
    Click(D::kFogType);
    ASSERT_NE(Dialog().FogPreview(), nullptr);
    EXPECT_NEAR(Dialog().FogPreview()->GetCurve()(0.5f, s, e), s + c.fraction * (e - s), 1e-4);
    EXPECT_FLOAT_EQ(Dialog().FogPreview()->GetCurve()(-1, s, e), s) << "before the start: the start amount";
  }
  // The latest step is the change from entry 2 to entry 3, so undoing it brings back the square
  // root curve. Fill() runs before the check so that the preview takes up the restored type.
  Undo_PerformStep();
  Dialog().Fill();
  EXPECT_NEAR(Dialog().FogPreview()->GetCurve()(0.5f, s, e), s + std::sqrt(0.5) * (e - s), 1e-4)
      << "the undone type's curve is shown again";
}

// Compares image pointers, so the lists must use the very image held in the icon cache, not an
// equal copy. SlotLists sets no images when it creates a list, so image 5 has to be set after
// that. SetUp cached icon 41 before the dialog was made.
TEST_F(WorldDialogTest, TheTextureListsDrawTheirFirstMarkWithTheWorldsIcon) {
  DiskImage* mark = FindCachedIcon(41);
  ASSERT_NE(mark, nullptr) << "the resource file holds icon 41";
  EXPECT_EQ(mark->Width(), 11);
  for (std::int32_t id : {1024, 1030, 1036}) {
    SCOPED_TRACE(id);
    ASSERT_NE(List(id), nullptr);
    EXPECT_EQ(List(id)->GetImage(5), mark);
    EXPECT_NE(List(id)->GetImage(6), mark) << "the check mark stays the framework's";
  }
}

// The list an image lands on decides its map type: list 1030 gives type 19 and list 1036 gives
// type 20. Each image must show up both as a map on the world and as a row in that list alone.
TEST_F(WorldDialogTest, ImagesJoinTheSlotTheyLandOn) {
  const VideoImage::Vid_FileLocator files[2] = {VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/a.png")),
                                                 VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/b.png"))};
  ASSERT_NE(Dialog().TextureDrop(), nullptr);
  Dialog().TextureDrop()->DropImages(files, 2, 1030);
  EXPECT_EQ(MapsOfType(19), 2);
  EXPECT_EQ(Rows(1030).size(), 2u);
  EXPECT_TRUE(Rows(1024).empty());

  // With -1 as the slot, the images go to the slot of the page on show. Page 0 has none, so the
  // count stays at the two maps dropped before.
  ASSERT_EQ(WorldDialogCurrentPage(), 0);
  WorldDialogAddImages(files, 1, -1);
  EXPECT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(world_)), 2) << "no current slot: nothing added";
  // The 20 is the map type counted further down, not a page index: the page it brings up is page
  // 3.
  WorldDialogShowPage(20);
  EXPECT_EQ(WorldDialogCurrentPage(), 3);
  // Starts as true so that the false checked below must have been written by the call. It turns
  // true once the page's slot has a map.
  bool holds = true;
  EXPECT_EQ(WorldDialogPageState(&holds), 3);
  EXPECT_FALSE(holds);
  WorldDialogAddImages(files, 1, -1);
  EXPECT_EQ(MapsOfType(20), 1);
  EXPECT_EQ(Rows(1036).size(), 1u);
  EXPECT_EQ(WorldDialogPageState(&holds), 3);
  EXPECT_TRUE(holds);
}

// Deletes the first and third of three layers at once and expects one undo to restore everything
// that hung on them: their places in the order, their channels with the keys, and their members.
TEST_F(WorldDialogTest, DeletedGlowLayersComeBackWholeWithUndo) {
  GlowLayer* fire = AddLayer("Fire");
  AddLayer("Ice");
  GlowLayer* mist = AddLayer("Mist");
  GlowLayer_AddMember(fire, world_);
  Channel* radius = WorldChannel(fire->radiusChannel);
  ASSERT_NE(radius, nullptr);
  const double seven = 7, nine = 9;
  // Keys of 7 at time 1 and 9 at time 2 make the radius 8 at time 1.5. Only the restored keys give
  // that value, since a bare channel would hold the layer's starting radius of 2.
  Channel_InsertKey(radius, 1.0, ValueTypeDouble, &seven);
  Channel_InsertKey(radius, 2.0, ValueTypeDouble, &nine);
  // The channel ids are copied out now because the layers they are read from are about to be
  // deleted.
  const std::int32_t gone[] = {fire->folderChannel, fire->radiusChannel, mist->folderChannel, mist->intensityChannel};
  Dialog().Fill();
  ASSERT_EQ(Rows(D::kGlowList), (std::vector<std::string>{"Fire", "Ice", "Mist"}));
  List(D::kGlowList)->SelectItem(0);
  List(D::kGlowList)->SelectItem(2);

  const std::int32_t depth = Undo_Depth();
  Click(D::kGlowDelete);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Ice"}));
  EXPECT_EQ(Rows(D::kGlowList), (std::vector<std::string>{"Ice"}));
  for (std::int32_t id : gone) EXPECT_EQ(WorldChannel(id), nullptr) << id;
  // Two layers went, but the depth grows by one, so the single undo below must bring both back.
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Undo_PerformStep();
  DeliverNotices();
  Dialog().Fill();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Fire", "Ice", "Mist"}));
  EXPECT_EQ(Rows(D::kGlowList), (std::vector<std::string>{"Fire", "Ice", "Mist"}));
  for (std::int32_t id : gone) EXPECT_NE(WorldChannel(id), nullptr) << id;
  fire = Named("Fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(fire, 1.5), 8) << "the channel's keys are back";
  ASSERT_EQ(GlowLayer_MemberCount(fire), 1);
  EXPECT_EQ(fire->members[0].element, world_);
}

// Plays a drag by moving the row in the list box first and then sending the event that the list
// would send. The layers take their new order from the rows only when that event arrives, and no
// layer may keep the marked flag afterwards.
TEST_F(WorldDialogTest, ARowDraggedToTheTopMakesItsLayerTheFirst) {
  AddLayer("Fire");
  AddLayer("Ice");
  AddLayer("Mist");
  Dialog().Fill();
  ListBox* box = List(D::kGlowList);
  ListBoxItem* last = box->GetItem(2);
  // The row leaves the list before it is put back in. Item 0 is still Fire at that point, so Mist
  // lands in front of it.
  last->Detach();
  last->MoveBefore(box->GetItem(0));
  ASSERT_EQ(Rows(D::kGlowList), (std::vector<std::string>{"Mist", "Fire", "Ice"}));
  Dialog().GlowListEvent(kOutlineRowsMoved);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Mist", "Fire", "Ice"}));
  for (auto* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
    EXPECT_EQ(l->flags & kGlowLayerMarked, 0u);
  Undo_PerformStep();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Fire", "Ice", "Mist"}));
}

// Makes three edits to one layer, radius, intensity and the enabled switch, each its own undo
// step. The undos at the end therefore run backwards: the switch first, then the intensity to 1,
// then the radius to 2.
TEST_F(WorldDialogTest, TheSelectedLayersValuesAndSwitchUndo) {
  AddLayer("Fire");
  Dialog().Fill();
  EXPECT_FALSE(Dialog().ViewMngr().FindViewById(D::kGlowRadius)->IsVisible()) << "no layer selected";
  List(D::kGlowList)->SelectItem(0);
  // Selecting the row in code does not count as the event, so it is sent by hand. The value fields
  // become visible on it.
  Dialog().GlowListEvent(kOutlineSelectionChanged);
  EXPECT_TRUE(Dialog().ViewMngr().FindViewById(D::kGlowRadius)->IsVisible());

  Type(D::kGlowRadius, "5");
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(Named("Fire"), 0), 5);
  Dialog().Fill();  // as the edit's change notice does
  EXPECT_TRUE(List(D::kGlowList)->HasSelection()) << "a refill keeps the selected layer";
  Type(D::kGlowIntensity, "-3");
  EXPECT_DOUBLE_EQ(GlowLayer_IntensityAt(Named("Fire"), 0), 0) << "no negative intensity";
  // The row's check is set first because the handler reads it from the row and carries it into the
  // layer's enabled flag.
  List(D::kGlowList)->GetItem(0)->SetChecked(false);
  Dialog().GlowListEvent(kOutlineChecksChanged);
  EXPECT_EQ(Named("Fire")->flags & kGlowLayerEnabled, 0u);

  Undo_PerformStep();
  EXPECT_EQ(Named("Fire")->flags & kGlowLayerEnabled, kGlowLayerEnabled);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(GlowLayer_IntensityAt(Named("Fire"), 0), 1);
  Undo_PerformStep();
  // The radius is kept both in the layer's own field and in its channel, so the undo must restore
  // the two together.
  EXPECT_DOUBLE_EQ(Named("Fire")->radius, 2);
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(Named("Fire"), 0), 2);
}


// An element of a layer deleted while the dialog shows the layer's members:
// no row names it, and Undo puts it back in the layer.  The layers deleted
// and undone again and again come back each time.
TEST_F(WorldDialogTest, ADeletedMemberLeavesItsLayersAndUndoBringsItBack) {
  // The program's removal owners, as far as the glow layers go.
  class Owners : public SceneOwnerServices {
    // The leading :: is needed: without it the name would mean this method, which would then call
    // itself without end.
    void GlowLayers_ForgetElement(Element* e, bool recordUndo) override { ::GlowLayers_ForgetElement(e, recordUndo); }
  } owners;
  SceneOwners::Install(&owners);
  GlowLayer* fire = AddLayer("Fire");
  AddLayer("Ice");
  Element* lamp = Add(kKindGroup);
  Element_SetName(lamp, FWDynamicString("Lamp"));
  // Lamp is in both layers and is Fire's first member, with the world second. That lets the test
  // check later that undo restores the place as well as the membership.
  GlowLayer_AddMember(fire, lamp);
  GlowLayer_AddMember(Named("Ice"), lamp);
  GlowLayer_AddMember(fire, world_);
  Dialog().Fill();
  List(D::kGlowList)->SelectItem(0);
  Dialog().GlowListEvent(kOutlineSelectionChanged);
  ASSERT_EQ(Rows(D::kMemberList).size(), 2u);

  // The bracket gathers the removal of the element and its loss from both layers into one step,
  // which the single undo below reverses.
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(lamp, true));
  Undo_EndStep();
  DeliverNotices();
  Dialog().Fill();
  EXPECT_EQ(GlowLayer_MemberCount(Named("Fire")), 1);
  EXPECT_EQ(GlowLayer_MemberCount(Named("Ice")), 0);
  EXPECT_EQ(Rows(D::kMemberList).size(), 1u);

  Undo_PerformStep();
  DeliverNotices();
  Dialog().Fill();
  // Asserted, not merely expected, because members[0] is read just below. The name is taken
  // through the layer's member, which shows that the entry leads to the restored element.
  ASSERT_EQ(GlowLayer_MemberCount(Named("Fire")), 2);
  EXPECT_EQ(GlowLayer_MemberCount(Named("Ice")), 1);
  FWDynamicString name;
  Element_GetName(Named("Fire")->members[0].element, name);
  EXPECT_STREQ(name.CString(), "Lamp");

  // Each round deletes both layers and undoes it, so every later round works on layers that an
  // undo has already brought back. A member count of 2 for Fire each time shows that nothing is
  // lost or doubled on the way.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    Dialog().Fill();
    List(D::kGlowList)->SelectItem(0);
    List(D::kGlowList)->SelectItem(1);
    Click(D::kGlowDelete);
    ASSERT_TRUE(LayerNames().empty());
    Undo_PerformStep();
    DeliverNotices();
    Dialog().Fill();
    EXPECT_EQ(Rows(D::kGlowList), (std::vector<std::string>{"Fire", "Ice"}));
    EXPECT_EQ(GlowLayer_MemberCount(Named("Fire")), 2);
  }
  // owners is local to this test, so the pointer to it is taken out before the function ends and
  // TearDown deletes the remaining elements.
  SceneOwners::Install(nullptr);
}

}  // namespace
