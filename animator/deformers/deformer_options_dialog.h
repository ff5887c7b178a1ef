#pragma once
// The options dialogs of the deformer kinds.  Each is made from its kind's
// layout, shows the record's options in check boxes and a picture of the
// current choice, and copies the boxes back into the record on OK.
#include <cstdint>

#include "animator/deformers/deformer_records.h"
#include "framework/dialogs.h"

class DeformerOptionsDialog : public FWModalDialog {
 public:
  // Builds the window from the layout; false when it cannot be made.
  bool Build(std::int32_t layoutId);
  // Shows the record's options; the record is changed only by OK.
  virtual void Setup(DeformerRecord& record) = 0;

 protected:
  bool CheckBox(std::int32_t item);
  void SetCheckBox(std::int32_t item, bool on);
  void ShowPicture(std::int32_t item, std::int32_t pictureId);
  DeformerRecord* record_ = nullptr;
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

 private:
  std::int32_t shownCentred_ = 0;
};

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
