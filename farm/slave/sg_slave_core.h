#pragma once
// The render slave program without its window: start-up checks, the block,
// the listener and the status lines that the transactions post.
#include <cstdint>
#include <memory>
#include <string>

#include "farm/manager/comm_events.h"
#include "farm/slave/rs_listener.h"

// The three lines of the slave, each with a changed mark.
class Sg_StatusLines : public Rs_SlaveEventHandler {
 public:
  void HandleStatus(Rs_SlaveEventStatus& event) override;
  void Set(const std::string& master, const std::string& job, const std::string& status);
  // The changed lines as shown ("Master:  " ...), in order; clears the marks.
  std::vector<std::string> TakeChangedLines();

 private:
  struct Line {
    std::string text;
    bool changed = false;
  };
  Line master_, job_, status_;
};

// A typed port: true with the port for 1024 to 65535, else false.
bool Sg_ParsePort(const std::string& text, std::uint16_t& port);

// The file types of transferred files, by extension.
void Sg_RegisterFileTypes();

struct Sg_StartFailure {
  std::string message;
};

class Sg_SlaveCore {
 public:
  // Checks the front end is not running, reads the port, opens and attaches
  // the block and starts the listener; raises Sg_StartFailure with the
  // message to show.
  explicit Sg_SlaveCore(const Atlas::FS_Locator& programFolder);
  // Stops the listener and clears the slave's mark in the block.
  ~Sg_SlaveCore();

  // "Slave:  a.b.c.d:port".
  std::string SlaveLine() const;
  Comm_EventQueue& Queue() { return queue_; }
  std::uint16_t Port() const { return port_; }

 private:
  Comm_EventQueue queue_;
  Rs_CameraBlock block_;
  std::unique_ptr<Rs_Listener> listener_;
  std::uint16_t port_ = 0;
};
