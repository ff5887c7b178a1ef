#pragma once
// The strength tools' dialogs: blur and contrast preview on the map while
// they are open (OK keeps the result as one undo step, Cancel puts the old
// weights back), mirror picks an axis and side, the vertex colour tool
// converts between the group's vertex colours and the weights, and the
// unfold dialog sizes the image the unfold command writes.
#include <cstdint>
#include <memory>

#include "animator/dialogs/modal_ask.h"
#include "framework/draw/fw_color.h"

class CBlurData;
class CContrastData;
struct GroupMapEntry;

constexpr std::int32_t kBlurLayout = 801, kContrastLayout = 802, kMirrorLayout = 803, kUnfoldLayout = 804,
                       kVertexColourLayout = 808, kLoadOptionsLayout = 800;
constexpr std::int32_t kMirrorPictureBase = 3840;

class CBlurDialog : public DFWModalBase {
 public:
  explicit CBlurDialog(CBlurData& data);
  // Runs the blur when a control differs from the last preview.
  virtual void Preview();
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControl(FWEventHandler* control) override;
  std::int32_t previews = 0;  // blurs run

 private:
  CBlurData& data_;
};

class CContrastDialog : public DFWModalBase {
 public:
  explicit CContrastDialog(CContrastData& data);
  virtual void Preview();
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  std::int32_t previews = 0;

 private:
  CContrastData& data_;
};

class CMirrorDialog : public DFWModalBase {
 public:
  CMirrorDialog();
  bool DoControl(FWEventHandler* control) override;
  std::int32_t Picture() const { return picture_; }

 protected:
  bool AcceptOK(FWView* button) override;

 private:
  void ShowPicture(std::int32_t picture);
  std::int32_t picture_ = kMirrorPictureBase;
};

class CVColorDialog : public DFWModalBase {
 public:
  CVColorDialog(bool hasColours);
  bool DoControl(FWEventHandler* control) override;
  // 6 colours to weights, 7 weights to colours.
  std::int32_t ended = 0;
};

class CUnfoldDialog : public DFWModalBase {
 public:
  CUnfoldDialog(float extentWidth, float extentHeight);
  bool DoControl(FWEventHandler* control) override;

 private:
  float extentWidth_, extentHeight_;
};

// Remembers the position and, for a size of 1 to 32000 each way, the size.
bool UnfoldDialogAccept(CUnfoldDialog& dialog);
void VertexColorDialogUpdate(CVColorDialog& dialog);

void StrengthBlurCommand(GroupMapEntry* map);
void StrengthContrastCommand(GroupMapEntry* map);
void StrengthMirrorCommand(GroupMapEntry* map);
void StrengthVertexColorCommand(GroupMapEntry* map);
void StrengthColorsToWeights(GroupMapEntry* map);
void StrengthWeightsToColors(GroupMapEntry* map);

// The settings the dialogs keep while the program runs.
struct StrengthToolSettings {
  bool blurNormals = true;
  std::int32_t colourMode = 0;
  FWColor fullWeight, zeroWeight;  // black
  std::int32_t mirrorAxis = 0, mirrorSide = 0;
  std::int32_t unfoldWidth = 640, unfoldHeight = 480;
  bool unfoldOpen = false;
  FWPoint blurAt{-1, -1}, contrastAt{-1, -1}, mirrorAt{-1, -1}, unfoldAt{-1, -1};
};
StrengthToolSettings& StrengthTools_Settings();
