#pragma once
// The panels the program adds to its open dialogs: an image preview that
// shows the selected file's colour, alpha or facts, the check box that
// turns a numbered file into an image sequence, the material preview and
// the merge option.  Each follows the selection and keeps its state from
// one run to the next.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "framework/draw/image_buffer.h"
#include "framework/file_dialog_controls.h"

// What a preview shows: nothing, a text in a box, a picture, or the lines
// of the file's facts followed by the format's text.
struct PanelPreview {
  enum Kind : std::uint8_t { kBlank, kText, kPicture, kFacts };
  Kind kind = kBlank;
  std::vector<std::string> lines;  // kFacts
  std::string text;                // kText; kFacts: the format
};

class CustomItems_Display : public FD_ControlHandler {
 public:
  enum Item : std::int32_t { kItemColour = 0, kItemAlpha = 1, kItemFacts = 2 };
  // Past this a preview buffer is not made: the preview stays blank.
  static constexpr std::int64_t kMaxPreviewBytes = std::int64_t(1) << 31;

  CustomItems_Display();
  ~CustomItems_Display() override;
  void ControlChanged(FD_Control* control) override;
  void SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) override;

  bool UseMultiFileFrames() const { return sequence_.IsChecked(); }
  // After each run: the full-size buffer (or the shading preview) goes.
  void ReleasePreview();

  FD_ImagePreview& Preview() { return preview_; }
  FD_PopupMenu& Show() { return show_; }
  FD_CheckBox& Compute() { return compute_; }
  FD_CheckBox& MultiFileFrames() { return sequence_; }
  const Atlas::FS_Locator& CurrentFile() const { return current_; }
  const PanelPreview& Shown() const { return shown_; }
  const ImageBuffer* PreviewBuffer() const { return buffer_.get(); }
  // How often a preview was drawn.
  std::int32_t DrawCount() const { return drawCount_; }

 protected:
  // The texts of the facts and refusals; the display panel's are its own.
  struct Texts {
    std::string notImage, zeroSize, image, movie, size, colour, alpha, noAlpha, still, total;
  };
  CustomItems_Display(const char* showLabel, const std::vector<std::string>& showItems, const char* computeLabel,
                      const Texts& texts);
  // Shows the file (may be empty) as the item asks, and draws it.
  void DrawPreview(const Atlas::FS_Locator& file, std::int32_t item);
  // What the panel shows of a file it does not read as an image; false
  // lets the image tests go on.
  virtual bool ComposeOther(const Atlas::FS_Locator& file, std::int32_t item, PanelPreview& out);
  // The buffer of the image's size, kept when it has that size; null when
  // it cannot be had.
  ImageBuffer* SizePreviewBuffer(std::int32_t width, std::int32_t height);
  void ReplaceBuffer(std::unique_ptr<ImageBuffer> buffer) { buffer_ = std::move(buffer); }

 private:
  void Compose(const Atlas::FS_Locator& file, std::int32_t item, PanelPreview& out);
  void Draw();

  FD_ImagePreview preview_;
  FD_PopupMenu show_;
  Atlas::FS_Locator current_;
  FD_CheckBox compute_;
  FD_CheckBox sequence_;
  std::unique_ptr<ImageBuffer> buffer_;
  Texts texts_;
  PanelPreview shown_;
  std::int32_t drawCount_ = 0;
};

// The projection dialog's panel: the display panel's, as it is.
class CustomItems_Projection : public CustomItems_Display {};

// Images and shader plug-ins: a shader shows its shading preview in the
// place of the image.
class CustomItems_Texture : public CustomItems_Display {
 public:
  CustomItems_Texture();

 protected:
  bool ComposeOther(const Atlas::FS_Locator& file, std::int32_t item, PanelPreview& out) override;
};

// The material dialog's preview keeps the last single file's picture while
// no file or several are selected.
class CustomItems_Material : public FD_ControlHandler {
 public:
  CustomItems_Material();
  void SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) override;
  FD_ImagePreview& Preview() { return preview_; }
  const PanelPreview& Shown() const { return shown_; }
  std::int32_t DrawCount() const { return drawCount_; }

 private:
  FD_ImagePreview preview_;
  Atlas::FS_Locator current_;
  PanelPreview shown_;
  std::int32_t drawCount_ = 0;
};

class CustomItems_Merge : public FD_ControlHandler {
 public:
  CustomItems_Merge();
  FD_CheckBox& UseParentNode() { return box_; }

 private:
  FD_CheckBox box_;
};
