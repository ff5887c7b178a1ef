#include "animator/palettes/snapshot_list.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "animator/dialogs/image_window_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/palettes/snapshot_indicator_services.h"
#include "animator/palettes/snapshots.h"
#include "base/files/fs_actions.h"
#include "base/files/processes.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/ticks.h"

namespace {

constexpr std::int32_t kCameraWindow = 4;
constexpr std::int32_t kIndicatorBlink = 1, kIndicatorOff = 2;
constexpr std::uint32_t kDisplayDelay = 120, kIndicatorEvery = 60, kAgeingEvery = 600, kOldAge = 600;
constexpr std::int32_t kCascade = 16;

struct Record {
  std::uint32_t time;
  std::int32_t view;
  std::string name;
};

struct State {
  std::vector<Record> list;
  std::vector<std::string> names;
  std::vector<Atlas::FS_Locator> files;
  // The executable of the front end the snapshots wait for.
  std::string frontEnd;
  bool displayPending = false;
  std::uint32_t displayAt = 0, indicatorAt = 0, ageingAt = 0;
};

State& S() {
  static State state;
  return state;
}

// Tick counts wrap: a deadline has passed when it lies at most half the
// counter's range behind now.
bool Passed(std::uint32_t deadline, std::uint32_t now) { return std::int32_t(now - deadline) >= 0; }

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

// The type of the files the display opens, by output kind; none for the
// six views and the video effects, whose files it does not open by type.
std::uint32_t TypeOfFormat(std::int16_t format) {
  switch (format) {
    case kOutputImage: case kOutputDepth: case kOutputDepth2: return Atlas::MakeFourCC("TWDI");
    case kOutputMovie: return Atlas::MakeFourCC("MooV");
    case kOutputPict: return Atlas::MakeFourCC("PICT");
    case kOutputPng: return Atlas::MakeFourCC("PNGf");
    case kOutputTarga: return Atlas::MakeFourCC("TPIC");
    default: return 0;
  }
}

void Indicator(std::int32_t view, std::int32_t state) {
  if (SnapshotIndicatorServices* indicators = SnapshotIndicators::Get()) indicators->SnapshotViewIndicator(view, state);
}

// Another user's or another copy's front end by the same name does not
// hold the display back: only the program that renders these snapshots.
bool FrontEndRunning() { return !S().frontEnd.empty() && FWIsExecutableRunning(S().frontEnd); }

}  // namespace

void SnapshotAddRendered(const FWString& name) {
  if (name.Length() > 0) S().names.push_back(Text(name));
}

void SnapshotListClear() {
  S().names.clear();
  S().files.clear();
}

std::uint32_t ShowSnapshotsWindow(std::int16_t formatCode, std::int32_t windowKind,
                                  const Atlas::FS_Locator& frontEnd) {
  State& s = S();
  if (s.names.empty()) return 0;
  s.frontEnd = frontEnd.IsEmpty() ? std::string() : frontEnd.PathString();
  s.files.clear();
  const std::uint32_t now = FWTickCount();
  const Atlas::FS_Locator folder = SnapshotFolder();
  const std::uint32_t type = TypeOfFormat(formatCode);
  for (const std::string& name : s.names) {
    s.list.push_back({now, windowKind, name});
    if (folder.IsEmpty()) continue;
    Atlas::FS_Locator file = folder;
    file.Append(name.c_str());
    file.SetKind(type);
    s.files.push_back(file);
  }
  s.names.clear();
  s.displayPending = true;
  s.displayAt = now + kDisplayDelay;
  return s.displayAt;
}

std::int32_t SnapshotFind(const FWString& name) {
  const std::string wanted = Text(name);
  const auto& list = S().list;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameName(list[i].name, wanted)) return std::int32_t(i + 1);
  return 0;
}

void SnapshotTouch(const FWString& name) {
  if (const std::int32_t at = SnapshotFind(name)) {
    Record& r = S().list[std::size_t(at - 1)];
    r.time = FWTickCount();
    Indicator(r.view, kIndicatorBlink);
  }
}

void SnapshotRemove(const FWString& name) {
  if (const std::int32_t at = SnapshotFind(name)) S().list.erase(S().list.begin() + (at - 1));
}

const std::vector<Atlas::FS_Locator>& SnapshotPendingFiles() { return S().files; }

void SnapshotIdleIndicator() {
  State& s = S();
  if (s.list.empty()) return;
  const std::uint32_t now = FWTickCount();
  bool forget = false;
  if (Passed(s.indicatorAt, now)) {
    if (FrontEndRunning()) {
      Indicator(kCameraWindow, kIndicatorBlink);
      s.indicatorAt = now + kIndicatorEvery;
    } else {
      Indicator(kCameraWindow, kIndicatorOff);
      forget = true;
    }
  }
  if (Passed(s.ageingAt, now)) {
    for (const Record& r : s.list)
      if (now - r.time > kOldAge) Indicator(r.view, kIndicatorOff);
    s.ageingAt = now + kAgeingEvery;
  }
  if (forget) s.list.clear();
}

void SnapshotIdleDisplay() {
  State& s = S();
  if (!s.displayPending || !Passed(s.displayAt, FWTickCount())) return;
  if (FrontEndRunning()) {
    s.displayAt = FWTickCount() + kIndicatorEvery;
    return;
  }
  // Taken first: opening a window may run idle passes of its own.
  const std::vector<Atlas::FS_Locator> files = std::move(s.files);
  s.files.clear();
  s.displayPending = false;
  ImageWindowServices* windows = ImageWindows::Get();
  if (!windows) return;
  std::int32_t opened = 0;
  for (const Atlas::FS_Locator& file : files) {
    // A pipe at a snapshot's name would hold the image reader for ever.
    if (!Atlas::FS_IsRegularFile(file)) continue;
    windows->OpenImageWindow(VideoImage::Vid_FileLocator(file));
    if (opened > 0) windows->OffsetFrontImageWindow(kCascade * opened);
    ++opened;
  }
}

void SnapshotList_Reset() { S() = State(); }
