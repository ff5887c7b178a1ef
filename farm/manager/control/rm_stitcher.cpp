/*
 * Joins a job's frame files or a folder of pictures into one output, stacks strips into one tall
 * picture, or copies frames out under numbered names, all on a thread of its own. Requests arrive
 * as events, and each handler runs its work under Guarded, which turns failures into error events
 * on the main queue. The stitching handlers write through StagedOutput and place the result last,
 * while copying writes straight to the target folder. Job handlers report 0 at the start,
 * thousandths on the way and 1000 once the work is done; the folder stitch reports in words. One
 * row buffer serves all the stitching, since the handlers run one after another.
 */
#include "farm/manager/control/rm_stitcher.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"
#include "farm/manager/folder_utils.h"
#include "farm/manager/job_folders.h"
#include "farm/manager/strip_merge.h"

namespace {

constexpr std::uint32_t kMovie = Atlas::MakeFourCC("MooV");

// Carries a message that Guarded posts word for word, where other failures get a fixed text per
// class.
class SubFrameStitcherError {
 public:
  explicit SubFrameStitcherError(std::string text) : text(std::move(text)) {}
  std::string text;
};

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

// The hidden folders of stitches whose process is gone (killed mid-stitch):
// "." + leaf + "." + process id + ".stitch".
class StaleStitches : public Atlas::FS_DirectoryAction {
 public:
  explicit StaleStitches(std::string leaf) : prefix_("." + std::move(leaf) + ".") {}
  void Visit(const Atlas::FS_Locator& folder) override {
    const std::string name = Text(folder.Leaf());
    const std::string suffix = ".stitch";
    // The length test also demands at least one character between prefix and suffix, so the digits
    // below are not empty.
    if (name.size() <= prefix_.size() + suffix.size() || name.compare(0, prefix_.size(), prefix_) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      return;
    const std::string digits = name.substr(prefix_.size(), name.size() - prefix_.size() - suffix.size());
    // Nine digits at most keep the number within a 32-bit process id and stol from throwing. The
    // digit test also spares other outputs' folders: for leaf "a", the folder ".a.b.77.stitch"
    // leaves "b.77" and is passed over.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return;
    const pid_t pid = pid_t(std::stol(digits));
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it
    // gone; a refusal such as EPERM means it lives under another user, so its folder stays. This
    // process's own folder is left to StagedOutput.
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(folder);
  }
  // Gathered during the walk and deleted by StagedOutput afterwards, so the directory does not
  // change while it is being listed.
  std::vector<Atlas::FS_Locator> stale;

 private:
  std::string prefix_;
};

// The output is written in a hidden folder beside it (with whatever
// temporary files its writer makes) and moved into place when whole, never
// over an existing file; unless placed, the hidden folder goes with this
// object, and the folders of killed stitches go with the next stitch.
class StagedOutput {
 public:
  // `replace`: the user chose to replace an existing file.
  StagedOutput(const Atlas::FS_Locator& final, bool replace = false)
      : final_(final), folder_(final), replace_(replace) {
    // Checked before any folder is made or frame read, so a job whose output already exists fails
    // at once.
    if (!replace_ && Atlas::FS_FileExists(final_)) throw Atlas::FS_DuplicateFileX();
    folder_.RemoveLeaf();
    StaleStitches stale(Text(final.Leaf()));
    // Clearing old folders is a courtesy: if the directory cannot be listed, the stitch goes on
    // without it.
    if (Atlas::FS_ForEachDirectoryPAC(folder_, stale) == 0)
      for (const Atlas::FS_Locator& f : stale.stale) {
        try {
          RemoveFolderWithFiles(f);
        } catch (const Atlas::FS_Exception&) {
          // Left for a later stitch; it holds no one's output.
        }
      }
    // Output "shot.mov" in process 4211 is built in ".shot.mov.4211.stitch". Lying in the same
    // directory as the final file keeps the later rename within one file system.
    folder_.Append(("." + Text(final.Leaf()) + "." + std::to_string(::getpid()) + ".stitch").c_str());
    // An earlier stitch in this process, or a dead one that had the same id, may have left a
    // folder of this name, which the stale search skips.
    RemoveFolderWithFiles(folder_);
    Atlas::FS_CreateDirectory(folder_);
    temp_ = folder_;
    temp_.Append(final.Leaf());
    // The kind must be carried over, since CreateOutput picks the writer by the locator's kind.
    temp_.SetKind(final.Kind());
  }
  // Runs after a successful Place too, clearing the folder and any temporary files left in it.
  // Errors are swallowed because this may run while another exception unwinds, where a second
  // throw would end the program.
  ~StagedOutput() {
    try {
      RemoveFolderWithFiles(folder_);
    } catch (...) {
    }
  }
  const Atlas::FS_Locator& Temp() const { return temp_; }
  // Call this only after the writer has been destroyed, or an unfinished file would be moved. With
  // `replace_` set, rename swaps the new file in for the old one in a single step.
  void Place() {
    if (replace_ && std::rename(temp_.PathString().c_str(), final_.PathString().c_str()) != 0)
      Atlas::FS_ThrowError(Atlas::FS_MapLastError());
    if (!replace_) Atlas::FS_MoveFile(temp_, final_);
  }

