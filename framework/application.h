#pragma once
// The application object as the event core needs it: the end of the handler
// chain, the list of windows and documents, the current document, and the
// entry that runs the loop.  The document commands come with the document
// classes and file dialogs.

#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "framework/event_handler.h"

class FWDocument;
class FWIdleHackTimer;
class FWWindow;

class FWApp : public FWEventHandler {
 public:
  // Becomes the program's application and starts the 10 ms idle timer.
  FWApp();
  // Stops the timer, deletes the windows still listed and the dispatcher.
  ~FWApp() override;

  virtual void Startup() {}
  // OpenFile for each path, in order.
  virtual void OpenFiles(const std::vector<std::string>& paths);
  virtual void OpenFile(const std::string& path) = 0;
  // Told before a window is closed and deleted.
  virtual void WindowClosing(FWWindow*) {}

  void AddWindow(FWWindow* window);
  void RemoveWindow(FWWindow* window);
  const std::vector<FWWindow*>& Windows() const { return windows_; }
  void AddDocument(FWDocument* document);
  void RemoveDocument(FWDocument* document);
  void SetCurrentDocument(FWDocument* document);
  FWDocument* GetCurrentDocument() const { return currentDocument_; }
  // The framework window under a point in units of the main frame window.
  FWWindow* FindWindowAt(FWPoint point) const;
  // Replaces the rectangle by the bounds of the screen it overlaps most.
  virtual void GetScreenRectFor(FWRect& rect) const;
  // False, with a beep, while a modal dialog is in front.
  virtual bool CanQuit();
  virtual void DoQuit();

 private:
  std::vector<FWWindow*> windows_;
  std::vector<FWDocument*> documents_;
  FWDocument* currentDocument_ = nullptr;
  FWIdleHackTimer* idleTimer_ = nullptr;
};

// Installs the application, calls its Startup and runs the loop until quit.
void FWSetApp(FWApp* app);
// The application; ends the program when there is none.
FWApp* FWGetApp();
bool FWHasApp();
void FWDeleteApp();
// The topmost visible framework window.
FWWindow* FWGetFrontWindow();
FWWindow* FWFindWindowByLayer(std::int32_t layer);
