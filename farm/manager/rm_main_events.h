#pragma once
// The events the render drivers and the stitcher post to the controller's
// main queue; each carries the thread that posted it as its source.
#include <cstdint>
#include <memory>
#include <string>

#include "farm/manager/comm_events.h"

class Rm_MainEventIdle;
class Rm_MainEventRendering;
class Rm_MainEventError;
class Rm_MainEventFile;
class Rm_MainEventSlaveBusy;
class Rm_MainEventStitching;
class Rm_MainEventFolderStitching;

class Rm_MainEventHandler : public Comm_EventHandler {
 public:
  virtual void HandleSlaveBusy(Rm_MainEventSlaveBusy& event) = 0;
  virtual void HandleFile(Rm_MainEventFile& event) = 0;
  virtual void HandleError(Rm_MainEventError& event) = 0;
  // Only the controller hears the stitcher; a driver's listener ignores it.
  virtual void HandleFolderStitching(Rm_MainEventFolderStitching&) {}
  virtual void HandleStitching(Rm_MainEventStitching&) {}
  virtual void HandleRendering(Rm_MainEventRendering& event) = 0;
  virtual void HandleIdle(Rm_MainEventIdle& event) = 0;
};

class Rm_MainEvent : public Comm_Event {
 public:
  explicit Rm_MainEvent(const void* source) : source(source) {}
  const void* source;  // the driver that posted it
};

#define RM_MAIN_EVENT_DISPATCH(Op)                                                   \
  void Dispatch(Comm_EventHandler& handler) override {                              \
    Comm_DispatchTo<Rm_MainEventHandler>(handler, *this, &Rm_MainEventHandler::Op); \
  }

class Rm_MainEventIdle : public Rm_MainEvent {
 public:
  using Rm_MainEvent::Rm_MainEvent;
  RM_MAIN_EVENT_DISPATCH(HandleIdle)
};

class Rm_MainEventRendering : public Rm_MainEvent {
 public:
  Rm_MainEventRendering(const void* source, std::uint16_t progress) : Rm_MainEvent(source), progress(progress) {}
  RM_MAIN_EVENT_DISPATCH(HandleRendering)
  std::uint16_t progress;  // 0 to 1000; 1000: the frame is finished
};

// What went wrong.  A failure of the frame's own files on the manager (its
// control file unreadable, an input missing) is the job's, not the slave's:
// `frameFiles` says so.  The stitcher's errors name their job's folder.
class Rm_MainEventError : public Rm_MainEvent {
 public:
  Rm_MainEventError(const void* source, std::string text, bool frameFiles = false, std::string jobFolder = {})
      : Rm_MainEvent(source), text(std::move(text)), frameFiles(frameFiles), jobFolder(std::move(jobFolder)) {}
  RM_MAIN_EVENT_DISPATCH(HandleError)
  std::string text;
  bool frameFiles;
  std::string jobFolder;
};

class Rm_MainEventStitching : public Rm_MainEvent {
 public:
  Rm_MainEventStitching(const void* source, std::uint16_t progress, std::string jobFolder)
      : Rm_MainEvent(source), progress(progress), jobFolder(std::move(jobFolder)) {}
  RM_MAIN_EVENT_DISPATCH(HandleStitching)
  std::uint16_t progress;  // 0 to 1000
  std::string jobFolder;
};

class Rm_MainEventFolderStitching : public Rm_MainEvent {
 public:
  Rm_MainEventFolderStitching(const void* source, std::string text) : Rm_MainEvent(source), text(std::move(text)) {}
  RM_MAIN_EVENT_DISPATCH(HandleFolderStitching)
  std::string text;
};

class Rm_MainEventFile : public Rm_MainEvent {
 public:
  Rm_MainEventFile(const void* source, std::uint16_t perMille, std::string name, std::uint8_t direction)
      : Rm_MainEvent(source), perMille(perMille), name(std::move(name)), direction(direction) {}
  RM_MAIN_EVENT_DISPATCH(HandleFile)
  std::uint16_t perMille;
  std::string name;
  std::uint8_t direction;  // 1: to the slave, 0: from it
};

class Rm_MainEventSlaveBusy : public Rm_MainEvent {
 public:
  Rm_MainEventSlaveBusy(const void* source, std::int32_t ownerId, std::string ownerText)
      : Rm_MainEvent(source), ownerId(ownerId), ownerText(std::move(ownerText)) {}
  RM_MAIN_EVENT_DISPATCH(HandleSlaveBusy)
  std::int32_t ownerId;
  std::string ownerText;
};

#undef RM_MAIN_EVENT_DISPATCH
