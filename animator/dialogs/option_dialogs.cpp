/*
 * Builds five modal option boxes on DFWModalBase and wraps them in plain functions that pass
 * values in and out by reference. RunModalAsk runs the box: the first lambda copies the caller's
 * values into members and fields, the second copies the results back on OK. While a box is open,
 * its control handlers keep members, fields and pictures in step. Where a box overrides AcceptOK,
 * that method takes the final values from the controls, so the getters give the user's answer only
 * after it has returned true.
 */
#include "animator/dialogs/option_dialogs.h"

#include <algorithm>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_grid.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fourcc.h"
#include "base/math/scalar.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/horizon_controls.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

using Atlas::ConvertLength;
using Atlas::kCentimetre;
using Atlas::kInch;
using Atlas::kMillimetre;

constexpr std::int32_t kSelectedLock = 150, kClearLock = 151;

// Turns the dialog's unit number into the base library's length constant, so 3 becomes inches. Any
// number other than 2 or 3 counts as millimetres, so the function has an answer for every input.
std::int16_t LengthUnitOf(std::int16_t unit) {
  switch (unit) {
    case 2: return kCentimetre;
    case 3: return kInch;
    default: return kMillimetre;
  }
}

// Changes the text alone and repaints the field if the window has one with this id; keeping the
// matching member in step is the caller's part.
void WriteNumber(FWWindow* window, std::int32_t id, double value) {
  FWSetEditTextFloatDigits(window, id, value, FWGetDecimalPlaces(), nullptr);
  if (FWView* v = window->ViewMngr().FindViewById(id)) v->Invalidate();
}

// width_ and height_ are kept in the unit on show, not in millimetres; Width() and Height()
// convert on the way out. A width of 50.8 mm with unit 3 is held as 2 and returned as 50.8. Code
// that changes unit_ must therefore convert both sizes or read them again in the same step.
class DFWModalAspect : public DFWModalBase {
 public:
  DFWModalAspect() : DFWModalBase(kAspectLayout) {
    // Both pictures are held for the life of the box and given back in the destructor, because
    // DrawUserView chooses between them at each repaint.
    selected_ = DiskImage::Acquire(kSelectedLock, Atlas::MakeFourCC("cicn"));
    clear_ = DiskImage::Acquire(kClearLock, Atlas::MakeFourCC("cicn"));
    DrawsItem(kAspectLockWidth);
    DrawsItem(kAspectLockHeight);
  }
  ~DFWModalAspect() override {
    DiskImage::Release(selected_);
    DiskImage::Release(clear_);
  }

