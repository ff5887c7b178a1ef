/*
 * Holds the program's application object with its lists of windows and documents, and carries out
 * the document commands on the current document. Opening, saving and closing can run dialogs whose
 * event loops open or close other documents, so a command notes a document's serial number
 * beforehand and checks pointer and serial with HasDocument before touching the document again.
 * Closing may lead through a question to saving, and saving to Save As, where success shows in the
 * cleared modified flag. FWSetApp installs the object, starts it and runs the event loop;
 * FWDeleteApp takes it down.
 */
#include "framework/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/fw_exception.h"
#include "base/fw_report.h"
#include "framework/dependable.h"
#include "framework/document.h"
#include "framework/drag_drop.h"
#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/file_dialog.h"
#include "framework/idle.h"
#include "framework/menu_services.h"
#include "framework/modal_stack.h"
#include "framework/popup_menu.h"
#include "framework/platform.h"
#include "framework/platform_utilities.h"
#include "framework/quicktime_services.h"
#include "framework/user_msg.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {
FWApp* theApp = nullptr;

constexpr const char* kUnexpected = "an unexpected error occurred";

// The path text after its last separator.
std::string FileNameOf(const FWString& path) {
  FWPathString p;
  p.Set(path.Data(), path.Length());
  FWDynamicString name;
  p.GetFileName(name);
  return name.CString();
}

// Wait cursor for a scope, the arrow again in every outcome.
struct WaitCursor {
  WaitCursor() { FWSetCursor(1); }
  ~WaitCursor() { FWSetCursor(0); }
};
}  // namespace

FWApp::FWApp() {
  // Set before anything else, so that code called by the rest of the constructor can already reach
  // the object through FWGetApp.
  theApp = this;
  // The drawing layer's start: the standard colours, and text measured by
  // the fonts the interface draws with.
  FWInitStandardColors();
  FWInstallFontMetricsProvider();
  FWStartPlatformUI();
  FWCreateDragSource();
  // Other windows are repainted after a popup menu closes, not under it.
  SetPopupUpdatesDispatched(false);
  idleTimer_ = new FWIdleHackTimer;
  FWIdleTimer::Start(idleTimer_, 10);
}

FWApp::~FWApp() {
  // Stopped before it is deleted and before the windows go, so that no idle call arrives while the
  // application is being taken apart.
  FWIdleTimer::Stop(idleTimer_);
  delete idleTimer_;
  // Each deletion takes the window out of the list.
  while (!windows_.empty()) {
    FWWindow* w = windows_.front();
    delete w;
    // A window that did not take itself out is dropped here; otherwise the loop would delete it a
    // second time. The stale pointer is compared, not followed.
    if (!windows_.empty() && windows_.front() == w) windows_.erase(windows_.begin());
  }
  if (MenuManagerServices* menus = MenuManager::Get()) {
    // Uninstalled first, so that MenuManager::Get does not hand out the services while they are
    // being destroyed.
    MenuManager::Install(nullptr);
    delete menus;
  }
  FWDeleteEventDispatcher();
  FWDeleteDragSource();
  FWStopPlatformUI();
  // Cleared last, because window destructors may still ask for the application, and only if
  // FWSetApp has not put another object in its place.
  if (theApp == this) theApp = nullptr;
}

void FWApp::ShowAbout() {
  FWUserMsg about("%s\r\r%s", GetLongName().CString(), "Built on the Tarnwell application framework.");
  about.SetPicture(142);
  about.RunModal();
  Dependable::Changed(&about, kClosingMessage);
}

const FWString& FWApp::GetShortName() {
  static FWStr<31> name("TW Framework App");
  return name;
}

const FWString& FWApp::GetLongName() {
  static FWStr<63> name("Tarnwell Framework Application");
  return name;
}

FWDocument* FWApp::MakeDocument() { return new FWDocument; }

void FWApp::OpenFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) OpenFile(p);
}

