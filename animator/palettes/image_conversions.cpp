/*
 * Writes the displayed picture, movie or image sequence out in other forms: as a plain copy, a
 * converted still or movie, a remapped light probe or a cube cross. The dialog functions near the
 * end pick a target and pass it to the copy, conversion or cross code, and conversions and crosses
 * that succeed from there are opened for display. Copies and conversions are written to a
 * temporary file beside the target and renamed over it when complete. The conversion and
 * sequence-copy functions report failure by throwing; the dialog functions that call them turn
 * this into an alert. The save dialogs share one remembered folder.
 */
#include "animator/palettes/image_conversions.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "animator/feedback/user_feedback_services.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_probe.h"
#include "animator/media/vid_resample.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/hd_range_image.h"
#include "animator/palettes/tw_display.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/shell/long_operation_feedback.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/fw_string.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/file_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;
using VideoImage::Vid_FileLocator;
using VideoImage::Vid_Input;

constexpr std::int32_t kSaveTitles = 25115;
// Items of the kSaveTitles list: dialog titles, and the message for a source that is not a set of
// cube faces.
constexpr std::int16_t kCopyTitle = 6, kSaveTitle = 8, kCrossTitle = 32, kNotCubeFaces = 34, kBatchTitle = 35;
constexpr std::int32_t kMaxSide = 32767;
constexpr std::int32_t kStatusTexts = 25107, kUnitTexts = 25108, kPhaseTexts = 25109;
// The status items belong to kStatusTexts, the phases to kPhaseTexts and the units to kUnitTexts.
constexpr std::int16_t kBatchStatus = 14, kConvertStatus = 15, kRemapStatus = 16, kSavingPhase = 32,
                       kRemapPhase = 44, kRowUnit = 2, kFrameUnit = 4;
constexpr std::int32_t kRefresh = 60, kPhaseRefresh = 30;
// The order the remapper's faces are written in, as each reader expects.
constexpr int kStillFaceOrder[] = {3, 2, 4, 5, 0, 1};
// Entries are face numbers in writing order, so the first movie frame is face 2 while the first
// still frame is face 3.
constexpr int kMovieFaceOrder[] = {2, 5, 3, 4, 0, 1};

// One locator for the whole run, created on first use; callers change it through the reference.
FS_Locator& RememberedFolder() {
  static FS_Locator folder;
  return folder;
}

// Without a feedback service the text is dropped.
void ShowError(const std::string& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertStop, FWDynamicString(text.c_str()));
}

std::string ListText(std::int32_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text.CString();
}

std::string PathOf(const FS_Locator& file) { return file.PathString(); }

FWDynamicString Text(std::int32_t list, std::int16_t item, const FWString* name = nullptr) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  // The name replaces parameter 0 of the listed text.
  if (name) text.SubstituteParam(*name, 0);
  return text;
}

