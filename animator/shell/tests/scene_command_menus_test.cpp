// The menu items that create elements, start the element tools or bring
// files in: each runs its command and is dimmed while the command cannot
// run, without a project, or before the commands are installed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/objects_menu.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/tool_modes.h"
#include "framework/window_system.h"

namespace {

// Every command the items reach, logged by name; a command in `missing`
// reports that it cannot run.
class SceneCommandsDouble : public SceneCommandServices, public FileCommandServices {
 public:
  // The words logged by these methods are the ones the `runs` column of the table below is
  // compared with.
  void NewElementKind16Command() override { run.push_back("material"); }
  void NewElementKind4Command() override { run.push_back("light"); }
  void NewSoundRecordingCommand() override { run.push_back("sound"); }
  // The kind becomes part of the entry, so kind 120 logs "tool 120" and the items sharing this
  // command can be told apart.
  void ToolSelectKindCommand(std::int16_t kind) override { run.push_back("tool " + std::to_string(kind)); }
  void NewIKHandleCommand() override { run.push_back("ik handle"); }
  void TextToolImportCommand() override { run.push_back("text"); }
  void ImportMotionCommand() override { run.push_back("motion"); }
  // Only the answer depends on `missing`; the commands above log whenever they are called. A menu
  // that ran a command without asking first would therefore show up in the log.
  bool CanRun(SceneCommand command) override { return !missing.count(command); }
  void Merge_RunCommand() override { run.push_back("merge"); }
  void ModelImport_RunCommand() override { run.push_back("import"); }
  void ImageDisplay_ConvertFront() override {}

  std::vector<std::string> run;
  std::set<SceneCommand> missing;
};

class SceneCommandMenus : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    ElementMenu_Install();
    ObjectsMenu_Install();
    AnimationMenu_Install();
    Project_State().open = true;
    App_ResetToolState();
  }
  void TearDown() override {
    App_ResetToolState();
    // The double is a member of the fixture, so both service slots are emptied before it is
    // destroyed.
    SceneCommands::Install(nullptr);
    FileCommands::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  // One object fills both service slots, so scene and file commands land in the same log.
  void InstallDouble() {
    SceneCommands::Install(&commands);
    FileCommands::Install(&commands);
  }
  // Runs the item when its update leaves it enabled; false when dimmed.
  static bool Run(std::int16_t menu, std::int16_t item) { return shell_test::RunIfEnabled(menu, item); }
  // The item's command as its key equivalent sends it, past the update.
  static void Key(std::int16_t menu, std::int16_t item) {
    if (menu == kMenuObjects) ObjectsMenu_Command(menu, item);
    else if (menu == kMenuAnimation) AnimationMenu_Command(menu, item);
    else ElementMenu_Command(menu, item);
  }

  shell_test::MenuStateDouble state;
  SceneCommandsDouble commands;
};

struct ItemCase {
  std::int16_t menu;
  std::int16_t item;
  SceneCommand gate;  // the command whose absence dims the item
  const char* runs;
};

// The six tool items share one gate, while each of the others has a gate of its own.
constexpr ItemCase kItems[] = {
    {kMenuObjects, 1, SceneCommand::kNewMaterial, "material"},
    {kMenuObjects, 2, SceneCommand::kNewLight, "light"},
    {kMenuElement, 5, SceneCommand::kToolSelect, "tool 120"},
    {kMenuElement, 6, SceneCommand::kToolSelect, "tool 130"},
    {kMenuElement, 7, SceneCommand::kToolSelect, "tool 140"},
    {kMenuElement, 8, SceneCommand::kToolSelect, "tool 160"},
    {kMenuElement, 9, SceneCommand::kToolSelect, "tool 170"},
    {kMenuElement, 10, SceneCommand::kToolSelect, "tool 270"},
    {kMenuElement, 11, SceneCommand::kTextToolImport, "text"},
    {kMenuElement, 14, SceneCommand::kNewSoundRecording, "sound"},
    {kMenuAnimation, 4, SceneCommand::kImportMotion, "motion"},
};