void FWApp::OpenFile(const std::string& path) {
  if (!keepsSeveralDocuments_) {
    DoClose();
    // DoClose returns nothing; a document that is still current means the user cancelled or the
    // save failed, and then the new file is not opened.
    if (currentDocument_) return;
  }
  FWDocument* document = MakeDocument();
  // Noted while the document surely exists. After a failure the pointer alone would not do, since
  // a new document can be allocated at the same address.
  const std::uint64_t serial = document->Serial();
  try {
    // Declared inside the try, so that unwinding brings the arrow back before a handler shows its
    // report. WriteDocument does the same.
    WaitCursor wait;
    document->SetUpOpen();
    document->SetPath(FWDynamicString(path.c_str()));
    document->ReadFrom(document->GetPath());
    // Comes last, so that changes marked while reading do not make a freshly opened document ask
    // to be saved.
    document->SetModified(false);
  } catch (FWException& e) {
    FWStr<255> action("open the document \"");
    action.AppendCString(FileNameOf(FWDynamicString(path.c_str())).c_str());
    action.AppendChar('"');
    FWReportExceptionFailure(e, action.CString());
    DropFailedDocument(document, serial);
  } catch (...) {
    FWStr<255> action("open the document \"");
    action.AppendCString(FileNameOf(FWDynamicString(path.c_str())).c_str());
    action.AppendChar('"');
    FWReportFailure(kUnexpected, action.CString());
    DropFailedDocument(document, serial);
  }
}

void FWApp::DropFailedDocument(FWDocument* document, std::uint64_t serial) {
  // The report's alert may have closed it already, opening another file.
  if (!HasDocument(document, serial)) return;
  // Dependents are told while the pointer they receive is still valid.
  Dependable::Changed(document, kClosingMessage);
  delete document;
}

// Quarters run clockwise from the top left. On a 1920 by 1080 screen at the origin, quarter 0 is
// 0, 0, 959, 539 and quarter 2 is 960, 540, 1920, 1080. With an odd width or height the right or
// bottom quarters take the spare pixel. Without a screen, or for another quarter number, the
// rectangle keeps what the caller put in it.
FWRect& FWApp::GetScreenRect(std::int32_t quarter, FWRect& rect) {
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  if (!screen) return rect;
  const FWRect& b = screen->bounds;
  const std::int16_t h = std::int16_t(std::int16_t(b.right - b.left) / 2);
  const std::int16_t v = std::int16_t(std::int16_t(b.bottom - b.top) / 2);
  switch (quarter) {
    case 0: rect = FWRect(b.left, b.top, b.left + h - 1, b.top + v - 1); break;
    case 1: rect = FWRect(b.left + h, b.top, b.right, b.top + v - 1); break;
    case 2: rect = FWRect(b.left + h, b.top + v, b.right, b.bottom); break;
    case 3: rect = FWRect(b.left, b.top + v, b.left + h - 1, b.bottom); break;
    default: break;
  }
  return rect;
}

void FWApp::GetScreenRectFor(FWRect& rect) const {
  // The rectangle is input and output: its old position selects the screen, whose bounds then
  // replace it. It stays as it was when no screen is found.
  if (const FWScreen* screen = ScreenWithLargestOverlap(FWGetMainScreen(), rect)) rect = screen->bounds;
}

void FWApp::GetPreferencesPath(FWPathString& out) {
  FWDynamicString path;
  FWGetPreferencesFolderPath(path);
  out.Set(path.Data(), path.Length());
}

// --- The document commands.

namespace {
FWMenuItemState& Enable(FWMenuItemState& item, bool on) {
  // Touches the disabled bit alone, so other flags of the item survive.
  item.flags = on ? (item.flags & ~FWMenuItemState::kDisabled) : (item.flags | FWMenuItemState::kDisabled);
  return item;
}
}  // namespace

