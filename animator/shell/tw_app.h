#pragma once
// The animation program's application object: its construction starts the
// program (folders, file types, region, splash, start-up sequence) and its
// destruction shuts it down; it answers the keys no window took, files
// handed to the program, the about box and whether the program may quit.
#include "framework/application.h"

class TWApp : public FWApp {
 public:
  TWApp();
  ~TWApp() override;

  bool DoKeyDown(FWEvent* event) override;
  void ShowAbout() override;
  const FWString& GetShortName() override;
  const FWString& GetLongName() override;
  void OpenFiles(const std::vector<std::string>& paths) override;
  void OpenFile(const std::string& path) override { OpenFiles({path}); }
  bool CanQuit() override;
  void DoQuit() override;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// The remembered answer of TWApp::CanQuit.
bool App_QuitAllowed();
// Set when quitting may proceed; the program's dispatcher ends the run loop
// after the event that set it.
bool App_QuitRequested();
void App_SetQuitRequested(bool requested);