TEST_F(SceneCommandMenus, EachItemRunsItsCommandAndIsDimmedWhileTheCommandCannotRun) {
  for (const ItemCase& c : kItems) {
    SCOPED_TRACE(std::to_string(c.menu) + "/" + std::to_string(c.item));
    // The previous pass left the double installed, so it is taken out again for each item.
    SceneCommands::Install(nullptr);
    EXPECT_FALSE(Run(c.menu, c.item)) << "no commands installed";
    // With no service installed there is nothing to log a call; the command just has to return.
    Key(c.menu, c.item);

    InstallDouble();
    commands.run.clear();
    ASSERT_TRUE(Run(c.menu, c.item));
    EXPECT_EQ(commands.run, std::vector<std::string>{c.runs});

    commands.run.clear();
    // Assigning replaces the whole set, so exactly one command is missing at a time.
    commands.missing = {c.gate};
    EXPECT_FALSE(Run(c.menu, c.item));
    Key(c.menu, c.item);
    EXPECT_TRUE(commands.run.empty()) << "the key equivalent asks again";

    commands.missing.clear();
    Project_State().open = false;
    EXPECT_FALSE(Run(c.menu, c.item)) << "no project";
    Key(c.menu, c.item);
    EXPECT_TRUE(commands.run.empty());
    // Reopened for the next item in the table, which expects to run.
    Project_State().open = true;
  }
}

// One missing command dims its own items only.
TEST_F(SceneCommandMenus, AMissingCommandLeavesTheOtherItemsEnabled) {
  InstallDouble();
  for (const ItemCase& missing : kItems) {
    commands.missing = {missing.gate};
    // Each gate is tried against every item. With the gate of Element 5 missing, items 5 to 10 go
    // dim together, while items 11 and 14 and the other two menus stay enabled.
    for (const ItemCase& c : kItems)
      EXPECT_EQ(App_FindEnabledCommand(c.menu, c.item) != nullptr, c.gate != missing.gate)
          << c.menu << "/" << c.item << " with " << missing.menu << "/" << missing.item << " missing";
  }
}

TEST_F(SceneCommandMenus, ImportRunsTheModelImportWhileItIsInstalled) {
  // The project is open here, so the item is dimmed for want of the file commands alone.
  EXPECT_FALSE(Run(kMenuElement, 1)) << "no import command";
  InstallDouble();
  ASSERT_TRUE(Run(kMenuElement, 1));
  EXPECT_EQ(commands.run, std::vector<std::string>{"import"});
  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuElement, 1));
}

TEST_F(SceneCommandMenus, AltControlAndF1TurnTheSecondToolItemIntoTheThird) {
  InstallDouble();
  // With all three keys down, item 6 starts tool 140, which is item 7's, instead of 130. Letting
  // go of F1 alone brings 130 back, so Alt and Control are not enough.
  for (std::uint16_t key : {FWKey::kAlt, FWKey::kControl, FWKey::kF1}) ws->InjectKeyDown(key);
  ASSERT_TRUE(Run(kMenuElement, 6));
  ASSERT_TRUE(Run(kMenuElement, 5)) << "other items keep their tool";
  ws->InjectKeyUp(FWKey::kF1);
  ASSERT_TRUE(Run(kMenuElement, 6));
  // Released before the test ends, so that no key stays down.
  ws->InjectKeyUp(FWKey::kControl);
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(commands.run, (std::vector<std::string>{"tool 140", "tool 120", "tool 130"}));
}

// With the program's own commands: a tool chosen from the menu serves one
// drag, and chosen again it ends.
TEST_F(SceneCommandMenus, AToolItemStartsItsToolForOneDragAndChosenAgainEndsIt) {
  // The real commands are used instead of the double, because the tool state itself is what is
  // checked.
  SceneCommands_Install();
  ASSERT_TRUE(Run(kMenuElement, 8));
  EXPECT_EQ(App_ToolState().current, 160);
  EXPECT_EQ(App_ToolState().oneShot, 1);
  ASSERT_TRUE(Run(kMenuElement, 8));
  EXPECT_EQ(App_ToolState().current, 0);

  ASSERT_TRUE(Run(kMenuElement, 10));
  EXPECT_EQ(App_ToolState().current, 270);
  // Stands in for the end of a drag, after which a one-shot tool gives way to no tool.
  App_EndTemporaryTool();
  EXPECT_EQ(App_ToolState().current, 0) << "the drag ended it";
  SceneCommands_Uninstall();
}

}  // namespace
