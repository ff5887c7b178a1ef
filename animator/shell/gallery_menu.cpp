/*
 * Fills the model gallery's submenu with one item per plug-in entry and carries out the one
 * chosen. The entry number ties the steps together: the build puts it into the item's command,
 * relabelling takes it back out, and the command handler gets it as its item argument. The label
 * state is shared, written by the update handler and read wherever a label is made, so a rebuild
 * shows the same kind of label as the last update. The install step resets that state and
 * registers the two handlers for the list menu.
 */
#include "animator/shell/gallery_menu.h"

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/layout_services.h"
#include "animator/shell/gallery_entry_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_undo_step.h"
#include "base/string_lists.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kGalleryBarEntry = 5;

// The labels the items show: 0 plain, 1 with Alt held.
std::uint8_t gAltLabels = 0;

PlugInGallery* Gallery() { return PlugInGetGallery(PlugInGalleryId::kModel); }

// Looked up afresh for each use and null when there is no menu root or the entry is not a submenu,
// so callers check it before touching items.
FWOpMenu* GallerySubmenu() {
  FWOpMenu* root = FWGetMenuRoot();
  return root ? dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(kMenuBar, kGalleryBarEntry), nullptr))
              : nullptr;
}

// The label is a string from the label list, the first or, with Alt labels on, the second,
// followed by the entry's name.
void EntryText(const PlugInGallery& gallery, std::int32_t entry, FWDynamicString& out) {
  GetIndStringToFWString(out, kListMenuLabels, gAltLabels ? 2 : 1);
  FWDynamicString name;
  gallery.Name(entry, name);
  out.Append(name);
}

// The folders between the plug-in folder the entry was found in and the
// entry, outermost first; none for an entry outside every plug-in folder.
std::vector<std::string> FoldersOf(const PlugInGallery& gallery, std::int32_t entry,
                                   const std::vector<fs::path>& roots) {
  Atlas::FS_Locator folder;
  gallery.Folder(entry, folder);
  // Normalized as the roots are, because lexically_relative compares the paths part by part and
  // does not look at the disk.
  const fs::path path = fs::path(folder.PathString()).lexically_normal();
  for (const fs::path& root : roots) {
    const fs::path relative = path.lexically_relative(root);
    // An empty result means the two paths can't be related, and a leading ".." means the entry
    // lies outside this root. With root /p and folder /p/A/B the result is A/B, giving the parts A
    // and B; the root itself gives ".", which the loop below drops.
    if (relative.empty() || *relative.begin() == "..") continue;
    std::vector<std::string> parts;
    for (const fs::path& part : relative)
      if (part != "." && !part.empty()) parts.push_back(part.string());
    return parts;
  }
  return {};
}

FWOpMenu* GalleryMenu_AddFolder(FWOpMenu* menu, const std::string& name) {
  // Folders carry entry number 0, while the gallery's entries count from 1.
  auto* folder = new FWOpMenu(FWDynamicString(name.c_str()), MenuCommandNumber(kMenuList, 0), 0, 0, 0,
                              App_MenuUpdate, App_MenuCommand);
  menu->AppendItem(folder);
  return folder;
}

void GalleryMenu_AddItem(FWOpMenu* menu, const PlugInGallery& gallery, std::int32_t entry) {
  FWDynamicString text;
  EntryText(gallery, entry, text);
  menu->AppendItem(new FWOpItem(text, MenuCommandNumber(kMenuList, entry), 0, gallery.Icon(entry, false),
                                gallery.Icon(entry, true), App_MenuUpdate, App_MenuCommand));
}

// Changes the texts in place and leaves the items standing, going down into the folder submenus,
// whose own names stay as they are.
void GalleryMenu_Relabel(FWUserOp* menu, const PlugInGallery& gallery) {
  for (FWUserOp* child = menu->FirstItem(); child; child = child->next) {
    if (child->flags & kOpSubMenu) {
      GalleryMenu_Relabel(child, gallery);
      continue;
    }
    // The low 16 bits of the command hold the entry number that GalleryMenu_AddItem gave it.
    const std::int32_t entry = child->command & 0xFFFF;
    if (!gallery.IsValid(entry)) continue;
    FWDynamicString text;
    EntryText(gallery, entry, text);
    child->SetText(text);
    child->flags |= kOpTextChanged;
  }
}

