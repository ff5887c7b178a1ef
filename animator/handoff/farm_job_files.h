#pragma once
// Render-farm jobs: a job folder in the render manager's job tree holding
// one control file per frame (or per strip of a single frame) and a job
// record that tells the manager what the job produces.  A job is written
// under a temporary folder name that the manager does not list and renamed
// to its final name in one step once every file is complete.
//
// Job tree (FS_FarmJobsFolder):
//   "Temp_" + name/                      the job being written
//     "Control Files"/CameraTemp0000001.ccn  ...
//     Kestrova_temp.rtm                  the job record
//   name + time stamp (%Y%m%d%H%M%S)/    the published job, with an empty "Output"
//
// Job record (big-endian): "KESTTEMP", version 5, the name (16-bit length and
// bytes), count, frame duration (float), isMovie byte, the output's file
// type, the ten compressor words (isMovie and type 'MooV' only), the output
// path (32-bit component count, each component a 16-bit length and bytes,
// POSIX with an empty first component for the root), then the isStrips byte
// (isMovie only).  The record is base/files/farm_job_record.h; the manager's
// reader is farm/manager/job_record.cpp.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "animator/handoff/file_kinds/render_file_kinds.h"
#include "base/files/farm_job_record.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

constexpr std::int32_t kJobRecordVersion = 5;

void Jf_WriteJobRecord(const Jf_JobRecord& record, Atlas::Strm_Stream& stream);
void Jf_WriteStringList(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator);

// The output file and the ten movie compressor words, in the order of the
// control file's compression settings.
struct Jf_OutputTarget {
  Atlas::FS_Locator locator;
  void SetCompressorWords(const std::array<std::uint32_t, 10>& words) { compressor = words; }
  const std::array<std::uint32_t, 10>& GetCompressorWords() const { return compressor; }
  std::array<std::uint32_t, 10> compressor{};
};

// "CameraTemp" and the number in seven digits.
std::string Jf_ControlFileName(std::int32_t number);
// A job name fit for the job tree: one valid file name (not empty, no "/" or
// NUL, not "." or "..") that leaves room for the "Temp_" prefix and the time
// stamp.  Raises FS_BadPathNameX otherwise.
void Jf_CheckJobName(const std::string& name);
// The temporary job folder and its "Control Files" folder.
Atlas::FS_Locator Jf_TempJobFolder(const std::string& name);
Atlas::FS_Locator Jf_TempControlFolder(const std::string& name);
Atlas::FS_Locator Jf_ControlFileLocator(std::int32_t number, const std::string& name);

// Makes the temporary control folder and creates the job record as a new
// file in the temporary job folder (an existing one is an error).
void Jf_WriteMovieJob(const std::string& name, std::int32_t count, float frameDuration,
                      const Atlas::FS_Locator& output, const std::array<std::uint32_t, 10>& compressor,
                      bool isStrips);
void Jf_WriteStillJob(const std::string& name, std::int32_t count, float frameDuration, const Atlas::FS_Locator& output,
                      bool toTWDI, bool isStrips);
// Renames the temporary job folder to name + time stamp without replacing
// anything, then makes its "Output" folder; answers the published folder.
Atlas::FS_Locator Jf_PublishJobFolder(const std::string& name);
// Removes a temporary job folder: deletes the files directly in it and in
// its "Control Files" and "Output" folders (a failed deletion raises), then
// tries to remove those folders.  Nothing happens when it does not exist.
void Jf_DiscardTempJob(const std::string& name);

// The clock of the time stamps (local time); null restores the system's.
void Jf_SetClock(std::function<std::time_t()> clock);

// One job being written.  The constructor refuses an unfit name before
// anything is written and discards a temporary folder a crashed run left
// under the name.  Commit publishes the job (raising when it cannot); a
// submission dropped without a successful Commit discards its temporary
// folder, logging what could not be removed.
class Jf_JobSubmission {
 public:
  Jf_JobSubmission(std::string name, float frameDuration, Jf_OutputTarget target);
  ~Jf_JobSubmission();
  Jf_JobSubmission(const Jf_JobSubmission&) = delete;
  Jf_JobSubmission& operator=(const Jf_JobSubmission&) = delete;

  // A frame-range job's record: a movie when the target's type is 'MooV',
  // else the output's images (converted to 'TWDI' when toTWDI).
  void WriteRecord(std::int32_t count, bool toTWDI);
  // A strip job's record.  Image output is recorded as a movie-form record
  // of type 'TWDI' with isStrips set, so that the manager joins the strips.
  void WriteStripRecord(std::int32_t stripCount);
  Atlas::FS_Locator ControlFileLocator(std::int32_t number) const;
  void Commit();
  // The published job folder after Commit.
  const Atlas::FS_Locator& Published() const { return published_; }

 private:
  std::string name_;
  float frameDuration_;
  Jf_OutputTarget target_;
  bool committed_ = false;
  Atlas::FS_Locator published_;
};


// Holds the base library's file services while its flag is set; start-up
// code clears the flag so that the services stay for the process.
class FileServicesDependency {
 public:
  FileServicesDependency();
  ~FileServicesDependency();
  FileServicesDependency(const FileServicesDependency&) = delete;
  FileServicesDependency& operator=(const FileServicesDependency&) = delete;
  bool held = true;
};
