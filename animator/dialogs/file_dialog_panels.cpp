#include "animator/dialogs/file_dialog_panels.h"

#include <string>

#include "animator/dialogs/shader_preview_services.h"
#include "animator/materials/material_preview_services.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_pixel_convert.h"
#include "animator/media/vid_registry.h"
#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/path_string.h"

namespace {

constexpr std::int32_t kPreviewId = 1000, kShowId = 1001, kComputeId = 1002, kSequenceId = 1003;
constexpr std::int16_t kTextureTexts = 27007;

const FWRect kPreviewRect(0, 0, 110, 110);
const FWRect kShowRect(120, 0, 320, 20);
const FWRect kComputeRect(120, 30, 320, 50);
const FWRect kSequenceRect(120, 55, 320, 75);

std::string ListText(std::int16_t index) {
  FWDynamicString text;
  text.SetFromStringList(kTextureTexts, index);
  return std::string(text.Data(), text.Length());
}

// The template with the numbers for ^0 and ^1; numbers hold no caret, so
// one after the other is safe.
std::string Filled(const std::string& pattern, std::int64_t first, std::int64_t second = 0) {
  FWDynamicString text(std::uint32_t(pattern.size()), pattern.data());
  text.SubstituteParam(FWDynamicString(std::to_string(first).c_str()), 0);
  text.SubstituteParam(FWDynamicString(std::to_string(second).c_str()), 1);
  return std::string(text.Data(), text.Length());
}

void Erase(FWDrawContext& context, const ImageBuffer& image) {
  const FWRect all = image.GetRect();
  context.EraseRect(&all);
}

void DrawBoxText(FWDrawContext& context, const ImageBuffer& image, std::int16_t top, const std::string& text) {
  const FWRect all = image.GetRect();
  context.DrawStringInBox(FWRect(3, top, all.right, all.bottom), text);
}

// The picture fitted into the preview, proportions kept, centred.
void DrawFitted(FWDrawContext& context, const ImageBuffer& target, const ImageBuffer& picture) {
  FWRect fitted = picture.GetRect();
  fitted.FitAspect(target.GetRect(), 0);
  context.DrawImage(&picture, fitted);
}

}  // namespace

// --- The image panel.

CustomItems_Display::CustomItems_Display()
    : CustomItems_Display("Show", {"Color", "Alpha", "Info"}, "Compute Preview Image",
                          {"Not an Image file.", "Not an Image file.", "Image", "Movie", "Size: ^0 x ^1", "Color: ^0",
                           "Alpha: ^0", "Alpha: None", "Still Frame", "Total: ^0 frames"}) {}

CustomItems_Display::CustomItems_Display(const char* showLabel, const std::vector<std::string>& showItems,
                                         const char* computeLabel, const Texts& texts)
    : preview_(kPreviewId, kPreviewRect),
      show_(kShowId, kShowRect, showLabel),
      compute_(kComputeId, kComputeRect, computeLabel),
      sequence_(kSequenceId, kSequenceRect, "Use Multi-file frames"),
      texts_(texts) {
  for (const std::string& item : showItems) show_.AddItem(item.c_str());
  show_.SetSelection(kItemColour);
  AddControl(&preview_);
  AddControl(&show_);
  AddControl(&compute_);
  AddControl(&sequence_);
}

CustomItems_Display::~CustomItems_Display() = default;

void CustomItems_Display::SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) {
  const Atlas::FS_Locator chosen = selection.size() == 1 ? selection.front() : Atlas::FS_Locator();
  if (chosen.Equals(current_)) return;
  current_ = chosen;
  current_.SetKind(chosen.IsEmpty() ? 0 : chosen.FileType());
  DrawPreview(current_, show_.GetSelection());
  preview_.Refresh();
}

void CustomItems_Display::ControlChanged(FD_Control* control) {
  // The preview itself: the dialog opened and asks for its picture.
  if (control != &show_ && control != &compute_ && control != &preview_) return;
  DrawPreview(current_, show_.GetSelection());
  preview_.Refresh();
}

void CustomItems_Display::ReleasePreview() { buffer_.reset(); }

ImageBuffer* CustomItems_Display::SizePreviewBuffer(std::int32_t width, std::int32_t height) {
  if (buffer_ && buffer_->Width() == width && buffer_->Height() == height) return buffer_.get();
  buffer_.reset();
  // A header may claim any size: nothing is asked for that the preview
  // could not hold.
  if (width <= 0 || height <= 0 || std::int64_t(width) * height * 4 > kMaxPreviewBytes) return nullptr;
  auto buffer = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  if (!buffer->HasPixels()) return nullptr;
  buffer_ = std::move(buffer);
  return buffer_.get();
}

bool CustomItems_Display::ComposeOther(const Atlas::FS_Locator&, std::int32_t, PanelPreview&) { return false; }