// A status entry and its progress phase for the length of a step.
class ProgressScope {
 public:
  // The phase's first text is entry `phase` of the phase texts with the
  // name, or the status text itself without a name.
  ProgressScope(std::int16_t status, std::int16_t phase, const FWString* name, std::int16_t unit,
                std::int32_t steps)
      : status_(Text(kStatusTexts, status), kRefresh) {
    User_PushProgressPhase(name ? Text(kPhaseTexts, phase, name) : Text(kStatusTexts, status),
                           Text(kUnitTexts, unit), 0, steps, kPhaseRefresh);
  }
  // The phase is popped before status_ is destroyed, the reverse of the order in which they were
  // set up. Copying is disabled because a copy would pop the phase a second time.
  ~ProgressScope() { User_PopProgressPhase(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  StatusScope status_;
};

// The remapper's rows as the progress of its own phase.
class ConvertFeedback final : public VideoImage::Vid_Remapper::Feedback {
 public:
  explicit ConvertFeedback(FWDynamicString name) : name_(std::move(name)) {}
  void Start(std::int32_t phases, std::int32_t rowsPerPhase) override {
    rows_ = rowsPerPhase;
    progress_ = std::make_unique<ProgressScope>(kRemapStatus, kRemapPhase, &name_, kRowUnit, phases * rowsPerPhase);
  }
  void Progress(std::int32_t phase, std::int32_t row) override {
    // Phases count from 1: with 100 rows per phase, row 5 of phase 2 is step 105. Calls before
    // Start are ignored.
    if (progress_) Progress_Set((phase - 1) * rows_ + row);
  }

 private:
  FWDynamicString name_;
  std::int32_t rows_ = 0;
  std::unique_ptr<ProgressScope> progress_;
};

std::unique_ptr<VideoImage::Vid_Remapper::Feedback> RemapFeedback(const FS_Locator& probe) {
  FWDynamicString name;
  probe.GetLeaf(name);
  return std::make_unique<ConvertFeedback>(name);
}

// A name in the target's folder no file has: the write goes there first
// and replaces the target only once it is whole.
FS_Locator TemporaryBeside(const FS_Locator& target, std::uint32_t kind) {
  const fs::path path(PathOf(target));
  for (int n = 0;; ++n) {
    // For shot.png in process 512 the first try is .shot-512-0.png. Staying in the target's folder
    // lets the later rename work within one file system, and the extension is kept.
    const fs::path candidate = path.parent_path() / ("." + path.stem().string() + "-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(n) + path.extension().string());
    std::error_code error;
    // A failed existence test also reads as absent, so the loop ends and the error shows up in the
    // write.
    if (!fs::exists(candidate, error)) {
      FS_Locator temporary(candidate.c_str());
      temporary.SetKind(kind);
      return temporary;
    }
  }
}

// Replaces the target with the written file; the written file goes when
// that fails.
void ReplaceWith(const FS_Locator& written, const FS_Locator& target) {
  std::error_code error;
  // The rename takes the place of an existing target in one step.
  fs::rename(PathOf(written), PathOf(target), error);
  if (error) {
    fs::remove(PathOf(written), error);
    throw std::runtime_error("The file could not be replaced.");
  }
}

// The file copied over the target through a temporary file beside it: a
// copy that fails leaves neither a part of itself nor a changed target.
void CopyOver(const FS_Locator& from, const FS_Locator& target, std::uint32_t kind) {
  const FS_Locator temporary = TemporaryBeside(target, kind);
  std::error_code error;
  if (!fs::copy_file(PathOf(from), PathOf(temporary), error)) {
    // A second error code keeps the removal from overwriting the reason the copy failed.
    std::error_code ignored;
    fs::remove(PathOf(temporary), ignored);
    throw std::runtime_error(error.message());
  }
  ReplaceWith(temporary, target);
}

std::unique_ptr<ImageBuffer> NewFrame(std::int32_t w, std::int32_t h) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, w, h), 32);
  image->Allocate();
  // A missing buffer becomes an exception, which the cube cross code catches to report an image
  // that is too large.
  if (!image->HasPixels()) throw std::bad_alloc();
  return image;
}

// Frame n as the display shows it: float frames through the exposure.
void ReadShownFrame(Vid_Input& input, std::int32_t n, ImageBuffer& frame, HDRangeImageScalar* floats,
                    const ConversionLook& look) {
  // The buffers serve every frame: a smaller frame of a sequence is black
  // round its pixels, not the frame before it.
  frame.Fill(FWColor::FromWord(0));
  if (floats) {
    // Four floats for each pixel of the stride, so any padding at the row ends is cleared as well.
    std::fill_n(floats->Pixels(), std::size_t(floats->Stride()) * std::size_t(floats->Height()) * 4, 0.0f);
    RangeBuffer rows(*floats, FWRect(0, 0, floats->Width(), floats->Height()));
    input.ReadFrameFloat(n, rows);
    if (look.width) {
      floats->ToneMapWindow(frame, look.centre, *look.width);
    } else {
      // Without a chosen width the window is centred on the average and is twice as wide as the
      // distance down to the minimum: average 0.5 and minimum 0.1 give a width of 0.8.
      float minimum = 0;
      const float centre = floats->AverageLuminance(&minimum, nullptr);
      floats->ToneMapWindow(frame, centre, (centre - minimum) * 2);
    }
  } else {
    input.ReadFrame(n, frame);
  }
  // Gamma comes last and applies to float and ordinary frames alike.
  if (look.gamma) ApplyGamma(frame, *look.gamma);
}