 private:
  Atlas::FS_Locator final_;
  Atlas::FS_Locator folder_;
  Atlas::FS_Locator temp_;
  bool replace_;
};

// Posts one error event with the text of the failure class, for each of the
// handlers' three texts; a stop goes on ending the thread.
template <class Body>
void Guarded(Body body, const std::function<void(const std::string&)>& post, const char* fsText, const char* memText,
             const char* otherText) {
  try {
    body();
  } catch (const Atlas::Thds_TerminateThreadX&) {
    // Has to stand ahead of the catch-all, which would otherwise turn a stop into an error message
    // and leave the thread serving events. By the time any handler here runs, the body's locals
    // are gone, so the hidden folder is removed before the error is posted.
    throw;
  } catch (const SubFrameStitcherError& e) {
    post(e.text);
  } catch (const Atlas::FS_Exception&) {
    post(fsText);
  } catch (const std::bad_alloc&) {
    post(memText);
  } catch (...) {
    post(otherText);
  }
}

}  // namespace

// Gives the start time of frame `c`. The rate is the nearest whole number of frames per second: a
// duration of 0.04 gives 25.5, cut to 25, and frame 50 starts at about 2 seconds. A duration of
// zero or less puts each frame at time 0.
float Rm_StitchFrameTime(std::uint32_t c, float duration) {
  if (duration <= 0) return 0;
  const std::int32_t rate = std::int32_t(1.0 / double(duration) + 0.5);
  // The float product can fall slightly short, and a reader turning time back into a frame number
  // by cutting rate * time would land on the frame before. Stepping to the next float until the
  // product reaches `c` prevents that.
  float time = float(c) * duration;
  while (float(c) > float(rate) * time) time = std::nextafter(time, INFINITY);
  return time;
}

// A row takes four bytes per pixel, so 1920 pixels need 7680 bytes, and the result is how many
// whole rows the buffer holds. A width of zero or less gives 0 instead of a division by zero.
std::int32_t Rm_RowsPerChunk(std::int32_t width) {
  return width > 0 ? std::int32_t(kStitchBufferBytes / (std::uint32_t(width) * 4)) : 0;
}

// Cuts the leaf at its last dot: "shot.v2.mov" with number 7 and extension "tif" becomes
// "shot.v2_0007.tif". Four digits are a minimum, so 12345 is written in full.
std::string Rm_CopyName(const std::string& outputLeaf, std::int64_t number, const std::string& extension) {
  const std::size_t dot = outputLeaf.rfind('.');
  const std::string stem = dot == std::string::npos ? outputLeaf : outputLeaf.substr(0, dot);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  return stem + "_" + digits + "." + extension;
}

Rm_Stitcher::Rm_Stitcher(Comm_EventQueue& mainQueue, std::unique_ptr<Rm_StitchMedia> media)
    : mainQueue_(mainQueue), media_(std::move(media)) {}

// The thread uses this object's members, so it must have ended before they are destroyed.
Rm_Stitcher::~Rm_Stitcher() {
  RequestStop();
  Join();
}

// Sets the stop flag first, for a handler that is in the middle of its work, then posts an abort
// event to wake the thread if it is waiting on an empty queue.
void Rm_Stitcher::RequestStop() {
  Comm_QueueThread::RequestStop();
  PostEvent(std::make_unique<Rm_StitcherEventAbort>());
}

int Rm_Stitcher::Run() {
  ServeEvents();
  return 15;
}

// Calls the base version on purpose: the override would post another abort event.
void Rm_Stitcher::HandleAbort(Rm_StitcherEventAbort&) { Comm_QueueThread::RequestStop(); }

void Rm_Stitcher::PostStitching(const std::string& job, std::uint16_t progress) {
  mainQueue_.Post(std::make_unique<Rm_MainEventStitching>(this, progress, job));
}

void Rm_Stitcher::PostError(const std::string& job, const std::string& text) {
  mainQueue_.Post(std::make_unique<Rm_MainEventError>(this, text, false, job));
}

// Reports each fourth item only, to keep the main queue short: item 4 of 7 gives 571. The value
// 1000 is held back, because the handlers post it themselves once everything is in place.
void Rm_Stitcher::PostProgress(const std::string& job, std::size_t index, std::size_t total) {
  if (index == 0 || index % 4 != 0 || total == 0) return;
  const auto progress = std::uint32_t(double(index) / double(total) * 1000);
  if (progress < 1000) PostStitching(job, std::uint16_t(progress));
}

void Rm_Stitcher::CopyRows(Rm_StitchInput& input, Rm_StitchOutput& output, std::int32_t width,
                           std::int32_t height) {
  const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
  const std::int32_t rowsPerChunk = Rm_RowsPerChunk(width);
  const std::uint64_t chunks = std::uint64_t(width) * std::uint64_t(height) * 4 / kStitchBufferBytes;
  // Allocated on first use and kept for later frames and jobs; the strip merge borrows it too.
  if (buffer_.empty()) buffer_.resize(kStitchBufferBytes / 4);
  for (std::uint64_t i = 0; i < chunks; ++i) {
    input.ReadRows(buffer_.data(), rowsPerChunk, rowBytes);
    output.WriteRows(buffer_.data(), rowsPerChunk, rowBytes);
  }
  const std::int32_t rest = height - std::int32_t(chunks) * rowsPerChunk;
  if (rest > 0) {
    input.ReadRows(buffer_.data(), rest, rowBytes);
    output.WriteRows(buffer_.data(), rest, rowBytes);
  }
}

// Appends each frame of one file to the output. The caller keeps `counter` across files so that
// times run on: a three-frame file entered with 5 writes frames 5, 6 and 7 and leaves 8.
void Rm_Stitcher::CopyFrames(Rm_StitchInput& input, Rm_StitchOutput& output, float duration,
                             std::uint32_t& counter) {
  const std::int32_t width = input.Width(), height = input.Height();
  input.SetOption(input.IsDynamic());
  const std::int32_t frames = input.FrameCount();
  for (std::int32_t i = 0; i < frames; ++i) {
    input.BeginRead(i, width);
    std::uint8_t rgb[3];
    input.Background(rgb);
    output.SetBackground(rgb);
    output.BeginWrite(width, height, 32, Rm_StitchFrameTime(counter, duration));
    CopyRows(input, output, width, height);
    input.EndRead();
    output.EndWrite();
    ++counter;
  }
}

// Adds rows to a frame the caller has already begun, so it makes no BeginWrite or EndWrite call;
// HandleSubframeStitch makes both around all the strips.
void Rm_Stitcher::CopyStripRows(Rm_StitchInput& input, Rm_StitchOutput& output) {
  const std::int32_t width = input.Width(), height = input.Height();
  for (std::int32_t i = 0, n = input.FrameCount(); i < n; ++i) {
    input.BeginRead(i, width);
    CopyRows(input, output, width, height);
    input.EndRead();
  }
}

void Rm_Stitcher::HandleStitch(Rm_StitcherEventStitch& event) {
  const std::string& job = event.jobFolder;
  Guarded(
      [&] {
        Jf_FrameList frames;
        ListFrames(job, 0, frames);
        Jf_JobRecord record;
        ReadJobOfFolder(job, record);
        const std::uint32_t type = record.output.Kind();
        // Declared before the writer so that, on a failure or a stop, the writer is destroyed
        // first and its file is closed when the hidden folder is removed.
        StagedOutput staged(record.output);
        if (type == kMovie) {
          // The settings are not tied to one output, so they must be in force before the writer is
          // created.
          media_->SetMovieSettings(record.compressor);
          Atlas::FS_CreateFile(staged.Temp());
        }
        std::unique_ptr<Rm_StitchOutput> output = media_->CreateOutput(staged.Temp());
        PostStitching(job, 0);
        std::vector<Atlas::FS_Locator> extras;
        ListExtraOutputs(job, extras);
        const std::size_t total = frames.size() + extras.size();
        std::size_t item = 0;
        std::uint32_t counter = 0;
        for (const Jf_FrameEntry& f : frames) {
          // A stop is noticed between items, so a frame in progress is finished first.
          CheckStop();
          // Frames not done are left out without a gap: `counter` does not move, so the next one
          // takes their time, while progress still counts them.
          if (f.done) {
            Atlas::FS_Locator file;
            OutputFileOf(job, f.number, type, file);
            CopyFrames(*media_->OpenInput(file), *output, record.frameDuration, counter);
          }
          PostProgress(job, ++item, total);
        }
        // Finishes and closes the file, which Place must find whole.
        output.reset();
        Atlas::FS_Locator folder = record.output;
        folder.RemoveLeaf();
        for (const Atlas::FS_Locator& extra : extras) {
          CopyFileInto(extra, folder);
          PostProgress(job, ++item, total);
        }
        // Comes after the extras, so if copying one of them fails, the stitched file is not put in
        // place either.
        staged.Place();
        PostStitching(job, 1000);
      },
      [&](const std::string& text) { PostError(job, text); }, "Stitching error: file system error",
      "not enough memory to stitch", "Unknown stitching error");
}

// Copies go directly to the output's folder, with no staging, so files copied before a failure or
// stop remain there.
void Rm_Stitcher::HandleCopy(Rm_StitcherEventCopy& event) {
  const std::string& job = event.jobFolder;
  Guarded(
      [&] {
        Jf_FrameList frames;
        ListFrames(job, 0, frames);
        Jf_JobRecord record;
        ReadJobOfFolder(job, record);
        const std::uint32_t type = record.output.Kind();
        PostStitching(job, 0);
        FWDynamicString registered;
        Atlas::FS_ExtensionForType(type, registered);
        // A type with no registered extension gets "img".
        const std::string extension = registered.Length() ? Text(registered) : "img";
        Atlas::FS_Locator folder = record.output;
        folder.RemoveLeaf();
        const std::string leaf = Text(record.output.Leaf());
        std::vector<Atlas::FS_Locator> extras;
        ListExtraOutputs(job, extras);
        const std::size_t total = frames.size() + extras.size();
        std::size_t item = 0;
        for (const Jf_FrameEntry& f : frames) {
          CheckStop();
          if (f.done) {
            Atlas::FS_Locator source, target = folder;
            OutputFileOf(job, f.number, type, source);
            target.Append(Rm_CopyName(leaf, f.number, extension).c_str());
            target.SetKind(type);
            CopyFileAs(source, target);
          }
          PostProgress(job, ++item, total);
        }
        for (const Atlas::FS_Locator& extra : extras) {
          CopyFileInto(extra, folder);
          PostProgress(job, ++item, total);
        }
        PostStitching(job, 1000);
      },
      [&](const std::string& text) { PostError(job, text); }, "Copying error: file system error",
      "not enough memory to copy", "Unknown copying error");
}

void Rm_Stitcher::HandleSubframeStitch(Rm_StitcherEventSubframeStitch& event) {
  const std::string& job = event.jobFolder;
  Guarded(
      [&] {
        Jf_FrameList strips;
        ListFrames(job, 0, strips);
        Jf_JobRecord record;
        ReadJobOfFolder(job, record);
        const std::uint32_t type = record.output.Kind();
        std::vector<Atlas::FS_Locator> extras;
        ListExtraOutputs(job, extras);
        if (type == kMovie) media_->SetMovieSettings(record.compressor);
        StagedOutput staged(record.output);
        std::unique_ptr<Rm_StitchOutput> output = media_->CreateOutput(staged.Temp());
        PostStitching(job, 0);

        std::int32_t width = 0, height = 0;
        std::uint8_t first[3] = {};
        // A measuring pass over the strips: BeginWrite needs the full height before any row is
        // written. Four strips of 1920 by 270 make one picture of 1920 by 1080. The first strip
        // sets the width and background that the others must match.
        for (std::size_t i = 0; i < strips.size(); ++i) {
          Atlas::FS_Locator file;
          OutputFileOf(job, strips[i].number, type, file);
          std::unique_ptr<Rm_StitchInput> input = media_->OpenInput(file);
          std::uint8_t rgb[3];
          input->Background(rgb);
          if (i == 0) {
            width = input->Width();
            std::copy(rgb, rgb + 3, first);
          } else {
            if (!std::equal(rgb, rgb + 3, first))
              throw SubFrameStitcherError("Stitching error: All subimages must have the same background color");
            if (input->Width() != width)
              throw SubFrameStitcherError("Stitching error: All subimages must have the same width");
          }
          height += input->Height();
        }
        if (!strips.empty()) {
          output->BeginWrite(width, height, 32, 0);
          output->SetBackground(first);
        }
        const std::size_t total = strips.size() + extras.size();
        std::size_t item = 0;
        for (const Jf_FrameEntry& s : strips) {
          CheckStop();
          if (s.done) {
            Atlas::FS_Locator file;
            OutputFileOf(job, s.number, type, file);
            CopyStripRows(*media_->OpenInput(file), *output);
          }
          PostProgress(job, ++item, total);
        }
        if (!extras.empty()) {
          Atlas::FS_Locator folder = record.output;
          folder.RemoveLeaf();
          if (buffer_.empty()) buffer_.resize(kStitchBufferBytes / 4);
          StripMergeContext context(folder, buffer_.data(), kStitchBufferBytes);
          // The merge runs between row copies, when nothing else needs the buffer. If it fails,
          // the throw skips EndWrite and Place, so no output appears.
          if (!MergeExtraStrips(extras, context)) throw SubFrameStitcherError(context.Message());
        }
        // Paired with the BeginWrite above, which is also skipped when there are no strips.
        if (!strips.empty()) output->EndWrite();
        output.reset();
        staged.Place();
        PostStitching(job, 1000);
      },
      [&](const std::string& text) { PostError(job, text); }, "Stitching error: file system error",
      "not enough memory to stitch", "Unknown stitching error");
}

namespace {

class StitcherList : public Atlas::FS_FileAction {
 public:
  void Visit(const Atlas::FS_Locator& file) override { files.push_back(file); }
  std::vector<Atlas::FS_Locator> files;
};

}  // namespace

void Rm_Stitcher::HandleFolderStitch(Rm_StitcherEventFolderStitch& event) {
  auto post = [&](const std::string& text) {
    mainQueue_.Post(std::make_unique<Rm_MainEventFolderStitching>(this, text));
  };
  Guarded(
      [&] {
        StitcherList list;
        Atlas::FS_ForEachFile(event.folder, list);
        // The user picked this movie file, so an existing one is replaced, and only once the new
        // one is complete.
        StagedOutput staged(event.movie, true);
        std::unique_ptr<Rm_StitchOutput> output = media_->CreateOutput(staged.Temp());
        post("Stitching...");
        // A rate of 24 gives 1/24 second per frame; a rate of zero or less gives duration 0, which
        // puts every frame at time 0.
        const float duration = event.rate > 0 ? float(1.0L / event.rate) : 0.0f;
        std::uint32_t counter = 0;
        for (const Atlas::FS_Locator& file : list.files) {
          CheckStop();
          // Files are joined in the order the folder walk visited them; no sorting is done here.
          CopyFrames(*media_->OpenInput(file), *output, duration, counter);
        }
        output.reset();
        staged.Place();
        post("Finished stitching");
      },
      [&](const std::string& text) { mainQueue_.Post(std::make_unique<Rm_MainEventError>(this, text)); },
      "Stitching error: file system error", "not enough memory to stitch", "Unknown stitching error");
}
