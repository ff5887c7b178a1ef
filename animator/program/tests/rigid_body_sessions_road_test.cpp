// The rigid-body sessions in the running program, reached from its own
// Dynamics menu: a new session is named, shown in its settings dialog and
// kept with the project; an imported group's rigid-body properties go with
// it too.
#include <gtest/gtest.h>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dynamics/sessions/bullet_session_dialogs.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tw_dialog.h"
#include "started_program.h"

namespace {

class Naming : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t) override {
    name = "Drop  ";
    return true;
  }
};

class RigidBodySessionsRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    project_ = (scratch_ / "sessions.prj").string();
    files_.next = project_;
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    // The program's name dialog is modal; the user's answer stands in for it.
    AskForNameDialogs::Install(&naming_);
  }
  void TearDown() override {
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  static Element* FirstGroup() {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Atlas::ObjectNodeKind(e) == kKindGroup) return e;
    return nullptr;
  }
  Naming naming_;
  std::string project_;
};

TEST_F(RigidBodySessionsRoad, ANewSessionFromTheDynamicsMenuIsShownAndKeptWithTheProject) {
  group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* group = FirstGroup();
  ASSERT_NE(group, nullptr);
  RigidBodyProperties* p = RigidBodyPropertiesOf(group);
  ASSERT_NE(p, nullptr);  // every new group carries its record
  p->kind = kRigidBodyDynamic;
  p->density = 4.5;

  AnimationMenu_Command(kMenu262, 2);
  ASSERT_EQ(BulletSessionCount(), 1);
  EXPECT_EQ(BulletCurrentSessionIndex(), 0);
  EXPECT_TRUE(TWDialog_IsOpen(kBulletSessionDialogId));
  FWStr<255> name;
  BulletSessionName(0, name);
  EXPECT_STREQ(name.Data(), "Drop");
  BulletSessionAt(0)->endFrame = 42;
  BulletSessionAt(0)->wholeRange = 0;

  Menu(9);  // Save
  Menu(5);  // Close
  EXPECT_EQ(BulletSessionCount(), 0);
  EXPECT_FALSE(TWDialog_IsOpen(kBulletSessionDialogId));
  files_.next = project_;
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  ASSERT_EQ(BulletSessionCount(), 1);
  EXPECT_EQ(BulletSessionAt(0)->endFrame, 42);
  EXPECT_EQ(BulletSessionAt(0)->wholeRange, 0);
  Element* read = FirstGroup();
  ASSERT_NE(read, nullptr);
  ASSERT_NE(RigidBodyPropertiesOf(read), nullptr);
  EXPECT_TRUE(IsOne(RigidBodyPropertiesOf(read)));
  EXPECT_EQ(RigidBodyPropertiesOf(read)->density, 4.5);

  // Item 1 with a current session edits it.
  AnimationMenu_Command(kMenu262, 1);
  EXPECT_TRUE(TWDialog_IsOpen(kBulletSessionDialogId));
  EXPECT_EQ(BulletSessionCount(), 1);
}

}  // namespace
