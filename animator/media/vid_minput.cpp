/*
 * Reads a numbered sequence as if it were one movie. The constructor picks an engine index from
 * the named file and copies that file's properties, which then stand for the whole sequence. Each
 * frame request runs SelectFrame, which closes the previous file and opens the one for the
 * requested number, and the work then goes to the engine in current_. Row reads use whatever Open
 * selected, and do nothing when no file could be opened.
 */
#include "animator/media/vid_minput.h"

#include <algorithm>
#include <limits>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_actions.h"

namespace VideoImage {

Vid_MInput::Vid_MInput(const Vid_FileLocator& source, const Vid_FrameMap& frames)
    : frames_(frames), inventoryIndex_(Vid_FindInventoryIndex(source.Locator())) {
  if (inventoryIndex_ == kVid_NoEngineIndex) throw Vid_ExceptionX();
  folder_ = source.Locator();
  folder_.RemoveLeaf();
  folder_.SetKind(source.Kind());
  // A temporary reader: the properties are copied out and its file is closed when the constructor
  // ends.
  Vid_Input named(source.Locator());
  named.GetBackgroundColor(background_);
  named.Bounds(bounds_);
  dynamic_ = named.IsDynamic();
  depth_ = named.Depth();
  alphaDepth_ = named.AlphaDepth();
  frameTime_ = named.FrameTime();
  named.FormatDescription(description_);
  fileTypeCode_ = named.FileTypeCode();
  formatVersion_ = named.FormatVersion();
}

Vid_MInput::~Vid_MInput() {
  try {
    CloseCurrent();
  } catch (...) {
    // Nothing is left to report a failed close to.
  }
}

std::int32_t Vid_MInput::FrameCount() const {
  if (frames_.empty()) return 0;
  // Gaps count as frames: files 3 and 7 alone give 5.
  const std::int64_t span = std::int64_t(frames_.rbegin()->first) - frames_.begin()->first + 1;
  return std::int32_t(std::min<std::int64_t>(span, std::numeric_limits<std::int32_t>::max()));
}

void Vid_MInput::GetBackgroundColor(float bgra[4]) const { std::copy_n(background_, 4, bgra); }

void Vid_MInput::GetBackgroundColor(std::uint8_t bgra[4]) const {
  // Clamped first, as converting an out-of-range float to a byte is undefined. The fraction is cut
  // off: 0.5 becomes 127.
  for (int i = 0; i < 4; ++i) bgra[i] = std::uint8_t(std::clamp(background_[i], 0.0f, 1.0f) * 255.0f);
}

void Vid_MInput::CloseCurrent() {
  // Ownership is moved out before closing, so current_ is null and the engine is freed even when
  // Close throws.
  std::unique_ptr<Vid_Engine> engine = std::move(current_);
  if (engine) engine->Close();
}

// Frame 1 is the lowest number present, so with files from 5 upward frame 3 means number 7. The
// file is reopened on each call, even for the same frame.
void Vid_MInput::SelectFrame(std::int32_t frame) {
  if (inventoryIndex_ == kVid_NoEngineIndex) return;
  CloseCurrent();
  if (frames_.empty()) return;
  const FWStr<255>* name = Vid_FrameFileFor(frames_, std::int64_t(frames_.begin()->first) + frame - 1);
  Atlas::FS_Locator file = folder_;
  file.Append(*name);
  file.SetKind(folder_.Kind());
  // current_ is already null here, so a file that has gone makes the following reads leave the
  // caller's image unchanged.
  if (!Atlas::FS_FileExists(file)) return;
  Vid_Engine* engine = nullptr;
  // The last engine has an index of its own and separate probe and create calls. Either way the
  // file is probed again, since a frame may hold another format than the named file; a failed
  // probe leaves the engine null.
  if (inventoryIndex_ == kVid_LastEngineIndex) {
    if (Vid_ProbeLastTwo(file)) engine = Vid_CreateLastEngine(file, kVid_Read);
  } else if (Vid_InventoryProbe(inventoryIndex_, file)) {
    engine = Vid_InventoryCreateEngine(inventoryIndex_, file, kVid_Read);
  }
  // The raw pointer gets an owner at once, so a refused size frees the engine when the exception
  // passes. Each frame is checked, as its size may differ from the named file's.
  current_ = CheckedEngine(std::unique_ptr<Vid_Engine>(engine));
}

// Each file of a sequence holds its frame as frame 1.
void Vid_MInput::ReadFrameChannel(std::int32_t frame, Vid_ChannelImage& image) {
  SelectFrame(frame);
  if (current_) ReadChannel(*current_, 1, image);
}

void Vid_MInput::ReadFrameFloat(std::int32_t frame, Vid_RBuffer& buffer) {
  SelectFrame(frame);
  if (current_) ReadFloat(*current_, 1, buffer);
}

void Vid_MInput::ReadFrame(std::int32_t frame, ImageBuffer& image) {
  SelectFrame(frame);
  if (current_) ReadImage(*current_, 1, image);
}

void Vid_MInput::Open(std::int32_t frame, std::int32_t width) {
  SelectFrame(frame);
  if (current_) current_->Open(1, width);
}

void Vid_MInput::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (current_) current_->ReadRowsFloat(rows, count, rowStep);
}

void Vid_MInput::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (current_) current_->ReadRows(rows, count, rowStep);
}

void Vid_MInput::Close() {
  // current_ is kept after closing; the next SelectFrame or the destructor releases it.
  if (current_) current_->Close();
}

Vid_Cache* Vid_MInput::CacheImage(Vid_Cache* reuse, std::int32_t frame) {
  SelectFrame(frame);
  // The cache request also names frame 1, the frame's number within its own file.
  return current_ ? current_->CacheImage(reuse, 1) : nullptr;
}

}  // namespace VideoImage