// A half turn reads both rows and columns backwards, so the top-left output pixel takes the
// source's bottom-right one. The destination must have room for the whole face, as nothing is
// clipped.
void Copy(const ImageBuffer& from, ImageBuffer& to, int left, int top, bool turned) {
  const int d = from.Width();
  for (int y = 0; y < from.Height(); ++y) {
    const std::uint32_t* row = from.Row32(turned ? from.Height() - 1 - y : y);
    std::uint32_t* out = to.Row32(top + y) + left;
    for (int x = 0; x < d; ++x) out[x] = row[turned ? d - 1 - x : x];
  }
}

// Column and row of each face's cell, and whether it is turned by 180 degrees.
struct Cell {
  int column, row;
  bool turned;
};
// Indexed by frame number less 1. The faces fill the middle column of a 3 x 4 grid and the cells
// on both sides of its second row; the other six cells stay empty.
constexpr Cell kCells[6] = {{1, 3, true}, {1, 1, false}, {0, 1, false}, {2, 1, false}, {1, 0, false}, {1, 2, false}};

// The probe's map int(n pi) wide for a probe n wide, and half as high: the
// remapper gives n rows, which are scaled to that height.
std::unique_ptr<ImageBuffer> LatLongOf(const ImageBuffer& probe, bool angular,
                                       std::unique_ptr<VideoImage::Vid_Remapper::Feedback> feedback) {
  const std::int32_t n = probe.Width();
  std::unique_ptr<ImageBuffer> remapped =
      VideoImage::Vid_ProbeToLatLong(probe, FWRect(0, 0, n, probe.Height()), n, 1, angular, std::move(feedback));
  // A remapped width of 314 gives a height of 157; the lower limit keeps one row for a width of 1.
  const std::int32_t W = remapped->Width(), H = std::max(1, W / 2);
  std::unique_ptr<ImageBuffer> map = NewFrame(W, H);
  // The resampler writes straight into the map's rows, so the source rows must be added from top
  // to bottom and finished before the map is returned.
  VideoImage::Vid_RowResampler rows(W, remapped->Height(), map->Row32(0), W, H, map->GetRowBytes(), false);
  for (int y = 0; y < remapped->Height(); ++y) rows.AddRow(remapped->Row32(y));
  if (!rows.Finish()) throw std::runtime_error("The map could not be scaled.");
  return map;
}

// Returns false when the dialog is cancelled or the source itself is picked, and leaves the chosen
// locator unchanged.
bool SaveDialog(const Vid_FileLocator& source, std::int16_t titleItem, const char* suffix, std::uint32_t type,
                FS_Locator& chosen) {
  if (RememberedFolder().IsEmpty()) Atlas::FS_ResolveFolder(1005, RememberedFolder());
  FWDynamicString stem, extension;
  source.Locator().GetStem(stem);
  Atlas::FS_ExtensionForType(type, extension);
  // The proposed name is the source's stem, the suffix and the type's extension: room with _cross
  // and png gives room_cross.png.
  std::string name = std::string(stem.CString()) + suffix;
  if (extension.Length() > 0) name += std::string(".") + extension.CString();
  FD_SaveFileDialog dialog;
  dialog.SetDefaultLocation(RememberedFolder());
  dialog.SetDefaultName(name.c_str());
  FS_Locator result;
  if (!dialog.Run(ListText(kSaveTitles, titleItem).c_str(), type, result)) return false;
  // Picking the source would make it its own target, so it counts as a cancel. The comparison is
  // between path texts.
  if (PathOf(result) == PathOf(source.Locator())) return false;
  RememberedFolder() = result;
  // Only the folder part is remembered, and only after a choice was accepted.
  RememberedFolder().RemoveLeaf();
  result.SetKind(type);
  chosen = result;
  return true;
}

// Rethrows the captured exception to recover its type; one not derived from std::exception gets
// the message without a reason.
void Report(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    ShowError(std::string("File write error\r\r") + e.what());
  } catch (...) {
    ShowError("File write error");
  }
}

}  // namespace

// Six square frames make a set. A source that cannot be opened counts as not being one, so callers
// need no error handling of their own.
bool IsCubeFaceSource(Vid_FileLocator& source) {
  try {
    std::unique_ptr<Vid_Input> input = source.OpenInput();
    return input && input->Width() == input->Height() && input->Width() > 0 && input->FrameCount() == 6;
  } catch (...) {
    return false;
  }
}

