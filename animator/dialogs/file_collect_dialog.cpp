/*
 * Asks how the project's files are to be collected and where to, then starts the collecting. The
 * check boxes update a settings word as they are clicked, and OK opens a second dialog for the
 * destination. CollectProjectFiles ties this together: it proposes a folder name, asks, and passes
 * the answers on to the collector.
 */
#include "animator/dialogs/file_collect_dialog.h"

#include "animator/files/collect_files.h"
#include "animator/files/project_state.h"
#include "animator/shell/preferences_commands.h"
#include "framework/controls/check_box.h"
#include "framework/file_dialogs.h"
#include "framework/view.h"

namespace {

constexpr std::int16_t kTitles = 25125, kDestinationTitle = 2;

}  // namespace

DFWModalFileCollect::DFWModalFileCollect() : DFWModalBase(kLayout) {}

void DFWModalFileCollect::SetUp(const FWString& folderName, std::uint32_t settings) {
  folderName_ = folderName;
  settings_ = settings;
  // Bit 0 has no box and keeps its incoming value, so the count starts at 1: bit 1 is kFirstBox
  // and bit 3 is kFirstBox + 2.
  for (std::int32_t bit = 1; bit <= kLastBox - kFirstBox + 1; ++bit)
    FWSetCheckBoxValue(this, kFirstBox + bit - 1, (settings_ >> bit) & 1u, nullptr);
  SetTitle(FWDynamicString("Collect Files"), true);
}

bool DFWModalFileCollect::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (item < kFirstBox || item > kLastBox) return DFWModalBase::DoControl(control);
  const std::uint32_t bit = 1u << (item - kFirstBox + 1);
  if (FWGetCheckBoxValue(this, item, view))
    settings_ |= bit;
  else
    settings_ &= ~bit;
  return true;
}

bool DFWModalFileCollect::AcceptOK(FWView*) {
  FD_SaveFileDialog dialog;
  // Beside the project, the proposed name without what follows its last dot.
  Atlas::FS_Locator folder = Project_State().locator;
  // A project without a file location gives no folder to start from, so the file dialog keeps its
  // own.
  if (!folder.IsEmpty()) {
    folder.RemoveLeaf();
    dialog.SetDefaultLocation(folder);
  }
  dialog.SetDefaultName(folderName_.CString());
  FWStr<255> title;
  title.SetFromStringList(kTitles, kDestinationTitle);
  Atlas::FS_Locator chosen;
  // Cancelling the file dialog refuses the OK, which returns the user to the check boxes with
  // their state intact.
  if (!dialog.Run(title.CString(), 0, chosen)) return false;
  destination_ = chosen;
  return true;
}

bool AskFileCollect(const FWString& folderName, std::uint32_t& settings, Atlas::FS_Locator& destination) {
  return RunModalAsk<DFWModalFileCollect>([&](DFWModalFileCollect& d) { d.SetUp(folderName, settings); },
                                          [&](DFWModalFileCollect& d) {
                                            settings = d.Settings();
                                            destination = d.Destination();
                                          });
}

// The settings are static, so the boxes reopen as they were last confirmed; Cancel leaves them
// alone.
void CollectProjectFiles() {
  // Bits 1 to 7: each kind of file in a sub-folder of its own.
  static std::uint32_t settings = 0xfeu;
  FWDynamicString folderName;
  CollectDefaultFolderName(FWDynamicString(Project_State().locator.Leaf()), folderName);
  CollectOptions options;
  if (!AskFileCollect(folderName, settings, options.destination)) return;
  options.subFolders = settings;
  // Preferences are written only when the collecting reports success.
  if (CollectProjectFilesInto(options)) Prefs_WriteAndReport();
}