  void SetUp(double width, double height, std::int16_t unit) {
    // A unit outside 1 to 3 becomes 1. That also keeps the popup's value, which counts from 0,
    // between 0 and 2.
    unit_ = unit >= 1 && unit <= 3 ? unit : 1;
    lock_ = 0;
    // Taken from the incoming millimetres; a ratio is the same in any unit, so later unit changes
    // leave it alone. 160 by 90 gives about 1.78, and a zero height gives 1 in place of a division
    // by zero.
    aspect_ = height != 0 ? width / height : 1;
    width_ = ConvertLength(width, kMillimetre, LengthUnitOf(unit_));
    height_ = ConvertLength(height, kMillimetre, LengthUnitOf(unit_));
    FWSetPopupValue(this, kAspectUnit, unit_ - 1, nullptr);
    WriteNumber(this, kAspectWidth, width_);
    WriteNumber(this, kAspectHeight, height_);
    WriteNumber(this, kAspectRatio, aspect_);
  }
  double Width() const { return ConvertLength(width_, LengthUnitOf(unit_), kMillimetre); }
  double Height() const { return ConvertLength(height_, LengthUnitOf(unit_), kMillimetre); }
  std::int16_t Unit() const { return unit_; }
  double Aspect() const { return aspect_; }
  std::int32_t Lock() const { return lock_; }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (!context || !view) return;
    const std::int32_t id = view->GetItemId();
    if (id != kAspectLockWidth && id != kAspectLockHeight) return;
    // With lock_ 0 the width item compares true with true and gets the selected picture, while the
    // height item compares false with true and gets the clear one. With lock_ 1 the two change
    // places.
    const bool chosen = (id == kAspectLockWidth) == (lock_ == 0);
    if (DiskImage* picture = chosen ? selected_ : clear_) context->DrawImage(picture, view->GetFrame());
  }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    const std::int32_t id = view ? view->GetItemId() : 0;
    // The mode is the distance from the width item's id, 8 giving 0 and 9 giving 1, so the two ids
    // must stay adjacent. Both items are repainted because the selected picture moves from one to
    // the other; a click on the mode already in force changes nothing.
    if ((id == kAspectLockWidth || id == kAspectLockHeight) && lock_ != id - kAspectLockWidth) {
      lock_ = id - kAspectLockWidth;
      Dialog_InvalidateControl(this, kAspectLockWidth);
      Dialog_InvalidateControl(this, kAspectLockHeight);
    } else if (id == kAspectUnit) {
      const std::int32_t chosen = FWGetPopupValue(this, kAspectUnit) + 1;
      // The old unit_ is the source of both conversions, so it may be replaced only after both
      // sizes are done. 50.8 under millimetres becomes 2 under inches. The ratio field needs no
      // new text.
      if (chosen >= 1 && chosen <= 3 && chosen != unit_) {
        width_ = ConvertLength(ConvertLength(width_, LengthUnitOf(unit_), kMillimetre), kMillimetre,
                               LengthUnitOf(std::int16_t(chosen)));
        height_ = ConvertLength(ConvertLength(height_, LengthUnitOf(unit_), kMillimetre), kMillimetre,
                                LengthUnitOf(std::int16_t(chosen)));
        unit_ = std::int16_t(chosen);
        WriteNumber(this, kAspectWidth, width_);
        WriteNumber(this, kAspectHeight, height_);
      }
    }
    return DFWModalBase::DoControl(control);
  }

  // The lock keeps the width (mode 0) or the height (mode 1) as typed.
  void HandleControl(FWView* view) override {
    const std::int32_t id = view ? view->GetItemId() : 0;
    // Points at the member behind the edited field, so the reading and the zero guard below are
    // written once for the three fields. A view without such a member goes to the base class.
    double* member = id == kAspectWidth ? &width_ : id == kAspectHeight ? &height_ : id == kAspectRatio ? &aspect_
                                                                                                          : nullptr;
    if (!member) {
      DFWModalBase::HandleControl(view);
      return;
    }
    double typed = *member;
    Dialog_GetFloatField(this, id, 1, typed, nullptr);
    // A zero would make the other two infinite.
    *member = typed == 0 ? 1e-10 : typed;
    // Take 100 by 50 with ratio 2. In mode 0, typing width 200 gives height 100, typing height 25
    // gives ratio 4, and typing ratio 4 gives height 25. In mode 1 the same entries give ratio 4,
    // width 50 and width 200. Just the derived field is rewritten, so the one being typed in is
    // not disturbed.
    if (id == kAspectWidth) {
      if (lock_ == 0) Set(kAspectHeight, height_, width_ / aspect_);
      else Set(kAspectRatio, aspect_, width_ / height_);
    } else if (id == kAspectHeight) {
      if (lock_ == 0) Set(kAspectRatio, aspect_, width_ / height_);
      else Set(kAspectWidth, width_, height_ * aspect_);
    } else {
      if (lock_ == 0) Set(kAspectHeight, height_, width_ / aspect_);
      else Set(kAspectWidth, width_, aspect_ * height_);
    }
  }

 protected:
  // The numbers in the fields are in the unit the popup shows, so unit_ is brought up to date
  // along with them; Width() and Height() convert with it afterwards. The ratio is not read again,
  // as the caller gets only the sizes and the unit.
  bool AcceptOK(FWView*) override {
    const std::int32_t chosen = FWGetPopupValue(this, kAspectUnit) + 1;
    if (chosen >= 1 && chosen <= 3) unit_ = std::int16_t(chosen);
    Dialog_GetFloatField(this, kAspectWidth, 1, width_, nullptr);
    Dialog_GetFloatField(this, kAspectHeight, 1, height_, nullptr);
    return true;
  }

 private:
  // Writes the member and its field together, so a derived value is on show as soon as later
  // calculations can use it.
  void Set(std::int32_t id, double& member, double value) {
    member = value;
    WriteNumber(this, id, value);
  }

  std::int16_t unit_ = 1;
  double height_ = 0, width_ = 0;
  std::int32_t lock_ = 0;
  double aspect_ = 1;
  DiskImage* selected_ = nullptr;
  DiskImage* clear_ = nullptr;
};

