#pragma once
// The Bezier and Bezier II options dialogs.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"
#include "animator/deformers/deformer_options_dialog.h"

// Bezier (layout 8107): the eighteen coordinates of P0 to P5, a button that
// places the points anew on the box, and whether the inner layers follow
// the ends (check box 33).  OK turns the roll handles square to their
// tangents at the roll length.
class DeformFWModalBezier : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8107, kResetButton = 32, kFollowBox = 33;
  // The x field of each point P0 to P5; y and z follow it.
  static constexpr std::int32_t kPointFields[6] = {5, 14, 23, 9, 18, 27};
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

 private:
  void ShowPoints();
};

// Bezier II (layout 8110): the segment count (popup 3, entry k for k + 1),
// which handles show (check boxes 4, 5, 6: knots, controls, rolls), placing
// the points anew on OK (button 7), and the layers' choice: following the
// knot frames (picture 9, 'cicn' 8012) or square to the axis (picture 10,
// 8013), captioned by item 11.
class DeformFWModalBezierII : public DeformerOptionsDialog {
 public:
  static constexpr std::int32_t kLayout = 8110, kSegmentPopup = 3, kFirstShowBox = 4, kResetButton = 7,
                                kFollowPicture = 9, kSquarePicture = 10, kCaption = 11;
  void Setup(DeformerRecord& record) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  std::int32_t choice() const { return choice_; }
  bool resetRequested() const { return reset_; }

 private:
  void ShowChoice();
  std::int32_t choice_ = 0;
  bool reset_ = false;
};

// 'DINT' of the two kinds: the dialog over the block's deformer; on OK the
// lattice follows and, for Bezier II, a new segment count's channels.
std::int32_t RunBezierOptions(DeformerOptionsBlock& block);
std::int32_t RunBezierIIOptions(DeformerOptionsBlock& block);
// What follows an OK, the block's deformer holding the dialog's settings:
// the lattice rebuilt; for Bezier II, from the settings `before`, the points
// placed anew for a new segment count (with its channels) or a reset, else
// the lattice rebuilt when the layers' choice changed.
void BezierOptionsAccepted(DeformerOptionsBlock& block);
void BezierIIOptionsAccepted(DeformerOptionsBlock& block, const DeformerSettings& before, bool reset);
