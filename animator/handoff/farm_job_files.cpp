/*
 * Builds a render job under a temporary folder name and hands it over by renaming that folder. A
 * submission first checks the name and clears leftovers, then writes the job record and gives out
 * the paths for the control files, and Commit moves the folder to a name with a time stamp. The
 * paths are worked out anew from the job's name and the jobs root at each step, so the name must
 * stay the same throughout. If Commit has not succeeded, the destructor deletes the temporary
 * folder.
 */
#include "animator/handoff/farm_job_files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "animator/handoff/file_table_builder.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"

namespace {

constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'T', 'E', 'M', 'P'};
constexpr Atlas::FourCC kMovie = Atlas::MakeFourCC("MooV");
constexpr Atlas::FourCC kImage = Atlas::MakeFourCC("TWDI");
constexpr const char* kTempPrefix = "Temp_";
constexpr const char* kControlFolder = "Control Files";
constexpr const char* kOutputFolder = "Output";
constexpr const char* kRecordName = "Kestrova_temp";
// Four digits for the year and two each for month, day, hour, minute and second.
constexpr std::size_t kStampLength = 14;

// The static lives inside the function, so it is constructed before its first use whatever the
// start-up order. An empty function stands for the system's time.
std::function<std::time_t()>& Clock() {
  static std::function<std::time_t()> clock;
  return clock;
}

std::string TimeStamp() {
  const std::time_t now = Clock() ? Clock()() : std::time(nullptr);
  std::tm local{};
  char text[kStampLength + 1] = {};
  // strftime answers 0 when the text and its NUL do not fit the 15 bytes, so a five-digit year
  // raises here instead of giving a cut folder name.
  if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local) != kStampLength)
    throw Atlas::FS_BadPathNameX();
  return text;
}

Atlas::FS_Locator JobsRoot() {
  Atlas::FS_Locator root;
  Atlas::FS_FarmJobsFolder(root);
  // Job paths, including those to be deleted, are appended to this root, so an empty one must not
  // get any further.
  if (root.IsEmpty()) throw Atlas::FS_DirectoryNotFoundX();
  return root;
}

// The copy brings the folder's kind along, so it is reset to 0; a caller that wants a typed file
// sets the kind afterwards.
Atlas::FS_Locator Child(const Atlas::FS_Locator& folder, const std::string& name) {
  Atlas::FS_Locator out = folder;
  out.Append(name.c_str());
  out.SetKind(0);
  return out;
}

void WriteCounted16(Atlas::Strm_Stream& stream, const std::string& text) {
  // The count is 16 bits wide: without this test a text of 65536 bytes would be written with the
  // length 0.
  if (text.size() > 0xFFFF) throw std::length_error("a name or path component longer than 65535 bytes");
  Atlas::Strm_Write16(stream, std::uint16_t(text.size()));
  if (!text.empty()) stream.Write(text.data(), std::uint32_t(text.size()));
}

void WriteJobFile(const std::string& name, const Jf_JobRecord& record) {
  // The control folder lies inside the job folder, so making it first also gives the record its
  // place.
  Atlas::FS_MakeDirectories(Jf_TempControlFolder(name));
  Atlas::FS_Locator file = Child(Jf_TempJobFolder(name), Atlas::FS_NameWithExtension(kRecordName, kFileTypeJobRecord, "rtm"));
  file.SetKind(kFileTypeJobRecord);
  Atlas::FS_CreateFile(file);
  Atlas::Strm_FileStream stream(file, Atlas::kStrmWrite);
  Jf_WriteJobRecord(record, stream);
  stream.Flush();
}

}  // namespace

// For /renders/shot the count is 3 and the components are "", "renders" and "shot"; the empty one
// goes out as a zero length with no bytes behind it.
void Jf_WriteStringList(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator) {
  const std::vector<std::string> components = Atlas::FS_StoredComponents(locator);
  Atlas::Strm_Write32(stream, std::uint32_t(components.size()));
  for (const std::string& c : components) WriteCounted16(stream, c);
}