FWMenuItemState& FWApp::UpdateNewCommand(FWMenuItemState& item) { return Enable(item, true); }
FWMenuItemState& FWApp::UpdateOpenCommand(FWMenuItemState& item) { return Enable(item, true); }
FWMenuItemState& FWApp::UpdateCloseCommand(FWMenuItemState& item) { return Enable(item, currentDocument_); }
FWMenuItemState& FWApp::UpdateSaveCommand(FWMenuItemState& item) {
  // An unmodified document can be saved too when its file does not exist, for example because it
  // was never saved or was deleted meanwhile. DoSave then turns to Save As.
  return Enable(item, currentDocument_ &&
                          (!FWFileExists(currentDocument_->GetPath()) || currentDocument_->IsModified()));
}
FWMenuItemState& FWApp::UpdateSaveAsCommand(FWMenuItemState& item) { return Enable(item, currentDocument_); }
FWMenuItemState& FWApp::UpdateSaveCopyCommand(FWMenuItemState& item) { return FWGetApp()->UpdateSaveAsCommand(item); }
FWMenuItemState& FWApp::UpdateQuitCommand(FWMenuItemState& item) { return Enable(item, CanQuit()); }

void FWApp::DoNew() {
  FWDocument* document = MakeDocument();
  document->SetUpNew();
  document->DoNewFile();
  document->SetModified(false);
}

void FWApp::DoOpen() {
  FWFileDialog dialog("Open project:");
  CustomizeFileDialog(dialog, &FWApp::DoOpen);
  // The dialog runs before the current document is closed, so cancelling it leaves that document
  // open.
  if (!dialog.RunOpen()) return;
  if (!keepsSeveralDocuments_) {
    // OpenFile makes the same test again, but by then there is no current document and its DoClose
    // returns at once.
    DoClose();
    if (currentDocument_) return;
  }
  OpenFile(dialog.GetPath().CString());
}

void FWApp::CloseDocument(FWDocument* document) {
  Dependable::Changed(document, kClosingMessage);
  // The first flush empties the queue while the document still exists; the second takes whatever
  // its destruction queued.
  FWFlushDeferredDeletes();
  delete document;
  FWFlushDeferredDeletes();
}

void FWApp::DoClose() {
  FWDocument* document = currentDocument_;
  if (!document) return;
  const std::uint64_t serial = document->Serial();
  if (!document->IsModified()) {
    CloseDocument(document);
    return;
  }
  FWStr<255> name;
  document->GetName(name);
  std::int32_t answer;
  {
    FWUserMsg question("Save changes to \"%s\"?", name.CString());
    question.SetPicture(142);
    question.SetOKText("Save");
    question.SetCancelText("Cancel");
    question.SetOtherText("Don't Save");
    question.RunModal();
    answer = question.GetAnswer();
    // Sent inside the block, where the question still exists; the answer was copied out before.
    Dependable::Changed(&question, kClosingMessage);
  }
  // The question's loop opens files handed over meanwhile: the document may
  // have been closed there, or another have become the current one.
  if (!HasDocument(document, serial)) return;
  // DoSave works on the application's current document, so the one asked about has to be current
  // again first.
  if (currentDocument_ != document) SetCurrentDocument(document);
  // Answer 2 saves and 4 discards the changes; any other answer leaves the document open.
  if (answer == 2) {
    DoSave();
    // A cancelled Save As or a failed write leaves the modified flag set, and the document then
    // stays open. HasDocument stands first because the flag may not be read from a deleted
    // document.
    if (HasDocument(document, serial) && !document->IsModified()) CloseDocument(document);
  } else if (answer == 4) {
    CloseDocument(document);
  }
}

bool FWApp::WriteDocument(FWDocument* document, const FWString& path) {
  // Built before the try, so that both handlers that report through it can use it.
  FWStr<255> action("save the document \"");
  action.Append(path);
  action.AppendChar('"');
  try {
    WaitCursor wait;
    document->WriteTo(path);
    // True means the file was written; false comes back after the user has been told why. The path
    // and modified flag are left to the caller, because Save, Save As and Save Copy treat them
    // differently.
    return true;
  } catch (FWDiskFullException&) {
    FWUserMsg full("%s", "Could not save the file because the disk is full. Please free some disk space and try again.");
    full.RunModal();
    Dependable::Changed(&full, kClosingMessage);
  } catch (FWException& e) {
    FWReportExceptionFailure(e, action.CString());
  } catch (...) {
    FWReportFailure(kUnexpected, action.CString());
  }
  return false;
}