// Gathers frames in sets of six and writes the picture when a set is complete; with fewer than six
// frames nothing is written and the result is false. Errors are shown here and do not leave as
// exceptions. The faces are sized by the width alone, so both callers in this file check for
// square frames first.
bool WriteCubeCross(Vid_FileLocator& source, const FS_Locator& target) {
  try {
    std::unique_ptr<Vid_Input> input = source.OpenInput();
    if (!input) throw std::runtime_error("The image cannot be read.");
    // 64 bits keep 4 * d from overflowing. The widest face that passes is 8191, for a height of
    // 32764.
    const std::int64_t d = input->Width();
    if (d <= 0 || 4 * d > kMaxSide) {
      ShowError("Output image is too large: a cube cross of faces " + std::to_string(d) +
                " pixels wide would be more than " + std::to_string(kMaxSide) + " pixels high.");
      return false;
    }
    std::unique_ptr<ImageBuffer> cross;
    // A separate handler, so that running out of memory here is reported as a size problem and not
    // as a write error.
    try {
      cross = NewFrame(std::int32_t(3 * d), std::int32_t(4 * d));
    } catch (const std::bad_alloc&) {
      ShowError("Output image is too large");
      return false;
    }
    // Cells without a face keep this zero fill.
    for (int y = 0; y < cross->Height(); ++y) std::fill_n(cross->Row32(y), cross->Width(), 0u);
    std::unique_ptr<ImageBuffer> face = NewFrame(std::int32_t(d), std::int32_t(d));
    const std::int32_t frames = input->FrameCount();
    for (std::int32_t n = 1; n <= frames; ++n) {
      ReadShownFrame(*input, n, *face, nullptr, ConversionLook{});
      // Frame 1 takes the first cell and frame 6 the last; frame 7 would start again at the first.
      const Cell& cell = kCells[(n - 1) % 6];
      Copy(*face, *cross, cell.column * int(d), cell.row * int(d), cell.turned);
      if (n % 6 != 0) continue;
      FS_Locator file = target;
      FWDynamicString error;
      if (!VideoImage::WritePNG(*cross, file, &error)) {
        ShowError(std::string("Error writting PNG\r\r") + error.CString());
        return false;
      }
    }
    return frames >= 6;
  } catch (...) {
    Report(std::current_exception());
    return false;
  }
}