// Into the scene and the layout window, its creation one undo step.
void AddGroup(Element* group) {
  {
    SceneUndoStep step;
    try {
      // Until this call succeeds the group is still owned here, so a throw deletes it before
      // passing the error on.
      Element_AddToScene(group);
    } catch (...) {
      Element_Delete(group);
      throw;
    }
    if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(group);
    step.RecordCreation(group);
  }
  Element_SetChannelTiming(group, gProjectTime.timeMode);
  Element_PostChange(kChangeCurrentTime, ChangeNumber(1));
  Element_PostChange(kChangeProject, nullptr);
  Element_PostChange(kChangeHierarchy, nullptr);
  Element_PostChange(kChangeRedrawViews, nullptr);
  for (int pane : {1, 2, 3}) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane));
  Element_PostChange(kChangeLayoutRows, nullptr);
}

}  // namespace

void GalleryMenu_Build() {
  FWOpMenu* menu = GallerySubmenu();
  if (!menu) return;
  while (menu->CountItems() > 0) menu->DeleteItem(0);
  PlugInGallery* gallery = Gallery();
  if (!gallery || gallery->Count() == 0) {
    menu->AppendItem(new FWOpItem("None", MenuCommandNumber(kMenuList, 1), kOpDisabled, 0, 0, App_MenuUpdate,
                                  App_MenuCommand));
  } else {
    std::vector<fs::path> roots;
    for (const Atlas::FS_Locator& root : PlugInGalleryFolders(kPlugInFolderId))
      roots.push_back(fs::path(root.PathString()).lexically_normal());
    // The submenus open for the folders of the last entry, outermost first.
    std::vector<std::pair<std::string, FWOpMenu*>> open;
    // Entries are numbered from 1 up to and including the count.
    for (std::int32_t entry = 1; entry <= gallery->Count(); ++entry) {
      const std::vector<std::string> folders = FoldersOf(*gallery, entry, roots);
      // Counts the leading folders shared with the previous entry. With A/B open and an entry in
      // A/C, one is shared: B is closed and C is added below A. Only neighbouring entries share a
      // submenu, so a folder met again after another one gets a new submenu.
      std::size_t same = 0;
      while (same < open.size() && same < folders.size() && open[same].first == folders[same]) ++same;
      open.resize(same);
      for (std::size_t i = same; i < folders.size(); ++i)
        open.emplace_back(folders[i],
                          GalleryMenu_AddFolder(open.empty() ? menu : open.back().second, folders[i]));
      GalleryMenu_AddItem(open.empty() ? menu : open.back().second, *gallery, entry);
    }
  }
  FWGetMenuMgr()->BuildMenuBar();
}

void GalleryMenu_Update(FWUserOp*) {
  const std::uint8_t wanted = FWIsKeyDown(FWKey::kAlt) ? 1 : 0;
  // Once one call has relabelled the whole tree, further calls return here until the Alt key
  // changes.
  if (wanted == gAltLabels) return;
  gAltLabels = wanted;
  PlugInGallery* gallery = Gallery();
  FWOpMenu* menu = GallerySubmenu();
  if (gallery && menu) GalleryMenu_Relabel(menu, *gallery);
}

void GalleryMenu_Command(std::int16_t, std::int16_t item) {
  PlugInGallery* gallery = Gallery();
  GalleryEntryServices* entries = GalleryEntries::Get();
  if (!Project_State().open || !gallery || !gallery->IsValid(item) || !entries) return;
  // Reads the key at the moment of choosing and doesn't rely on the labels shown.
  if (FWIsKeyDown(FWKey::kAlt)) {
    entries->GalleryEntry_ShowAbout(*gallery, item);
    return;
  }
  // A null group adds nothing to the scene and opens no undo step.
  if (Element* group = entries->GalleryEntry_MakeGroup(*gallery, item)) AddGroup(group);
}

void GalleryMenu_Install() {
  gAltLabels = 0;
  App_SetMenuRules(kMenuList, GalleryMenu_Update, GalleryMenu_Command);
}
