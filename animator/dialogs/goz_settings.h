#pragma once
// The program's registration with the GoZ bridge: a folder of its own in the
// bridge's "GoZApps" folder with a path file, an information file, a
// configuration file and a small locate program.  The settings command tells
// whether that folder is present and up to date and, on request, writes it.
#include <cstdint>
#include <map>
#include <string>

#include "animator/dialogs/modal_ask.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

// 1 installed, 2 not installed (or for another copy, or out of date), 3 no
// bridge root folder, 4 no usable project path in ZBrush's own folder.
enum GoZBridgeStatus : std::int32_t {
  kGoZInstalled = 1,
  kGoZNotInstalled = 2,
  kGoZNoBridge = 3,
  kGoZNoProjectPath = 4,
};

inline constexpr std::int32_t kGoZLayout = 423, kGoZInstallButton = 4, kGoZStatusText = 5, kGoZDetailText = 6;
inline constexpr std::int32_t kGoZTextList = 10001, kGoZStatusEntry = 31, kGoZInstalledEntry = 32,
                              kGoZNotInstalledEntry = 33, kGoZNoBridgeEntry = 34, kGoZNoProjectEntry = 35,
                              kGoZDoneEntry = 36, kGoZFailedEntry = 37;
inline constexpr std::int32_t kGoZLocateResource = 131;
inline constexpr std::int32_t kGoZSettingsLimit = 100;

inline constexpr const char* kGoZPathFile = "Orvane_Path.txt";
inline constexpr const char* kGoZInfoFile = "GoZ_Info.txt";
inline constexpr const char* kGoZConfigFile = "GoZ_Config.txt";
inline constexpr const char* kGoZLocateProgram = "GoZLocateOrvane.exe";

using GoZSettings = std::map<std::string, std::string>;

// The bridge root: the user's public share folder followed by "Pixologic";
// empty without a home folder.
Atlas::FS_Locator GoZ_BridgeRoot();
// The root followed by "GoZApps" and "Orvane".
Atlas::FS_Locator GoZ_ApplicationFolder(const Atlas::FS_Locator& root);

GoZBridgeStatus GoZ_GetStatus(std::string& projectPath);
bool GoZ_IsInstalled(const Atlas::FS_Locator& root);
// True when all four files were written.  Each replaces its name in one
// rename; an existing file the user may not write is left alone and fails.
bool GoZ_Install(const Atlas::FS_Locator& applicationFolder);
void GoZ_ReadSettingsFile(const Atlas::FS_Locator& folder, const char* name, GoZSettings& settings,
                          std::size_t limit);
// Splits at the first "="; both halves upper-cased and trimmed.
void GoZ_SplitSetting(const std::string& line, std::string& key, std::string& value);

// The five lines of the information file and the two of the configuration
// file, each with its CR LF.
std::string GoZ_InfoFileText();
std::string GoZ_ConfigFileText();

class DFWModalGoZ : public DFWModalBase {
 public:
  DFWModalGoZ(const FWString& status, const FWString& detail, bool showInstall);
  bool DoControl(FWEventHandler* control) override;
  bool InstallRequested() const { return installRequested_; }

 private:
  bool installRequested_ = false;
};

// The whole command: status, dialog and, when asked, the install.
void DoGoZSettings();