// The layout settings list height before width: entries 3 and 4 are the default height and width,
// 5 and 6 the smallest ones. This class takes width first, so the indexes look reversed in its
// calls.
class DFWModalCellSize : public DFWModalBase {
 public:
  DFWModalCellSize() : DFWModalBase(kCellSizeLayout) {}
  void SetSizes(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
    FWSetEditTextLong(this, kCellWidth, width, nullptr);
    FWSetEditTextLong(this, kCellHeight, height, nullptr);
  }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    // The defaults button refills both members and fields through SetSizes and is finished here;
    // the base class does not get to see it.
    if (view && view->GetItemId() == kCellDefaults) {
      SetSizes(Layout_GetSettingsValue(4), Layout_GetSettingsValue(3));
      Dialog_InvalidateControl(this, kCellWidth);
      Dialog_InvalidateControl(this, kCellHeight);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

 protected:
  // Unlike the drag angle's check, the outcome of the range question is not looked at. The answer
  // is true either way, so the box is accepted with whatever width_ and height_ then hold.
  bool AcceptOK(FWView*) override {
    FWStr<255> name;
    name.SetFromStringList(25105, 12);
    Dialog_GetRangedIntField(this, kCellWidth, 1, width_, Layout_GetSettingsValue(6), 2000,
                             Layout_GetSettingsValue(4), name, nullptr);
    name.SetFromStringList(25105, 13);
    Dialog_GetRangedIntField(this, kCellHeight, 1, height_, Layout_GetSettingsValue(5), 2000,
                             Layout_GetSettingsValue(3), name, nullptr);
    return true;
  }

 private:
  std::int32_t width_ = 0, height_ = 0;
};

// While the box is open the angle lives in the horizon control and the text field mirrors it.
// angle_ holds the starting value until an accepted OK replaces it.
class DFWModalDragAngle : public DFWModalBase {
 public:
  DFWModalDragAngle() : DFWModalBase(kDragAngleLayout) {
    // The horizon is made from the placeholder item and is addressed by its own id, 1010, from
    // then on. It has to exist before SetAngle, which writes to it.
    MakeMouseHorizon(this, kDragAnglePlaceholder, kDragAngleHorizon);
  }
  void SetAngle(std::int32_t angle) {
    angle_ = angle;
    FWSetEditTextLong(this, kDragAngleField, angle, nullptr);
    FWSetMouseHorizonValueNoDraw(this, kDragAngleHorizon, angle);
  }
  // Cuts the fraction off, so a horizon value of 44.7 is returned as 44.
  std::int32_t Angle() const { return std::int32_t(angle_); }

  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kDragAngleHorizon) {
      // The field follows the drag as it happens; angle_ is left for AcceptOK.
      WriteNumber(this, kDragAngleField, FWGetMouseHorizonValue(this, kDragAngleHorizon));
      return true;
    }
    return DFWModalBase::DoControlTracking(control, event);
  }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    const std::int32_t id = view ? view->GetItemId() : 0;
    static constexpr std::int32_t kPresets[4] = {0, 90, 45, 135};
    // Buttons 6 to 9 index the table, so button 8 takes kPresets[2], 45 degrees; the table's order
    // must follow the button ids. The horizon has to be set as well as the field, since AcceptOK
    // reads the horizon alone.
    if (id >= 6 && id <= 9) {
      FWSetEditTextLong(this, kDragAngleField, kPresets[id - 6], nullptr);
      Dialog_InvalidateControl(this, kDragAngleField);
      FWSetMouseHorizonValue(this, kDragAngleHorizon, kPresets[id - 6], nullptr);
      Dialog_InvalidateControl(this, kDragAngleHorizon);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

 protected:
  // The horizon decides; the field only shows it.  An angle out of range
  // asks, and the alert's Cancel keeps the dialog open.
  bool AcceptOK(FWView*) override {
    double angle = FWGetMouseHorizonValue(this, kDragAngleHorizon);
    FWStr<255> name;
    name.SetFromStringList(25105, 17);
    // angle_ is assigned only once the check has passed, so a refused angle leaves the previous
    // one in place.
    if (!FWCheckRange(name, 0, 179, 45, angle, 3, angle)) return false;
    angle_ = angle;
    return true;
  }

 private:
  double angle_ = 0;
};

class DFWModalCurveFit : public DFWModalBase {
 public:
  DFWModalCurveFit() : DFWModalBase(kCurveFitLayout) {}
  // Nothing is clipped on the way in: a range past the project's end is shown as given and meets
  // the limits only at OK.
  void SetUp(std::int32_t start, std::int32_t end, double tolerance) {
    start_ = start;
    end_ = end;
    tolerance_ = tolerance;
    FWSetEditTextLong(this, kCurveFitStart, start, nullptr);
    FWSetEditTextLong(this, kCurveFitEnd, end, nullptr);
    FWSetEditTextFloatDigits(this, kCurveFitTolerance, tolerance, FWGetDecimalPlaces(), nullptr);
  }
  std::int32_t End() const { return end_; }
  std::int32_t Start() const { return start_; }
  double Tolerance() const { return tolerance_; }

