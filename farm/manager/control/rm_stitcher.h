#pragma once
// The stitcher: one queue thread that turns a finished job's frames into
// the job's output (a movie or multi-frame file, numbered copies, or one
// image joined from strips) and joins a folder of images into a movie on
// request.  It reports through main events only.
//
// Outputs never appear half-written: a stitch goes to a temporary file
// beside the output, moved into place at the end without replacing
// anything, and deleted when the stitch fails or is stopped; a copy goes
// through the safe-save path, so a failed copy leaves the older file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "farm/manager/comm_events.h"
#include "farm/manager/control/rm_stitch_media.h"
#include "farm/manager/rm_main_events.h"

class Rm_StitcherEventStitch;
class Rm_StitcherEventCopy;
class Rm_StitcherEventSubframeStitch;
class Rm_StitcherEventFolderStitch;
class Rm_StitcherEventAbort;

class Rm_StitcherEventHandler : public Comm_EventHandler {
 public:
  virtual void HandleSubframeStitch(Rm_StitcherEventSubframeStitch& event) = 0;
  virtual void HandleFolderStitch(Rm_StitcherEventFolderStitch& event) = 0;
  virtual void HandleAbort(Rm_StitcherEventAbort& event) = 0;
  virtual void HandleCopy(Rm_StitcherEventCopy& event) = 0;
  virtual void HandleStitch(Rm_StitcherEventStitch& event) = 0;
};

#define RM_STITCHER_EVENT(Name, Op)                                                       \
  class Name : public Comm_Event {                                                        \
   public:                                                                                \
    Name() = default;                                                                     \
    explicit Name(std::string job) : jobFolder(std::move(job)) {}                         \
    void Dispatch(Comm_EventHandler& handler) override {                                  \
      Comm_DispatchTo<Rm_StitcherEventHandler>(handler, *this, &Rm_StitcherEventHandler::Op); \
    }                                                                                     \
    std::string jobFolder;                                                                \
  };
RM_STITCHER_EVENT(Rm_StitcherEventStitch, HandleStitch)
RM_STITCHER_EVENT(Rm_StitcherEventCopy, HandleCopy)
RM_STITCHER_EVENT(Rm_StitcherEventSubframeStitch, HandleSubframeStitch)
RM_STITCHER_EVENT(Rm_StitcherEventAbort, HandleAbort)
#undef RM_STITCHER_EVENT

class Rm_StitcherEventFolderStitch : public Comm_Event {
 public:
  void Dispatch(Comm_EventHandler& handler) override {
    Comm_DispatchTo<Rm_StitcherEventHandler>(handler, *this, &Rm_StitcherEventHandler::HandleFolderStitch);
  }
  Atlas::FS_Locator folder;
  Atlas::FS_Locator movie;  // its kind picks the writer
  std::int32_t rate = 0;    // frames per second
};

constexpr std::uint32_t kStitchBufferBytes = 6291456;

// The time of output frame c at the duration: c x duration as a float, raised
// to the next float while rate x time falls short of c (rate = 1 / duration
// rounded), so that the time maps back to frame c.
float Rm_StitchFrameTime(std::uint32_t c, float duration);
// Rows of the given width that fit in the work buffer.
std::int32_t Rm_RowsPerChunk(std::int32_t width);
// The name of copy n of an output leaf: the leaf up to its last '.', the
// number in at least four digits, the extension.
std::string Rm_CopyName(const std::string& outputLeaf, std::int64_t number, const std::string& extension);

class Rm_Stitcher : public Comm_QueueThread, public Rm_StitcherEventHandler {
 public:
  Rm_Stitcher(Comm_EventQueue& mainQueue, std::unique_ptr<Rm_StitchMedia> media);
  ~Rm_Stitcher() override;
  void RequestStop() override;

  void HandleSubframeStitch(Rm_StitcherEventSubframeStitch& event) override;
  void HandleFolderStitch(Rm_StitcherEventFolderStitch& event) override;
  void HandleAbort(Rm_StitcherEventAbort& event) override;
  void HandleCopy(Rm_StitcherEventCopy& event) override;
  void HandleStitch(Rm_StitcherEventStitch& event) override;

 protected:
  int Run() override;

 private:
  void CopyFrames(Rm_StitchInput& input, Rm_StitchOutput& output, float duration, std::uint32_t& counter);
  void CopyStripRows(Rm_StitchInput& input, Rm_StitchOutput& output);
  void CopyRows(Rm_StitchInput& input, Rm_StitchOutput& output, std::int32_t width, std::int32_t height);
  void PostProgress(const std::string& job, std::size_t index, std::size_t total);
  void PostStitching(const std::string& job, std::uint16_t progress);
  void PostError(const std::string& job, const std::string& text);

  Comm_EventQueue& mainQueue_;
  std::unique_ptr<Rm_StitchMedia> media_;
  std::vector<std::uint32_t> buffer_;
};
