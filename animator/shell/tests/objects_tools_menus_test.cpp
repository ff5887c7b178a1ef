// The Objects and Element Tools menus' items that run the tools palette's
// buttons, while the selection holds what the buttons act on;
// and the Tools menu, whose items set the tools palette's mode and whose
// check marks follow it.
#include <gtest/gtest.h>

#include <vector>

#include "animator/files/project_state.h"
#include "animator/palettes/tools_menu.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/element_tools_menu.h"
#include "animator/shell/layout_command_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/objects_menu.h"
#include "animator/shell/palette_action_services.h"
#include "animator/shell/palette_menu_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/tool_modes.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

class ButtonLog : public PaletteActionServices {
 public:
  void ToolsPaletteClick(std::int32_t button) override { clicked.push_back(button); }
  bool ToolsPaletteCanRun(std::int32_t button) override { return button != missing; }
  std::vector<std::int32_t> clicked;
  std::int32_t missing = 0;
};

class ObjectsToolsMenus : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    ObjectsMenu_Install();
    ElementToolsMenu_Install();
    Project_State().open = true;
    App_ResetToolState();
    ToolsPaletteResetGrid();
    Selection_Reset();
  }
  void TearDown() override {
    Selection_Reset();
    App_ResetToolState();
    ToolsPaletteResetGrid();
    PaletteActions::Install(nullptr);
    MenuState::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Run(std::int16_t menu, std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(menu, item);
    if (op) App_RunMenuCommand(op);
    return op != nullptr;
  }
  static bool Checked(std::int16_t item) {
    FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuTools, item), nullptr);
    App_MenuUpdate(op);
    return (op->flags & kOpChecked) != 0;
  }
  Element* Selected(std::int32_t kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    Selection_Add(e);
    return e;
  }

  shell_test::MenuStateDouble state;
};

// Items 4 and 12 need a group, 7 and 8 a light or a lighting stage; a key
// equivalent of a dimmed item presses nothing.
TEST_F(ObjectsToolsMenus, ObjectsItemsPressTheirPaletteButtonOnlyForWhatTheyActOn) {
  ButtonLog palette;
  EXPECT_FALSE(Run(kMenuObjects, 4)) << "the palette is not installed";
  PaletteActions::Install(&palette);
  for (std::int16_t item : {4, 7, 8, 12}) {
    EXPECT_FALSE(Run(kMenuObjects, item)) << "nothing selected: " << item;
    ObjectsMenu_Command(kMenuObjects, item);
  }
  EXPECT_TRUE(palette.clicked.empty());

  Selected(kKindGroup);
  EXPECT_FALSE(Run(kMenuObjects, 7)) << "a group is no light";
  ObjectsMenu_Command(kMenuObjects, 8);
  ASSERT_TRUE(Run(kMenuObjects, 4));
  ASSERT_TRUE(Run(kMenuObjects, 12));
  EXPECT_EQ(palette.clicked, (std::vector<std::int32_t>{21, 8}));

  Selection_Reset();
  Element stage;
  Element_InitFull(&stage, kKindLightingStage);
  Selection_Add(&stage);
  ASSERT_TRUE(Run(kMenuObjects, 7));
  Selection_Reset();
  Selected(kKindLight);
  ASSERT_TRUE(Run(kMenuObjects, 8));
  EXPECT_FALSE(Run(kMenuObjects, 12)) << "a light has no material";
  EXPECT_EQ(palette.clicked, (std::vector<std::int32_t>{21, 8, 23, 24}));

  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuObjects, 7));
  ObjectsMenu_Command(kMenuObjects, 7);
  EXPECT_EQ(palette.clicked.size(), 4u) << "no project";
}

// Item 5 presses the group self-source button while a group is selected
// and the materials' command is there; items 14-16 follow the materials,
// shaders and variants palettes, dimmed while the palettes are not there.
TEST_F(ObjectsToolsMenus, GroupSelfSourceAndThePaletteItemsFollowTheirOwners) {
  ButtonLog palette;
  PaletteActions::Install(&palette);
  palette.missing = kPaletteButtonGroupSelfSource;
  EXPECT_FALSE(Run(kMenuObjects, 5)) << "nothing selected";
  Selected(kKindGroup);
  EXPECT_FALSE(Run(kMenuObjects, 5)) << "no self-source command";
  palette.missing = 0;
  ASSERT_TRUE(Run(kMenuObjects, 5));
  EXPECT_EQ(palette.clicked, std::vector<std::int32_t>{22});

  struct Palettes : PaletteMenuServices {
    void PaletteMenu_UpdateFolderItem(FWUserOp* item, std::int32_t kind) override {
      App_EnableMenuItem(item, kind == shown);
    }
    void PaletteMenu_Toggle(std::int32_t kind, bool) override { toggled.push_back(kind); }
    std::int32_t shown = 0;
    std::vector<std::int32_t> toggled;
  } palettes;
  for (std::int16_t item : {14, 15, 16}) EXPECT_FALSE(Run(kMenuObjects, item)) << item;
  PaletteMenus::Install(&palettes);
  for (std::int32_t kind : {1008, 1006, 1007}) {
    palettes.shown = kind;
    for (std::int16_t item : {14, 15, 16}) Run(kMenuObjects, item);
  }
  EXPECT_EQ(palettes.toggled, (std::vector<std::int32_t>{1008, 1006, 1007})) << "items 14, 15, 16 in turn";
  PaletteMenus::Install(nullptr);
}