// Reads the source frame by frame, remaps it if asked, and moves the finished file over the
// target. False means the movie settings were declined; other failures are thrown.
bool ImageConvertFile(Vid_FileLocator& source, const FS_Locator& target, Atlas::FourCC outputType,
                      ImageConversion type, std::int32_t probeKind, const ConversionLook& look) {
  std::unique_ptr<Vid_Input> input = source.OpenInput();
  if (!input) throw std::runtime_error("The image cannot be read.");
  const bool dynamic = input->IsDynamic();
  // At least one frame is attempted, even if the source reports none.
  const std::int32_t frames = std::max(1, input->FrameCount());
  // Asked before the temporary file exists, so declining leaves nothing to clean up.
  if (outputType == kMovieType && !VideoImage::Vid_CompressorQTV::Instance().RequestSettings(frames == 1))
    return false;
  FWRect bounds;
  input->Bounds(bounds);
  const std::int32_t w = bounds.Width(), h = bounds.Height();
  VideoImage::Vid_CheckImageSize(w, h);
  std::unique_ptr<ImageBuffer> frame = NewFrame(w, h);
  std::unique_ptr<HDRangeImageScalar> floats;
  // Only dynamic sources get float buffers; a null pointer makes the frame reader take the
  // ordinary path.
  if (dynamic) floats = std::make_unique<HDRangeImageScalar>(w, h);

  const FS_Locator temporary = TemporaryBeside(target, outputType);
  FWDynamicString targetName;
  target.GetLeaf(targetName);
  ProgressScope progress(kConvertStatus, kSavingPhase, &targetName, kFrameUnit, frames);
  try {
    {
      // The inner block ends the output's life before the file is renamed.
      VideoImage::Vid_Output output(temporary, dynamic);
      for (std::int32_t n = 1; n <= frames; ++n) {
        Progress_Set(n - 1);
        ReadShownFrame(*input, n, *frame, floats.get(), look);
        switch (type) {
          case kConvertLatLong:
            // A probe kind of 1 selects the angular mapping, here and for the cube faces.
            output.WriteFrame(*LatLongOf(*frame, probeKind == 1, RemapFeedback(source.Locator())), 1.0f);
            break;
          case kConvertCubeFaces:
          case kConvertCubeFacesMovie: {
            // A face is a quarter of the probe's width with the fraction cut off: 1000 gives 250,
            // and so does 1003.
            auto faces = VideoImage::Vid_ProbeToCubeFaces(*frame, FWRect(0, 0, w, h), std::int32_t(w * 0.25),
                                                          probeKind == 1, RemapFeedback(source.Locator()));
            const ImageBuffer* byNumber[6] = {faces->face0.get(), faces->face1.get(), faces->face2.get(),
                                              faces->face3.get(), faces->face4.get(), faces->face5.get()};
            // One source frame becomes six output frames here.
            for (int i : type == kConvertCubeFaces ? kStillFaceOrder : kMovieFaceOrder)
              output.WriteFrame(*byNumber[i], 1.0f);
            break;
          }
          default: output.WriteFrame(*frame, 1.0f); break;
        }
      }
    }
    ReplaceWith(temporary, target);
  } catch (...) {
    std::error_code error;
    // The error code form does not throw on a file error, so the original exception goes on to the
    // caller. A file already removed by a failed replacement is no error.
    fs::remove(PathOf(temporary), error);
    throw;
  }
  return true;
}

FS_Locator CubeCrossTarget(const FS_Locator& file) {
  const fs::path path(PathOf(file));
  const std::string stem = path.stem().string();
  std::error_code error;
  fs::path candidate = path.parent_path() / (stem + "_cross.png");
  // Room.hdr gives Room_cross.png, then Room_cross2.png, Room_cross3.png and so on until a name is
  // free, so existing crosses are kept.
  for (int n = 2; fs::exists(candidate, error); ++n)
    candidate = path.parent_path() / (stem + "_cross" + std::to_string(n) + ".png");
  FS_Locator target(candidate.c_str());
  target.SetKind(kPngType);
  return target;
}

// Works through the files in order, stops at the first that fails and returns the number finished.
// The stopped text is set only for a file that is not a set of cube faces; a failed write has
// already shown its own alert and leaves it empty.
std::int32_t CubeCrossBatch(const std::vector<FS_Locator>& files, FWString& stopped) {
  std::int32_t count = 0;
  stopped.SetLength(0);
  ProgressScope progress(kBatchStatus, kSavingPhase, nullptr, kFrameUnit, std::int32_t(files.size()));
  for (const FS_Locator& file : files) {
    // The count equals the files behind this one, since the first failure ends the loop.
    Progress_Set(count);
    Vid_FileLocator source(file, false);
    if (!IsCubeFaceSource(source)) {
      FWDynamicString name;
      file.GetLeaf(name);
      stopped = (ListText(kSaveTitles, kNotCubeFaces) + " " + name.CString()).c_str();
      break;
    }
    if (!WriteCubeCross(source, CubeCrossTarget(file))) break;
    ++count;
  }
  return count;
}

void CopySequenceFiles(Vid_FileLocator& source, const FS_Locator& folder) {
  std::set<std::string> copied;
  std::string failed;
  // Frames count from 0 here; a gap's frames name the file before it.
  for (std::int32_t n = 0, count = source.FrameCount(); n < count; ++n) {
    FS_Locator frame, to = folder;
    source.FrameLocator(n, frame);
    // A file named by several frames is copied once: insert reports false when its path is already
    // in the set.
    if (!copied.insert(PathOf(frame)).second) continue;
    FWDynamicString leaf;
    frame.GetLeaf(leaf);
    to.Append(leaf);
    try {
      CopyOver(frame, to, frame.Kind());
    } catch (const std::exception& e) {
      // One failed file does not stop the others. The first failure is kept and thrown after the
      // last frame.
      if (failed.empty()) failed = std::string(leaf.CString()) + ": " + e.what();
    }
  }
  if (!failed.empty()) throw std::runtime_error(failed);
}