void FWApp::DoSave() {
  FWDocument* document = FWGetApp()->GetCurrentDocument();
  if (!document) return;
  const std::uint64_t serial = document->Serial();
  if (!FWFileExists(document->GetPath())) {
    DoSaveAs();
    return;
  }
  // The flag is cleared only after a successful write and only if the document is still listed, so
  // a failed save still counts as unsaved.
  if (WriteDocument(document, document->GetPath()) && HasDocument(document, serial)) document->SetModified(false);
}

void FWApp::DoSaveAs() {
  FWDocument* document = currentDocument_;
  if (!document) return;
  const std::uint64_t serial = document->Serial();
  FWFileDialog dialog("Save project as:");
  if (FWFileExists(document->GetPath())) {
    FWDynamicString name;
    document->GetPath().GetFileName(name);
    dialog.SetDefaultName(name.CString());
  }
  CustomizeFileDialog(dialog, &FWApp::DoSaveAs);
  // The document may have been closed while the dialog was open, so it is checked before it is
  // written, and again after writing.
  if (!dialog.RunSave() || !HasDocument(document, serial)) return;
  FWDynamicString path(dialog.GetPath());
  if (!WriteDocument(document, path) || !HasDocument(document, serial)) return;
  // The document moves to the new path only after the write succeeded; a failed Save As leaves it
  // tied to its old file.
  document->SetPath(path);
  document->SetModified(false);
}

void FWApp::DoSaveCopy() {
  FWDocument* document = currentDocument_;
  if (!document) return;
  const std::uint64_t serial = document->Serial();
  FWFileDialog dialog("Save a copy of project as:");
  if (!dialog.RunSave() || !HasDocument(document, serial)) return;
  // A copy changes neither the path nor the modified flag, so the document keeps its unsaved
  // state.
  WriteDocument(document, FWDynamicString(dialog.GetPath()));
}

void FWApp::DoQuit() {
  // RemoveDocument makes the first remaining document current, so the loop goes on to the next one
  // until none is left or one is kept.
  while (FWDocument* document = currentDocument_) {
    DoClose();
    if (currentDocument_ == document) return;  // the user kept it
  }
  FWGetEventDispatcher()->Quit();
}

bool FWApp::CanQuit() {
  FWWindow* front = FWGetFrontWindow();
  if (front && front->GetLayer() == 1) {
    FWBeep();
    return false;
  }
  return true;
}

// --- Keys.

void FWApp::CycleTarget(bool backwards) {
  std::vector<FWWindow*> order;
  for (FWWindow* w = FWGetFrontWindow(); w; w = w->NextWindow()) order.push_back(w);
  if (order.empty()) return;
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  FWWindow* target = dispatcher->GetTargetWindow();
  const auto at = std::find(order.begin(), order.end(), target);
  const std::ptrdiff_t n = std::ptrdiff_t(order.size());
  // Without a target, the start is chosen so that the first step lands on an end of the list. With
  // three windows, forwards starts at 2 and tries 0, the front one; backwards starts at 0 and
  // tries 2.
  std::ptrdiff_t start = at == order.end() ? (backwards ? 0 : n - 1) : at - order.begin();
  // Runs up to n itself, so that without a target the start window gets its turn as well.
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    // The remainder of a negative number is negative in C++, hence the added n: -1 % 3 is -1,
    // which becomes 2.
    const std::ptrdiff_t i = ((start + (backwards ? -step : step)) % n + n) % n;
    FWWindow* w = order[std::size_t(i)];
    if (w == target) break;
    if (w->CanBeTarget()) {
      dispatcher->SetTargetWindow(w);
      return;
    }
  }
}

bool FWApp::DoKeyDown(FWEvent* event) {
  if (!(event->modifiers & kControlModifier)) return false;
  // Character 9 is Tab. While a window of layer 1 is open, Control-Tab does not change the target
  // and is handled like other keys.
  if (event->GetKeyChar() == 9 && !FWFindWindowByLayer(1)) {
    CycleTarget((event->modifiers & kShiftModifier) != 0);
    return true;
  }
  // The menus act on the windows a modal dialog blocks: Save pressed over a
  // save's failure alert would otherwise save again inside it.
  if (FWGetModalStack().count > 0) return false;
  MenuManagerServices* menus = MenuManager::Get();
  return menus && menus->HandleKeyEquivalent(event->message, event->modifiers);
}

