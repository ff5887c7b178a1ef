/*
 * Builds the Help menu from two string lists and answers its commands. HelpMenu_Install pairs text
 * n of list 25530 with command n of its own table. A page command passes a fixed entry number to
 * OpenPage, which reads the address from list 25531. The manual's file name comes from that same
 * list, and its file is written from a resource first when it is absent. The commands return 0
 * whether or not something opened.
 */
#include "animator/shell/help_menu.h"

#include <exception>

#include "animator/shell/app_setup.h"
#include "animator/shell/menu_dispatch.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/program_launching.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kItemTexts = 25530;
constexpr std::int16_t kAddresses = 25531;
// Entries 1 to 6 of the address list are the pages, so the file name is read from entry 7.
constexpr std::int16_t kManualName = 7;

std::int32_t OpenPage(std::int16_t entry) {
  FWDynamicString address;
  GetIndStringToFWString(address, kAddresses, entry);
  if (address.Length()) Atlas::OpenWithShell(address.CString());
  return 0;
}

// The manual the program carries, written where the documentation folder
// expects it when it is not there yet; false when it could not be.
bool PlaceManual(const Atlas::FS_Locator& file) {
  // A file already there is kept as it is, so a present manual is not written again.
  if (Atlas::FS_FileExists(file)) return true;
  Handle pdf = GetResource(Atlas::MakeFourCC("PDF "), 1);
  if (!pdf) return false;
  bool placed = false;
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    save.Stream().Write(pdf->data, pdf->size);
    save.Commit();
    // Set only after Commit returned, so an exception from the open, the write or the commit
    // leaves the answer false.
    placed = true;
  } catch (const std::exception&) {
    placed = false;  // a read-only or full disk: nothing to show
  }
  ReleaseResource(pdf);
  return placed;
}

}  // namespace

std::int32_t Help_OpenManual(FWUserOp*) {
  Atlas::FS_Locator file;
  Atlas::FS_ResolveFolder(kFolderDocuments, file);
  FWDynamicString name;
  GetIndStringToFWString(name, kAddresses, kManualName);
  // Without a folder or a name there is no path to build, and the command ends with nothing
  // opened.
  if (file.IsEmpty() || !name.Length()) return 0;
  file.Append(name);
  if (PlaceManual(file)) Atlas::FS_OpenWithShell(file);
  return 0;
}

std::int32_t Help_OpenHomePage(FWUserOp*) { return OpenPage(1); }
std::int32_t Help_OpenForums(FWUserOp*) { return OpenPage(2); }
std::int32_t Help_OpenVideoTutorials(FWUserOp*) { return OpenPage(3); }
std::int32_t Help_OpenDownloads(FWUserOp*) { return OpenPage(4); }
std::int32_t Help_OpenCustomerContact(FWUserOp*) { return OpenPage(5); }
std::int32_t Help_OpenBugTracker(FWUserOp*) { return OpenPage(6); }

void HelpMenu_Install() {
  std::int32_t (*const commands[])(FWUserOp*) = {Help_OpenManual,        Help_OpenHomePage,  Help_OpenForums,
                                                 Help_OpenVideoTutorials, Help_OpenDownloads, Help_OpenCustomerContact,
                                                 Help_OpenBugTracker};
  // List texts count from 1 and the array from 0: n = 1 pairs text 1 with commands[0]. The array
  // must keep the order of list 25530. An empty text drops its own item without shifting the later
  // ones.
  for (std::int16_t n = 1; n <= std::int16_t(std::size(commands)); ++n) {
    FWDynamicString text;
    GetIndStringToFWString(text, kItemTexts, n);
    if (text.Length()) App_AddHelpItem(text, commands[n - 1]);
  }
}
