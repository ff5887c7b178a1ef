#pragma once
// The application object: the end of the handler chain, the owner of the
// lists of windows and documents, the current document, and the standard
// document commands (New, Open, Close, Save, Save As, Save a Copy, Quit)
// with their menu-enabling rules.

#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/event_handler.h"
#include "framework/path_string.h"

class FWDocument;
class FWFileDialog;
class FWIdleHackTimer;
class FWWindow;

// A menu item's state as the menu-update operations see it: bit 0x10 is
// disabled.
struct FWMenuItemState {
  static constexpr std::uint32_t kDisabled = 0x10;
  std::uint32_t flags = 0;
  bool IsEnabled() const { return (flags & kDisabled) == 0; }
};

class FWApp : public FWEventHandler {
 public:
  // Becomes the program's application, starts the platform's user interface
  // (when the program's entry set it up) and the 10 ms idle timer.
  FWApp();
  // Stops the timer, deletes the windows still listed and the dispatcher,
  // stops the platform's user interface.  Documents still open stay.
  ~FWApp() override;

  virtual void Startup() {}
  virtual void Finish() {}
  // The long name and the maker's line with picture 142.
  virtual void ShowAbout();
  virtual const FWString& GetShortName();
  virtual const FWString& GetLongName();
  // A new document of the program's class.
  virtual FWDocument* MakeDocument();
  // OpenFile for each path, in order.
  virtual void OpenFiles(const std::vector<std::string>& paths);
  virtual void OpenFile(const std::string& path);
  // A quarter (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) of
  // the screen with the menu bar; other values leave the rectangle.
  virtual FWRect& GetScreenRect(std::int32_t quarter, FWRect& rect);
  // Replaces the rectangle by the bounds of the screen it overlaps most.
  virtual void GetScreenRectFor(FWRect& rect) const;
  // Told before a window is closed and deleted.
  virtual void WindowClosing(FWWindow*) {}
  virtual void DocumentChanged() {}
  virtual void ReservedHook() {}
  // The program's preferences folder; by default the per-user one.
  virtual void GetPreferencesPath(FWPathString& out);
  // Before Open and Save As show their file dialog; `repeat` runs the
  // command again.
  virtual void CustomizeFileDialog(FWFileDialog& dialog, void (FWApp::*repeat)()) { (void)dialog, (void)repeat; }

  virtual FWMenuItemState& UpdateNewCommand(FWMenuItemState& item);
  virtual void DoNew();
  virtual FWMenuItemState& UpdateOpenCommand(FWMenuItemState& item);
  virtual void DoOpen();
  virtual FWMenuItemState& UpdateCloseCommand(FWMenuItemState& item);
  virtual void DoClose();
  virtual FWMenuItemState& UpdateSaveCommand(FWMenuItemState& item);
  virtual void DoSave();
  virtual FWMenuItemState& UpdateSaveAsCommand(FWMenuItemState& item);
  virtual void DoSaveAs();
  virtual FWMenuItemState& UpdateSaveCopyCommand(FWMenuItemState& item);
  virtual void DoSaveCopy();
  virtual FWMenuItemState& UpdateQuitCommand(FWMenuItemState& item);
  virtual void DoQuit();
  // False, with a beep, while a modal dialog is in front.
  virtual bool CanQuit();
  // Converts the program's private clipboard data for other programs, when
  // the program is about to quit.
  virtual void ExportClipboard() {}

  // Control+Tab cycles the target window; other Control keys are the menu
  // manager's key equivalents.
  bool DoKeyDown(FWEvent* event) override;

  void AddWindow(FWWindow* window);
  void RemoveWindow(FWWindow* window);
  const std::vector<FWWindow*>& Windows() const { return windows_; }
  void AddDocument(FWDocument* document);
  void RemoveDocument(FWDocument* document);
  const std::vector<FWDocument*>& Documents() const { return documents_; }
  void SetCurrentDocument(FWDocument* document);
  FWDocument* GetCurrentDocument() const { return currentDocument_; }
  // When false, Open and OpenFile close the current document first.
  void SetKeepsSeveralDocuments(bool on) { keepsSeveralDocuments_ = on; }
  bool KeepsSeveralDocuments() const { return keepsSeveralDocuments_; }
  // The framework window under a point in units of the main frame window.
  FWWindow* FindWindowAt(FWPoint point) const;

 private:
  // Writes the current document to a path; failures are shown, and the
  // answer says whether it was written.
  bool WriteDocument(FWDocument* document, const FWString& path);
  void CloseDocument(FWDocument* document);
  // Whether a document is still open: the loops of the questions and file
  // dialogs open files handed over meanwhile, which can close it.
  // The document is still open: the same object, not a new one at its address.
  bool HasDocument(const FWDocument* document, std::uint64_t serial) const;
  // Deletes a document whose file could not be read, unless it is gone.
  void DropFailedDocument(FWDocument* document, std::uint64_t serial);
  void CycleTarget(bool backwards);

  std::vector<FWWindow*> windows_;
  std::vector<FWDocument*> documents_;
  FWDocument* currentDocument_ = nullptr;
  bool keepsSeveralDocuments_ = false;
  FWIdleHackTimer* idleTimer_ = nullptr;
};

// Installs the application, calls its Startup and runs the loop until quit.
void FWSetApp(FWApp* app);
// The application; ends the program when there is none.
FWApp* FWGetApp();
bool FWHasApp();
// Deletes the application and stops the platform's global services.
void FWDeleteApp();
// The topmost visible framework window.
FWWindow* FWGetFrontWindow();
FWWindow* FWFindWindowByLayer(std::int32_t layer);