void Jf_WriteJobRecord(const Jf_JobRecord& record, Atlas::Strm_Stream& stream) {
  stream.Write(kMagic, sizeof kMagic);
  Atlas::Strm_Write32(stream, std::uint32_t(kJobRecordVersion));
  WriteCounted16(stream, record.name);
  Atlas::Strm_Write32(stream, std::uint32_t(record.count));
  Atlas::Strm_WriteFloat(stream, record.frameDuration);
  Atlas::Strm_Write8(stream, record.isMovie ? 1 : 0);
  Atlas::Strm_Write32(stream, record.output.Kind());
  // The movie byte and the type are already in the stream here, and a reader needs both to know
  // whether the ten words follow.
  if (record.isMovie && record.output.Kind() == kMovie)
    for (std::uint32_t w : record.compressor) Atlas::Strm_Write32(stream, w);
  Jf_WriteStringList(stream, record.output);
  if (record.isMovie) Atlas::Strm_Write8(stream, record.isStrips ? 1 : 0);
}

// 12 gives CameraTemp0000012. A number of more than seven digits makes the name longer and is not
// cut, and the buffer has room for any 32-bit value.
std::string Jf_ControlFileName(std::int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "CameraTemp%07d", number);
  return text;
}

void Jf_CheckJobName(const std::string& name) {
  // The bare name needs its own test, because an empty name or ".." would become a valid one
  // behind the prefix. The zeros stand in for the time stamp, which is not known yet; only their
  // number matters for the length.
  const auto valid = [](const std::string& text) {
    return Atlas::FS_IsValidFileName(FWDynamicString(std::uint32_t(text.size()), text.data()));
  };
  // The published name is the longest folder name the job gets.
  if (!valid(name) || !valid(kTempPrefix + name) || !valid(name + std::string(kStampLength, '0')))
    throw Atlas::FS_BadPathNameX();
}

// One name means one temporary folder, so only one submission of a name can be in progress at a
// time.
Atlas::FS_Locator Jf_TempJobFolder(const std::string& name) { return Child(JobsRoot(), kTempPrefix + name); }

Atlas::FS_Locator Jf_TempControlFolder(const std::string& name) {
  return Child(Jf_TempJobFolder(name), kControlFolder);
}

Atlas::FS_Locator Jf_ControlFileLocator(std::int32_t number, const std::string& name) {
  Atlas::FS_Locator file =
      Child(Jf_TempControlFolder(name), Atlas::FS_NameWithExtension(Jf_ControlFileName(number), kFileTypeControl, "ccn"));
  file.SetKind(kFileTypeControl);
  return file;
}

void Jf_WriteMovieJob(const std::string& name, std::int32_t count, float frameDuration,
                      const Atlas::FS_Locator& output, const std::array<std::uint32_t, 10>& compressor,
                      bool isStrips) {
  Jf_JobRecord record;
  record.name = name;
  record.count = count;
  record.frameDuration = frameDuration;
  record.output = output;
  // Set on the record's own copy: the kind is written to the file and also decides whether the
  // compressor words are.
  record.output.SetKind(kMovie);
  record.isMovie = true;
  record.isStrips = isStrips;
  record.compressor = compressor;
  WriteJobFile(name, record);
}

void Jf_WriteStillJob(const std::string& name, std::int32_t count, float frameDuration, const Atlas::FS_Locator& output,
                      bool toTWDI, bool isStrips) {
  Jf_JobRecord record;
  record.name = name;
  record.count = count;
  record.frameDuration = frameDuration;
  record.output = output;
  // Without the conversion the output keeps the kind it came with.
  if (toTWDI) record.output.SetKind(kImage);
  // Strips of an image are joined by the manager's stitcher, which reads the
  // movie form of the record (of type 'TWDI', so without compressor words).
  record.isMovie = isStrips;
  record.isStrips = isStrips;
  WriteJobFile(name, record);
}

Atlas::FS_Locator Jf_PublishJobFolder(const std::string& name) {
  const Atlas::FS_Locator temp = Jf_TempJobFolder(name);
  const Atlas::FS_Locator published = Child(JobsRoot(), name + TimeStamp());
  // Never merged into a folder of the same name and second.
  Atlas::FS_MoveDirectory(temp, published);
  Atlas::FS_MakeDirectories(Child(published, kOutputFolder));
  return published;
}

