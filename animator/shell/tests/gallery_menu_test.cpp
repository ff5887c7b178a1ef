// The plug-in gallery menu: its items and submenus follow the folders the
// plug-ins lie in below the plug-in folder, Alt relabels them, and choosing
// one adds its plug-in's group in one undo step or, with Alt, shows the
// about box alone.
#include "animator/shell/gallery_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/gallery_entry_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "base/files/fs_folders.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"

namespace {

namespace fs = std::filesystem;

class EntriesDouble : public GalleryEntryServices {
 public:
  Element* GalleryEntry_MakeGroup(PlugInGallery&, std::int32_t entry) override {
    made.push_back(entry);
    return makes ? Element_Create(kKindGroup) : nullptr;
  }
  void GalleryEntry_ShowAbout(PlugInGallery&, std::int32_t entry) override { abouts.push_back(entry); }
  bool makes = true;
  std::vector<std::int32_t> made, abouts;
};

class GalleryMenu : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    root_ = folder_ / "TW Sockets";
    fs::create_directories(root_);
    Atlas::FS_RegisterFolder(kPlugInFolderId, Atlas::FS_Locator(root_.c_str()));
    ASSERT_TRUE(CreatePlugInGalleries(nullptr));
    shell_test::ProgramMenus_Install(&state);
    GalleryMenu_Install();
    GalleryEntries::Install(&entries);
    Project_State().open = true;
  }
  void TearDown() override {
    GalleryEntries::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    DestroyPlugInGalleries();
    ProjectTest::TearDown();
  }
  // Lists the entries in this order (the files need not exist).
  void List(const std::vector<fs::path>& files) {
    for (const fs::path& f : files)
      PlugInGetGallery(PlugInGalleryId::kModel)->Add(FWStr<255>(f.filename().c_str()), Atlas::FS_Locator(f.c_str()));
    GalleryMenu_Build();
  }
  static FWUserOp* Gallery() { return FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuBar, 5), nullptr); }
  // The menu as text: "text(item)" for an item, "text[...]" for a submenu,
  // "-" before a disabled item.
  static std::string Dump(const FWUserOp* menu) {
    std::string out;
    for (const FWUserOp* c = menu->FirstItem(); c; c = c->next) {
      if (!out.empty()) out += " ";
      if (c->flags & kOpDisabled) out += "-";
      out += c->text.CString();
      if (c->flags & kOpSubMenu)
        out += "[" + Dump(c) + "]";
      else
        out += "(" + std::to_string(c->command & 0xFFFF) + ")";
    }
    return out;
  }
  // The menu's updates run as when it opens.
  static void Open() {
    for (FWUserOp* c = Gallery()->FirstItem(); c; c = c->next) App_MenuUpdate(c);
  }
  std::size_t SceneSize() {
    std::size_t n = 0;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) ++n;
    return n;
  }

  fs::path root_;
  shell_test::MenuStateDouble state;
  EntriesDouble entries;
};

TEST_F(GalleryMenu, AnEmptyGalleryShowsOneDisabledNoneThatDoesNothing) {
  EXPECT_EQ(Dump(Gallery()), "-None(1)");
  EXPECT_FALSE(shell_test::RunIfEnabled(kMenuList, 1));
  GalleryMenu_Command(kMenuList, 1);
  EXPECT_TRUE(entries.made.empty());
  // Built again, the items are not listed twice.
  GalleryMenu_Build();
  EXPECT_EQ(Dump(Gallery()), "-None(1)");
}

TEST_F(GalleryMenu, FoldersBecomeSubmenusNestedAsTheyAreAndLaterEntriesReturnToTheOuterMenu) {
  List({root_ / "a.plm", root_ / "Shapes" / "box.plm", root_ / "Shapes" / "Round" / "ball.plm",
        root_ / "Shapes" / "cone.plm", root_ / "Lights" / "lamp.plm", root_ / "z.plm", folder_ / "elsewhere" / "out.plm"});
  EXPECT_EQ(Dump(Gallery()),
            "Add a.plm(1) Shapes[Add box.plm(2) Round[Add ball.plm(3)] Add cone.plm(4)] Lights[Add lamp.plm(5)] "
            "Add z.plm(6) Add out.plm(7)");
  // Holding Alt relabels every item, inside the submenus too, and letting
  // it go brings the plain texts back.
  ws->InjectKeyDown(FWKey::kAlt);
  Open();
  EXPECT_EQ(Dump(Gallery()),
            "Replace with a.plm(1) Shapes[Replace with box.plm(2) Round[Replace with ball.plm(3)] Replace with "
            "cone.plm(4)] Lights[Replace with lamp.plm(5)] Replace with z.plm(6) Replace with out.plm(7)");
  ws->InjectKeyUp(FWKey::kAlt);
  Open();
  EXPECT_EQ(Dump(Gallery()).rfind("Add a.plm(1) Shapes[Add box.plm(2)", 0), 0u) << Dump(Gallery());
  // Each item carries its entry's two gallery icons.
  const FWUserOp* first = Gallery()->FirstItem();
  EXPECT_EQ(first->iconId, kPlugInIconFirst);
  EXPECT_EQ(first->iconId2, kPlugInIconSecond);
}

TEST_F(GalleryMenu, AnEntryAddsItsGroupInOneStepAndWithAltShowsItsAboutBoxAlone) {
  List({root_ / "a.plm", root_ / "Shapes" / "box.plm"});
  const std::size_t before = SceneSize();
  ws->InjectKeyDown(FWKey::kAlt);
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuList, 2));
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(entries.abouts, std::vector<std::int32_t>{2});
  EXPECT_TRUE(entries.made.empty()) << "the about box creates nothing";
  EXPECT_EQ(SceneSize(), before);

  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuList, 2));
  EXPECT_EQ(entries.made, std::vector<std::int32_t>{2});
  ASSERT_EQ(SceneSize(), before + 1);
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_EQ(undo_.outsideStep, 0);
  EXPECT_EQ(undo_.Of("creation").size(), 1u);

  // A plug-in that makes no group, an entry beyond the list, no project:
  // nothing is added.
  entries.makes = false;
  GalleryMenu_Command(kMenuList, 1);
  entries.makes = true;
  GalleryMenu_Command(kMenuList, 3);
  Project_State().open = false;
  GalleryMenu_Command(kMenuList, 1);
  EXPECT_EQ(entries.made, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(SceneSize(), before + 1);
  EXPECT_EQ(undo_.steps, 1);
}

}  // namespace
