#pragma once
// The options dialogs of the deformer kinds.  Each is made from its kind's
// layout, shows the record's options in check boxes and a picture of the
// current choice, and copies the boxes back into the record on OK.
#include <cstdint>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "framework/dialogs.h"

class DeformerOptionsDialog : public FWModalDialog {
 public:
  // Builds the window from the layout; false when it cannot be made.
  bool Build(std::int32_t layoutId);
  // Shows the record's options; the record is changed only by OK.
  virtual void Setup(DeformerRecord& record) = 0;
  // The region the record deforms, for kinds whose dialog reads it.
  void SetRegion(const DeformRegionRecord* region) { region_ = region; }

 protected:
  bool CheckBox(std::int32_t item);
  void SetCheckBox(std::int32_t item, bool on);
  void ShowPicture(std::int32_t item, std::int32_t pictureId);
  void ShowNumber(std::int32_t item, double value);
  // The field's text against the value (a parse mode of the number
  // format): true, with the new value, when the text changes it; a text
  // that is refused or unchanged keeps the value.
  bool ReadNumber(std::int32_t item, double& value, int mode);
  bool ReadInteger(std::int32_t item, std::int32_t& value, int mode);
  // As above (integers in mode 1, numbers in mode 4), kept only within
  // minimum to maximum.
  bool ReadIntegerInRange(std::int32_t item, std::uint32_t& value, std::int32_t minimum, std::int32_t maximum);
  bool ReadNumberInRange(std::int32_t item, double& value, double minimum, double maximum);
  DeformerRecord* record_ = nullptr;
  const DeformRegionRecord* region_ = nullptr;
};

// Bend: check box 3 `centred`, picture 4 ('cicn' 8008 plain, 8009 centred).
class DeformFWModalBend : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8108, kCentredBox = 3, kPicture = 4, kPlainIcon = 8008,
                                kCentredIcon = 8009;
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  std::int32_t shownCentred() const { return shownCentred_; }

 protected:
  // The one option the box shows, and the picture of each choice.
  virtual std::uint8_t& Option(DeformerRecord& record) const { return record.settings.centred; }
  virtual std::int32_t Picture(bool on) const { return on ? kCentredIcon : kPlainIcon; }

 private:
  std::int32_t shownCentred_ = 0;
};

// Bulge: the Bend's dialog over the cosine form, pictures 8006 (sine) and
// 8007 (cosine).
class DeformFWModalBulge : public DeformFWModalBend {
 public:
  static constexpr std::int32_t kLayout = 8103, kSineIcon = 8006, kCosineIcon = 8007;

 protected:
  std::uint8_t& Option(DeformerRecord& record) const override { return record.settings.squared; }
  std::int32_t Picture(bool on) const override { return on ? kCosineIcon : kSineIcon; }
};

// Linear Wave: half waves (edit text 3, no negative), phase (4), the form
// (radio set 6: sine, cosine) and picture 7, the wave's preview.
class DeformFWModalWaveLinear : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8104, kWavesField = 3, kPhaseField = 4, kFormSet = 6, kPreview = 7;
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  // The window, then the preview over the picture: light grey, the wave in
  // black, framed.
  void Draw(FWEvent* event, FWDrawContext* context) override;
  // What the preview shows now.
  const LinearWaveParameters& shown() const { return shown_; }

 private:
  void ReadShown();
  LinearWaveParameters shown_;
};

// Circular Wave: the wave count (edit text 3, a whole number).
class DeformFWModalWaveCircular : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8105, kCountField = 3;
  void Setup(DeformerRecord& record) override;
  std::uint8_t GetOKResult(FWView* button) override;
};

// Stretch: the fade (edit text 3) and button 4, which captures the region's
// current box and then closes the dialog as its OK (item 5) does.
class DeformFWModalStretch : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8106, kFadeField = 3, kCaptureButton = 4, kOKButton = 5;
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
};

// Circular Wave II: the wave count (edit text 3, 1 to 10000), then height,
// wave length, gap and the two fade ratios (4 to 8).
class DeformFWModalCircleWave_II : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8114, kCountField = 3, kFirstNumberField = 4;
  void Setup(DeformerRecord& record) override;
  std::uint8_t GetOKResult(FWView* button) override;
};

// Run Wave: frequency (3, 0 to 100000), octaves (4, 1 to 16, as a project
// reads them), exponent
// (5), the noise offset (6 to 8) and scale (9 to 11).
class DeformFWModalRunWave : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8115, kFrequencyField = 3, kOctavesField = 4, kExponentField = 5;
  void Setup(DeformerRecord& record) override;
  std::uint8_t GetOKResult(FWView* button) override;
  // A context click on the frequency opens the graph control's test
  // dialog, on the octaves the gradient control's.
  bool DoControlContextClick(FWEventHandler* control) override;
};

// Bones: the blend mode (popup 4, entry = mode - 1) and the falloff power
// (popup 3, entry = power - 1); a value outside the lists shows the first
// entry.
class DeformFWModalKnochen : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8109, kPowerPopup = 3, kBlendPopup = 4;
  void Setup(DeformerRecord& record) override;
  std::uint8_t GetOKResult(FWView* button) override;
};

// The preview of a Linear Wave over a picture of the width and height:
// the y of each x from 0 to width - 2, about the middle, the amplitude
// two pixels short of the top.
std::vector<std::int32_t> LinearWavePreview(const LinearWaveParameters& wave, std::int32_t width,
                                            std::int32_t height);

// Taper: check boxes 4 (option A) and 5 (option B), picture 6 ('cicn'
// 8002 + 2B + A).
class DeformFWModalTaper : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8102, kOptionABox = 4, kOptionBBox = 5, kPicture = 6, kFirstIcon = 8002;
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  std::int32_t shownIcon() const { return shownIcon_; }

 private:
  void ShowChoice();
  std::int32_t shownIcon_ = 0;
};