void Jf_DiscardTempJob(const std::string& name) {
  const Atlas::FS_Locator folder = Jf_TempJobFolder(name);
  // A link in its place is removed itself: nothing it points at is deleted.
  std::error_code error;
  // This form does not throw: for a path that does not exist it answers false, and the directory
  // test below ends the call.
  if (std::filesystem::is_symlink(folder.PathString(), error)) {
    Atlas::FS_DeleteFile(folder);
    return;
  }
  if (!Atlas::FS_DirectoryExists(folder)) return;
  const Atlas::FS_Locator controls = Child(folder, kControlFolder);
  const Atlas::FS_Locator output = Child(folder, kOutputFolder);
  // The three walks fill one list and deletion starts only afterwards, so no folder changes while
  // it is being walked.
  std::vector<Atlas::FS_Locator> files;
  Atlas::ListFilesAction collect(files);
  Atlas::FS_ForEachFile(folder, collect);
  if (Atlas::FS_DirectoryExists(controls)) Atlas::FS_ForEachFile(controls, collect);
  if (Atlas::FS_DirectoryExists(output)) Atlas::FS_ForEachFile(output, collect);
  for (const Atlas::FS_Locator& file : files) Atlas::FS_DeleteFile(file);
  // The inner folders go first, since the job folder cannot be removed while they are in it.
  for (const Atlas::FS_Locator& f : {output, controls, folder}) Atlas::FS_RemoveDirectoryPAC(f);
}

void Jf_SetClock(std::function<std::time_t()> clock) { Clock() = std::move(clock); }

Jf_JobSubmission::Jf_JobSubmission(std::string name, float frameDuration, Jf_OutputTarget target)
    : name_(std::move(name)), frameDuration_(frameDuration), target_(std::move(target)) {
  // Must come before the discard, which deletes below a path built from the name: a name with "/"
  // could lead to another folder.
  Jf_CheckJobName(name_);
  // A folder left by a crashed run would make the record's creation fail.
  Jf_DiscardTempJob(name_);
}

Jf_JobSubmission::~Jf_JobSubmission() {
  if (committed_) return;
  // A destructor is noexcept by default, so a failed deletion that escaped from here would end the
  // program.
  try {
    Jf_DiscardTempJob(name_);
  } catch (const std::exception& e) {
    // Also reached while another exception leaves the job writer: what could
    // not be removed stays for the next submission of the name.
    std::fprintf(stderr, "The temporary job folder of \"%s\" could not be removed (%s).\n", name_.c_str(), e.what());
  }
}

// The target's kind chooses the form of the record; for a movie toTWDI has no effect.
void Jf_JobSubmission::WriteRecord(std::int32_t count, bool toTWDI) {
  if (target_.locator.Kind() == kMovie)
    Jf_WriteMovieJob(name_, count, frameDuration_, target_.locator, target_.GetCompressorWords(), false);
  else
    Jf_WriteStillJob(name_, count, frameDuration_, target_.locator, toTWDI, false);
}

// The count is the number of strips, not of frames. Images are recorded as 'TWDI' whatever type
// the target names.
void Jf_JobSubmission::WriteStripRecord(std::int32_t stripCount) {
  if (target_.locator.Kind() == kMovie)
    Jf_WriteMovieJob(name_, stripCount, frameDuration_, target_.locator, target_.GetCompressorWords(), true);
  else
    Jf_WriteStillJob(name_, stripCount, frameDuration_, target_.locator, true, true);
}

Atlas::FS_Locator Jf_JobSubmission::ControlFileLocator(std::int32_t number) const {
  return Jf_ControlFileLocator(number, name_);
}

void Jf_JobSubmission::Commit() {
  if (committed_) return;
  // The flag is set only once publishing has returned, so after an exception the destructor still
  // cleans up. A second Commit does nothing and keeps the published folder.
  published_ = Jf_PublishJobFolder(name_);
  committed_ = true;
}

// Each object acquires once and releases at most once, which is why it cannot be copied: a copy
// would release without having acquired.
FileServicesDependency::FileServicesDependency() { FS_ModuleAcquire(); }

FileServicesDependency::~FileServicesDependency() {
  if (held) FS_ModuleRelease();
}