void CustomItems_Display::Compose(const Atlas::FS_Locator& file, std::int32_t item, PanelPreview& out) {
  out = PanelPreview();
  if (file.IsEmpty()) return;
  if (ComposeOther(file, item, out)) return;
  out.kind = PanelPreview::kText;
  out.text = texts_.notImage;
  // The probes open the file: a pipe would hold them until a writer came.
  if (!FWPathString(file.PathString().c_str()).IsRegularFile() || !VideoImage::Vid_CanReadFile(file)) return;
  std::unique_ptr<VideoImage::Vid_Input> input;
  try {
    input = std::make_unique<VideoImage::Vid_Input>(file);
  } catch (...) {
    // The readers refuse the header (a size of 0, or past what they hold).
    return;
  }
  const std::int32_t width = input->Width(), height = input->Height();
  if (width <= 0 || height <= 0) {
    out.text = texts_.zeroSize;
    return;
  }
  out = PanelPreview();
  if (item == kItemFacts) {
    const std::int32_t frames = input->FrameCount();
    const std::int32_t alpha = input->AlphaDepth();
    out.kind = PanelPreview::kFacts;
    out.lines = {frames == 1 ? texts_.image : texts_.movie, Filled(texts_.size, width, height),
                 Filled(texts_.colour, input->Depth()), alpha == 0 ? texts_.noAlpha : Filled(texts_.alpha, alpha),
                 frames == 1 ? texts_.still : Filled(texts_.total, frames)};
    FWDynamicString format;
    input->FormatDescription(format);
    out.text.assign(format.Data(), format.Length());
    return;
  }
  if ((item != kItemColour && item != kItemAlpha) || !compute_.IsChecked()) return;
  ImageBuffer* buffer = SizePreviewBuffer(width, height);
  if (!buffer) return;
  try {
    input->ReadFrame(1, *buffer);
  } catch (...) {
    return;
  }
  if (item == kItemAlpha)
    VideoImage::Vid_ConvertRowNoBackground(reinterpret_cast<std::uint32_t*>(buffer->GetPixels()),
                                           buffer->GetRowBytes(), width, height, VideoImage::kVid_ViewAlpha);
  out.kind = PanelPreview::kPicture;
}

void CustomItems_Display::DrawPreview(const Atlas::FS_Locator& file, std::int32_t item) {
  ++drawCount_;
  Compose(file, item, shown_);
  Draw();
}

void CustomItems_Display::Draw() {
  ImageBuffer* image = preview_.GetImage();
  if (!image || !image->HasPixels()) return;
  FWDrawContext context(image);
  Erase(context, *image);
  switch (shown_.kind) {
    case PanelPreview::kBlank: break;
    case PanelPreview::kText: DrawBoxText(context, *image, 10, shown_.text); break;
    case PanelPreview::kPicture:
      if (buffer_) DrawFitted(context, *image, *buffer_);
      break;
    case PanelPreview::kFacts: {
      std::int16_t v = 10;
      for (const std::string& line : shown_.lines) {
        context.MoveTo(3, v);
        context.DrawString(line);
        v = std::int16_t(v + 15);
      }
      DrawBoxText(context, *image, 80, shown_.text);
      break;
    }
  }
}

// --- The texture panel.

CustomItems_Texture::CustomItems_Texture()
    : CustomItems_Display(ListText(1).c_str(), {ListText(2), ListText(3), ListText(4)}, ListText(5).c_str(),
                          {ListText(7), ListText(6), ListText(8), ListText(9), ListText(10), ListText(11),
                           ListText(12), ListText(13), ListText(15), ListText(14)}) {}

bool CustomItems_Texture::ComposeOther(const Atlas::FS_Locator& file, std::int32_t item, PanelPreview& out) {
  ShaderPreviewServices* shaders = ShaderPreviews::Get();
  if (!shaders || !shaders->IsClassicShaderPlugIn(file)) return false;
  if (item != kItemColour) {
    out.kind = PanelPreview::kText;
    out.text = ListText(16);
    return true;
  }
  if (!Compute().IsChecked()) return true;
  // The shading preview takes the image's place, at the preview's size.
  ReleasePreview();
  const ImageBuffer* target = Preview().GetImage();
  if (!target) return true;
  auto shading = std::make_unique<ImageBuffer>(target->GetRect(), 32);
  if (!shading->HasPixels() || !shaders->RenderShaderPreview(file, *shading)) return true;
  ReplaceBuffer(std::move(shading));
  out.kind = PanelPreview::kPicture;
  return true;
}

// --- The material panel.

CustomItems_Material::CustomItems_Material() : preview_(kPreviewId, kPreviewRect) { AddControl(&preview_); }

void CustomItems_Material::SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) {
  if (selection.size() != 1 || selection.front().Equals(current_)) return;
  ++drawCount_;
  ImageBuffer* image = preview_.GetImage();
  std::unique_ptr<ImageBuffer> picture;
  if (MaterialPreviewServices* materials = MaterialPreviews::Get())
    picture = materials->ReadMaterialPreview(selection.front());
  shown_ = PanelPreview();
  if (picture && picture->HasPixels()) {
    shown_.kind = PanelPreview::kPicture;
  } else {
    shown_.kind = PanelPreview::kText;
    shown_.text = "Not a Material File.";
  }
  if (image && image->HasPixels()) {
    FWDrawContext context(image);
    Erase(context, *image);
    if (shown_.kind == PanelPreview::kPicture)
      context.DrawImage(picture.get(), image->GetRect());
    else
      DrawBoxText(context, *image, 10, shown_.text);
  }
  preview_.Refresh();
  current_ = selection.front();
  current_.SetKind(current_.FileType());
}

// --- The merge panel.

CustomItems_Merge::CustomItems_Merge() : box_(1000, FWRect(10, 10, 320, 30), "Merge project using parent node") {
  AddControl(&box_);
}