// Items 1-4, 6-9 and 11 are the modes 0, 10, 11, 12, 1, 13, 14, 15 and 2;
// a mode chosen from the menu is kept for more than one drag.
TEST_F(ObjectsToolsMenus, ToolsItemsSetThePaletteModeAndTheirChecksFollowIt) {
  ToolsMenu_Install();
  Selected(kKindGroup);
  struct Case {
    std::int16_t item, mode;
  };
  for (const Case& c : {Case{2, 10}, Case{3, 11}, Case{4, 12}, Case{6, 1}, Case{7, 13}, Case{8, 14}, Case{9, 15},
                        Case{11, 2}, Case{1, 0}}) {
    App_ToolState().oneShot = 1;
    ASSERT_TRUE(Run(kMenuTools, c.item)) << c.item;
    EXPECT_EQ(App_ToolState().manipulatorMode, c.mode) << c.item;
    EXPECT_EQ(App_ToolState().oneShot, 0) << c.item;
    EXPECT_TRUE(Checked(c.item)) << c.item;
    EXPECT_FALSE(Checked(c.item == 6 ? 7 : 6)) << c.item;
  }

  // A pick tool is left for the chosen mode.
  App_SetToolMode(kToolPickGroups);
  ASSERT_EQ(App_ToolState().current, kToolPickGroups);
  ASSERT_TRUE(Run(kMenuTools, 6));
  EXPECT_NE(App_ToolState().current, kToolPickGroups);
  EXPECT_EQ(App_ToolState().manipulatorMode, 1);

  EXPECT_FALSE(Checked(15));
  ASSERT_TRUE(Run(kMenuTools, 15));
  EXPECT_TRUE(ToolsPaletteGridSnap());
  EXPECT_TRUE(Checked(15));
  ASSERT_TRUE(Run(kMenuTools, 15));
  EXPECT_FALSE(Checked(15));
  EXPECT_FALSE(Run(kMenuTools, 13)) << "cameras hold no import records";

  // Commands that come without the update (a key equivalent) are asked again.
  Selection_Reset();
  ToolsPaletteMenu_Command(kMenuTools, 11);
  EXPECT_EQ(App_ToolState().manipulatorMode, 1) << "nothing selected";
  Selected(kKindLight);
  Project_State().open = false;
  ToolsPaletteMenu_Command(kMenuTools, 11);
  ToolsPaletteMenu_Command(kMenuTools, 15);
  EXPECT_EQ(App_ToolState().manipulatorMode, 1) << "no project";
  EXPECT_FALSE(ToolsPaletteGridSnap());
}

// Items 1, 2 and 4 need a full element (a material is none), 9 a group.
TEST_F(ObjectsToolsMenus, ElementToolsItemsPressTheirPaletteButtonForFullElementsOrGroups) {
  ButtonLog palette;
  PaletteActions::Install(&palette);
  Selected(kKindMaterial);
  for (std::int16_t item : {1, 2, 4, 9}) {
    EXPECT_FALSE(Run(kMenuElementTools, item)) << item;
    ElementToolsMenu_Command(kMenuElementTools, item);
  }
  EXPECT_TRUE(palette.clicked.empty());
  Element light;
  Element_InitFull(&light, kKindLight);
  Selection_Add(&light);
  for (std::int16_t item : {1, 2, 4}) ASSERT_TRUE(Run(kMenuElementTools, item)) << item;
  EXPECT_FALSE(Run(kMenuElementTools, 9)) << "no group";
  Selected(kKindGroup);
  ASSERT_TRUE(Run(kMenuElementTools, 9));
  EXPECT_EQ(palette.clicked, (std::vector<std::int32_t>{19, 20, 16, 12}));
  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuElementTools, 1));
}

// Item 6 hides the children of the selected full elements in the layout
// window, item 8 opens the link dialog on the first of them; each stays
// dimmed while its owner is not installed or no full element is selected.
TEST_F(ObjectsToolsMenus, ElementToolsHideAndLinkItemsActOnTheFirstFullElementThroughTheirOwners) {
  struct Layout : LayoutCommandServices {
    void TimeMarkerDialog_Open() override {}
    void Layout_ToggleChildrenHidden() override { ++toggled; }
    int toggled = 0;
  } layout;
  struct Links : ElementEditor<LinkEditorTag> {
    bool OpenEditorFor(Element* e) override {
      opened.push_back(e);
      return true;
    }
    std::vector<Element*> opened;
  } links;
  Selected(kKindMaterial);
  EXPECT_FALSE(Run(kMenuElementTools, 6)) << "the layout is not there";
  EXPECT_FALSE(Run(kMenuElementTools, 8)) << "the link dialog is not there";
  LayoutCommands::Install(&layout);
  LinkEditor::Install(&links);
  for (std::int16_t item : {6, 8}) {
    EXPECT_FALSE(Run(kMenuElementTools, item)) << "a material is no full element: " << item;
    ElementToolsMenu_Command(kMenuElementTools, item);
  }
  Element* light = Selected(kKindLight);
  Selected(kKindGroup);
  ASSERT_TRUE(Run(kMenuElementTools, 6));
  ASSERT_TRUE(Run(kMenuElementTools, 8));
  EXPECT_EQ(layout.toggled, 1);
  EXPECT_EQ(links.opened, std::vector<Element*>{light}) << "the first full element, not the material";
  Project_State().open = false;
  ElementToolsMenu_Command(kMenuElementTools, 6);
  ElementToolsMenu_Command(kMenuElementTools, 8);
  EXPECT_EQ(layout.toggled, 1) << "no project";
  EXPECT_EQ(links.opened.size(), 1u);
  LinkEditor::Install(nullptr);
  LayoutCommands::Install(nullptr);
}

}  // namespace