// --- Lists.

void FWApp::AddWindow(FWWindow* window) {
  // Adding a window twice lists it once; the dispatcher is notified either way.
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
  FWGetEventDispatcher()->WindowListChanged();
}

void FWApp::RemoveWindow(FWWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  FWGetEventDispatcher()->WindowListChanged();
}

void FWApp::AddDocument(FWDocument* document) {
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) documents_.push_back(document);
}

void FWApp::RemoveDocument(FWDocument* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  // Assigned directly, because SetCurrentDocument would call Activate on the document that is
  // being removed.
  if (currentDocument_ == document) currentDocument_ = documents_.empty() ? nullptr : documents_.front();
}

// If a document with serial 5 was deleted and one with serial 6 now has its address, the pointer
// is found in the list but the serial differs, so the answer is false.
bool FWApp::HasDocument(const FWDocument* document, std::uint64_t serial) const {
  // Only a listed pointer is read: it is a live document, maybe a newer one.
  return std::find(documents_.begin(), documents_.end(), document) != documents_.end() && document->Serial() == serial;
}

void FWApp::SetCurrentDocument(FWDocument* document) {
  // The old document is deactivated before the new one is activated, so the two are not active
  // together. Null leaves no document current.
  if (currentDocument_) currentDocument_->Activate(false);
  currentDocument_ = document;
  if (currentDocument_) currentDocument_->Activate(true);
}

FWWindow* FWApp::FindWindowAt(FWPoint point) const {
  FWWindowSystem& ws = FWGetWindowSystem();
  float s = GetScreenScale();
  // Framework coordinates become pixels of the main window: at scale 1.5 the point 100, 40 becomes
  // 150, 60. Fractions are cut off.
  FWPixelPoint px{static_cast<int>(point.h * s), static_cast<int>(point.v * s)};
  FWNativeWindow main = ws.MainWindow();
  FWNativeWindow w = ws.WindowAt(ws.MapPoint(main, 0, px));
  if (!w || w == main) return nullptr;
  // A hit on a content child counts for the window around it. After this step a direct child of
  // the main window is taken as it is, one level deeper stands for its parent, and anything deeper
  // gives null.
  if (ws.ChildIdOf(w) == kFWContentChildId) w = ws.ParentOf(w);
  FWNativeWindow parent = ws.ParentOf(w);
  if (parent != main) {
    if (ws.ParentOf(parent) != main) return nullptr;
    w = parent;
  }
  return FWFindWindow(w);
}

// --- The program's application.

void FWSetApp(FWApp* app) {
  if (!app) {
    std::fputs("framework: FWSetApp without an application\n", stderr);
    std::abort();
  }
  theApp = app;
  // Startup runs with the object already installed, and this function returns only after the event
  // loop has ended.
  app->Startup();
  FWGetEventManager()->RunEventLoop();
}

FWApp* FWGetApp() {
  // Callers get a usable pointer or the program ends, so they need no null check; FWHasApp is for
  // code that may run without an application.
  if (!theApp) {
    std::fputs("framework: no application object\n", stderr);
    std::abort();
  }
  return theApp;
}

bool FWHasApp() { return theApp != nullptr; }

void FWDeleteApp() {
  // The destructor can still reach the object through FWGetApp; QuickTime is stopped once it is
  // gone.
  delete theApp;
  theApp = nullptr;
  FWStopQuickTime();
}

FWWindow* FWGetFrontWindow() {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWWindow* w = FWFindWindow(ws.TopChild(ws.MainWindow()));
  if (!w) return nullptr;
  // If the top window is hidden, the window after it counts as the front one.
  return w->IsVisible() ? w : w->NextWindow();
}

FWWindow* FWFindWindowByLayer(std::int32_t layer) {
  for (FWWindow* w = FWGetFrontWindow(); w; w = w->NextWindow())
    if (w->GetLayer() == layer) return w;
  return nullptr;
}
