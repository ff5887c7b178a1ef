#include "framework/platform.h"

#include <unistd.h>

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "base/number_grammar.h"
#include "base/small_settings.h"
#include "framework/application.h"
#include "framework/controls/color_picker.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/file_dialogs.h"
#include "framework/image_codec/disk_image_decoders.h"
#include "framework/menu_services.h"
#include "framework/program_clipboard.h"
#include "framework/quicktime_services.h"
#include "framework/shell_integration.h"
#include "framework/single_instance.h"
#include "framework/window_system.h"

namespace {

constexpr int kProgramIconId = 101;

int DirectionDPI(int pixels, int millimetres) {
  const int inches = int(millimetres / 25.38);
  // A screen that reports less than an inch (or nothing) would divide by 0.
  if (inches < 1) return 96;
  return pixels / inches;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetProgramIcon() {
  Handle h = GetResource(Atlas::MakeFourCC("argb"), kProgramIconId);
  if (!h) return;
  FWDecodedImage image;
  if (FWDecodeDiskImage(Atlas::MakeFourCC("argb"), std::span<const std::uint8_t>(h->data, h->size), image)) {
    FWCursorImage icon;
    icon.width = image.Width();
    icon.height = image.Height();
    icon.argb = image.pixels;
    FWGetWindowSystem().SetProgramIcon(icon);
  }
  ReleaseResource(h);
}

// The main frame's own handling: the menu manager sees every message
// first; a close request asks the application whether it may quit.
bool MainFrameMessage(const FWNativeMessage& m) {
  if (MenuManagerServices* menus = MenuManager::Get(); menus && menus->HandleMainFrameMessage(m)) return true;
  if (m.kind == FWNativeKind::kClose) {
    if (FWHasApp() && FWGetApp()->CanQuit()) FWGetApp()->DoQuit();
    return true;
  }
  if (m.kind == FWNativeKind::kFilesDropped) {
    FWQueueDroppedURIs(m.text);
    return true;
  }
  return false;
}

}  // namespace

FWPlatform& FWGetPlatform() {
  static FWPlatform platform;
  return platform;
}

int FWGetScreenDPI() {
  const FWScreenInfo s = FWGetWindowSystem().Screen();
  const int h = DirectionDPI(s.width, s.widthMM), v = DirectionDPI(s.height, s.heightMM);
  return h > v ? h : v;
}

void FWApplyInterfaceScale() {
  bool flag = true;
  std::uint8_t size = 9;
  LoadMinimumFontSize(flag, size);
  if (flag) return;
  const float scale = float(FWGetScreenDPI() * size / 648.0);
  if (scale > 1.0f) SetScreenScale(scale);
}

bool FWStartFramework() {
  FWStartQuickTime();
  // The clipboard installs itself when it starts; the number grammars are
  // built here so that the first field typed into does not wait for them.
  GetNumberGrammar(kGrammarSignedReal, true);
  FWInstallProgramClipboard();
  FD_InstallFileDialogs();
  FWInstallColorPicker();
  return true;
}

std::string FWResourceFilePathFor(const std::string& executable) {
  const std::size_t slash = executable.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = executable.rfind('.');
  // Only a dot within the file name starts an extension.
  if (dot == std::string::npos || dot < nameStart) return executable + ".rsrc";
  return executable.substr(0, dot) + ".rsrc";
}

bool FWFindResourceFile(std::string& path) {
  std::string executable = FWGetPlatform().executable;
  if (executable.empty()) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return false;
    executable.assign(buffer.data(), std::size_t(n));
    // An executable replaced or removed since it started (an upgrade) is
    // named with this mark; its resource file still lies beside the path.
    constexpr std::string_view kDeleted = " (deleted)";
    if (executable.ends_with(kDeleted) && ::access(executable.c_str(), F_OK) != 0)
      executable.resize(executable.size() - kDeleted.size());
  }
  path = FWResourceFilePathFor(executable);
  return ::access(path.c_str(), R_OK) == 0;
}

void FWShowStartupFailure(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  FWGetWindowSystem().ShowMessageBox("Application Error", text);
}

void FWSetRegionFromVersion() {
  Handle h = GetResource(Atlas::MakeFourCC("vers"), 1);
  if (!h) return;
  // Major, minor, stage, pre-release, then the 16-bit region code.
  if (h->size >= 6) SetJapaneseRegion(Atlas::LoadBE16(h->data + 4) != 0 ? 1 : 0);
  ReleaseResource(h);
}

void FWStartPlatformUI() {
  FWPlatform& platform = FWGetPlatform();
  if (!platform.instance) return;
  FWApplyInterfaceScale();

  std::string path;
  if (!FWFindResourceFile(path)) {
    FWShowStartupFailure("Unable to locate application resource file \"" + BaseName(path) + "\".");
    platform.startFailed = true;
    FWGetEventDispatcher()->Quit();
    return;
  }
  const int file = OpenResourceFileByName(path);
  if (file == 0) {
    FWShowStartupFailure("Unable to load application resource file.");
    platform.startFailed = true;
    FWGetEventDispatcher()->Quit();
    return;
  }
  platform.resourceFile = file;
  FWSetRegionFromVersion();

  FWWindowSystem& ws = FWGetWindowSystem();
  const FWNativeWindow main = ws.MainWindow();
  ws.SetTitle(main, platform.applicationName);
  ws.SetNativeHandler(main, MainFrameMessage);
  SetProgramIcon();
  if (platform.startMaximized) ws.MaximizeMainWindow();
  ws.ShowWindow(main, true);
  if (FWInstanceSocket() >= 0) ws.WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);
  // Documents from later starts and dropped files open here; the first pump
  // registers the document types with the desktop.
  FWStartOpenCommands();
  FWRegisterDropTarget(main);
  FWSetOpenQueueStart(FWRegisterDocumentTypes);
}

void FWStopPlatformUI() {
  FWPlatform& platform = FWGetPlatform();
  if (platform.resourceFile > 0) {
    CloseResourceFile(platform.resourceFile);
    platform.resourceFile = -1;
  }
  if (FWHasWindowSystem() && FWInstanceSocket() >= 0) FWGetWindowSystem().UnwatchDescriptor(FWInstanceSocket());
  FWStopOpenCommands();
  if (FWHasWindowSystem()) FWRevokeDropTarget(FWGetWindowSystem().MainWindow());
  FWWaitForRegistrationTools();
}
