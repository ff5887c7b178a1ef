#pragma once
// The front end's window content: the renderer's statistics as labelled
// texts, the estimate blocks, the status box with its band picture, the
// frame bar and the 240 x 180 preview the renderer writes its thumbnail into.
// Drawn whole on paint; RefreshChanged redraws what the record marks changed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "framework/view.h"

class DiskImage;
class FWDrawContext;
class FWWindow;
class ImageBuffer;

namespace Radeda {

constexpr int kPreviewWidth = 240, kPreviewHeight = 180;
constexpr int kPreviewLeft = 375, kPreviewTop = 266;
// The value shown as an empty field.
constexpr std::int32_t kNoValue = static_cast<std::int32_t>(0x80000000u);

enum class Align { kLeft = 0, kRight = 1, kCentre = 2 };

struct DisplayItem {
  std::string text;
  FWRect rect;
  bool systemFont10 = false;
  Align align = Align::kLeft;
};

class Cam_InterfaceRecView : public FWView {
 public:
  // Builds the view over the window's content, makes the preview (opaque
  // black) and publishes it in the current record and to the renderer.
  explicit Cam_InterfaceRecView(FWWindow* window);
  ~Cam_InterfaceRecView() override;

  void Draw(FWDrawContext* context) override;
  // Redraws what the renderer marked changed and clears its marks.
  void RefreshChanged();

  ImageBuffer* Preview() const { return preview_.get(); }
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // The labels and value places (for tests).
  const std::vector<DisplayItem>& Labels() const { return labels_; }
  const DisplayItem* TextSlotItem(int slot) const;

 private:
  void BuildItems();
  void DrawItem(FWDrawContext* context, const DisplayItem& item);
  void DrawValue(FWDrawContext* context, DisplayItem& item, const std::string& text);
  void DrawStatusField(FWDrawContext* context, int field);
  void DrawFrameField(FWDrawContext* context, int field);
  void DrawBandPicture(FWDrawContext* context);
  void DrawFrameBar(FWDrawContext* context);
  void ShowPreviewArea(FWDrawContext* context, const FWRect& area);

  std::unique_ptr<ImageBuffer> preview_;
  DiskImage* pictureNormal_ = nullptr;
  DiskImage* picturePaused_ = nullptr;
  std::vector<DisplayItem> labels_;
  std::map<int, DisplayItem> slots_;   // text slots 1 to 58, except 2 and 5
  std::map<int, DisplayItem> status_;  // 1 statusText1 ... 5 statusCurrent
  std::map<int, DisplayItem> frames_;  // 0 current, 1 first, 2 last
  bool paused_ = false;
};

// The status field's text: a number in decimal, kNoValue empty.
std::string NumberText(std::int32_t value);
// Clips a changed rectangle of the preview to the preview; empty stays empty.
FWRect ClipToPreview(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

}  // namespace Radeda