 protected:
  bool AcceptOK(FWView*) override {
    // Past the project's last frame is no frame a channel can have; the fit
    // makes a key per frame before it thins them.
    const std::int32_t frames = Time_FrameCount();
    FWStr<255> name;
    name.SetFromStringList(25105, 126);
    // The start's fallback is its present value capped at the frame count, so a start of 300 in a
    // project of 240 hands over 240. The end falls back to the frame count itself.
    Dialog_GetRangedIntField(this, kCurveFitStart, 1, start_, 0, frames, std::min(start_, frames), name, nullptr);
    name.SetFromStringList(25105, 127);
    Dialog_GetRangedIntField(this, kCurveFitEnd, 1, end_, 0, frames, frames, name, nullptr);
    Dialog_GetFloatField(this, kCurveFitTolerance, 1, tolerance_, nullptr);
    return true;
  }

 private:
  std::int32_t end_ = 0, start_ = 0;
  double tolerance_ = 0;
};

// The text is put together once in SetUp and painted from message_ at each repaint. There is no
// field to read back, so AcceptOK is not overridden.
class DFWModalEnvelopeType : public DFWModalBase {
 public:
  DFWModalEnvelopeType() : DFWModalBase(kEnvelopeTypeLayout) { DrawsItem(kEnvelopeTypeMessage); }
  // One buffer serves both names in turn, so the incoming kind must be put into the message before
  // the channel's name is loaded. Parameter 0 is the incoming kind and parameter 1 the channel's;
  // exchanging them would turn the question round.
  void SetUp(std::int16_t incoming, std::int16_t channel) {
    message_.SetFromStringList(25102, 42);
    FWStr<255> name;
    GetIndStringToFWString(name, 101, CurveKindNameEntry(incoming));
    message_.SubstituteParam(name, 0);
    GetIndStringToFWString(name, 101, CurveKindNameEntry(channel));
    message_.SubstituteParam(name, 1);
  }
  const FWString& Message() const { return message_; }
  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (context && view && view->GetItemId() == kEnvelopeTypeMessage)
      context->DrawStringInBox(view->GetFrame(), std::string_view(message_.CString(), message_.Length()));
  }

 private:
  FWStr<255> message_;
};

}  // namespace

// The list's order differs from the kinds' numbering: kind 1 is named by entry 5, kind 3 by entry
// 2. An unknown kind such as 6 or -1 gives entry 1, so the result stays within 1 to 7.
std::int32_t CurveKindNameEntry(std::int16_t kind) {
  switch (kind) {
    case 0: return 3;
    case 1: return 5;
    case 2: return 4;
    case 3: return 2;
    case 4: return 6;
    case 5: return 7;
    default: return 1;
  }
}

// A unit outside 1 to 3 on the way in comes back as a valid one after OK, because SetUp has
// replaced it.
bool AskForAspect(double& width, double& height, std::int16_t& unit) {
  return RunModalAsk<DFWModalAspect>([&](DFWModalAspect& d) { d.SetUp(width, height, unit); },
                                     [&](DFWModalAspect& d) {
                                       height = d.Height();
                                       width = d.Width();
                                       unit = d.Unit();
                                     });
}

// Height comes first here but width first in SetSizes. Both are std::int32_t, so the compiler
// would not notice a swap.
bool AskForCellSize(std::int32_t& height, std::int32_t& width) {
  return RunModalAsk<DFWModalCellSize>([&](DFWModalCellSize& d) { d.SetSizes(width, height); },
                                       [&](DFWModalCellSize& d) {
                                         width = d.Width();
                                         height = d.Height();
                                       });
}

bool AskForDragAngle(std::int16_t& angle) {
  return RunModalAsk<DFWModalDragAngle>([&](DFWModalDragAngle& d) { d.SetAngle(angle); },
                                        [&](DFWModalDragAngle& d) { angle = std::int16_t(d.Angle()); });
}

bool AskForCurveFit(std::int32_t& rangeStart, std::int32_t& rangeEnd, double& tolerance) {
  return RunModalAsk<DFWModalCurveFit>([&](DFWModalCurveFit& d) { d.SetUp(rangeStart, rangeEnd, tolerance); },
                                       [&](DFWModalCurveFit& d) {
                                         rangeStart = d.Start();
                                         rangeEnd = d.End();
                                         tolerance = d.Tolerance();
                                       });
}

// The return value is the whole answer, so the second lambda has nothing to copy.
bool AskEnvelopeTypeChange(std::int16_t incomingKind, std::int16_t channelKind) {
  return RunModalAsk<DFWModalEnvelopeType>([&](DFWModalEnvelopeType& d) { d.SetUp(incomingKind, channelKind); },
                                           [](DFWModalEnvelopeType&) {});
}
