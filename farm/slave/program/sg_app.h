#pragma once
// The slave's window: four lines (the slave, its master, the job, the
// status) that follow what the transactions post, and a File menu to set
// the port or quit.
#include <memory>

#include "farm/slave/sg_slave_core.h"
#include "framework/application.h"
#include "framework/idle.h"
#include "framework/window.h"

class StaticText;

class Sg_Window : public FWWindow {
 public:
  Sg_Window() : FWWindow(0) {}
  void Build(const std::string& slaveLine);
  // Shows the changed lines.
  void UpdateLines(Sg_StatusLines& lines);

 private:
  StaticText* master_ = nullptr;
  StaticText* job_ = nullptr;
  StaticText* status_ = nullptr;
};

class Sg_App : public FWApp, public FWIdleTimer {
 public:
  Sg_App();
  ~Sg_App() override;
  // Drains the queue into the window's lines every 20 ms.
  void Fire() override;
  void StopListener() { core_.reset(); }

 private:
  std::unique_ptr<Sg_SlaveCore> core_;
  Sg_StatusLines lines_;
  Sg_Window* window_ = nullptr;
};

// The port dialog; true when a new port was stored.
bool AskSlavePort(const char* prompt);