// A sequence is copied file by file into a chosen folder, anything else as one file under a chosen
// name. Neither path decodes the images.
void ImageSaveCopy(Vid_FileLocator& source) {
  try {
    if (source.IsSequence()) {
      if (RememberedFolder().IsEmpty()) Atlas::FS_ResolveFolder(1005, RememberedFolder());
      FS_Locator folder;
      if (!FD_ChooseFolder(RememberedFolder(), ListText(kSaveTitles, kCopyTitle).c_str(), folder)) return;
      FS_Locator from = source.Locator();
      from.RemoveLeaf();
      // The folder the sequence already lies in is treated as a cancel, as its files would be
      // copied onto themselves.
      if (PathOf(folder) == PathOf(from)) return;
      RememberedFolder() = folder;
      CopySequenceFiles(source, folder);
      return;
    }
    FS_Locator target;
    if (!SaveDialog(source, kCopyTitle, "", source.Kind(), target)) return;
    CopyOver(source.Locator(), target, source.Kind());
  } catch (...) {
    Report(std::current_exception());
  }
}

void ImageSaveConverted(Vid_FileLocator& source, std::int32_t kind, const ConversionLook& look) {
  const Atlas::FourCC type = kind == 2 ? kMovieType : kStillType;
  FS_Locator target;
  if (!SaveDialog(source, kSaveTitle, "", type, target)) return;
  try {
    bool written = true;
    // A single file already of the target type is copied as it is; a sequence or another type goes
    // through the conversion.
    if (!source.IsSequence() && source.Kind() == type) {
      CopyOver(source.Locator(), target, type);
    } else {
      // The probe kind of 1 has no effect here, because a plain conversion does not read it.
      written = ImageConvertFile(source, target, type, kConvertPlain, 1, look);
    }
    if (written) ImageOpenForAnalysis(target);
  } catch (...) {
    Report(std::current_exception());
  }
}

void ImageConvertProbe(Vid_FileLocator& source, ImageConversion type, std::int32_t probeKind,
                       const ConversionLook& look) {
  // Tested before the dialog, so the user is not asked for a name that could not be used.
  if (type == kConvertCubeCross && !IsCubeFaceSource(source)) {
    ShowError(ListText(kSaveTitles, kNotCubeFaces));
    return;
  }
  const Atlas::FourCC output =
      type == kConvertCubeFacesMovie ? kMovieType : type == kConvertCubeCross ? kPngType : kStillType;
  FS_Locator target;
  if (!SaveDialog(source, type == kConvertCubeCross ? kCrossTitle : kSaveTitle,
                  type == kConvertCubeCross ? "_cross" : "", output, target))
    return;
  if (type == kConvertCubeCross) {
    // Stands outside the try block because the cross writer shows its own errors.
    if (WriteCubeCross(source, target)) ImageOpenForAnalysis(target);
    return;
  }
  try {
    // A false result comes from declined movie settings, so nothing is opened and no error is
    // shown.
    if (ImageConvertFile(source, target, output, type, probeKind, look)) ImageOpenForAnalysis(target);
  } catch (...) {
    Report(std::current_exception());
  }
}

// The file dialog starts in the displayed file's folder and leaves the remembered save folder
// alone.
void BatchCubeCross(Vid_FileLocator& displayed) {
  FD_OpenFileDialog dialog;
  FS_Locator folder = displayed.Locator();
  folder.RemoveLeaf();
  dialog.SetDefaultLocation(folder);
  std::vector<FS_Locator> files;
  if (!dialog.RunMultiple(ListText(kSaveTitles, kBatchTitle).c_str(), files)) return;
  FWDynamicString stopped;
  const std::int32_t count = CubeCrossBatch(files, stopped);
  // The reason for stopping is shown first, then the number converted, which is reported even when
  // it is 0.
  if (stopped.Length() > 0) ShowError(stopped.CString());
  if (UserFeedbackServices* feedback = UserFeedback::Get())
    feedback->ShowAlert(kAlertCaution, FWDynamicString((std::to_string(count) + " file(s) converted").c_str()));
}
