#include "animator/dialogs/frame_questions.h"

#include <string>
#include <utility>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/pstring.h"
#include "base/substitute_params.h"
#include "framework/alerts.h"
#include "framework/color_picker_services.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

constexpr std::int32_t kFrameStrings = 25103, kRangeMessageEntry = 22;
constexpr std::int32_t kSaveStrings = 25125, kSaveMessageEntry = 1;

// "^n" of the text replaced by the value.
void Substitute(FWString& text, const std::string& value, int digit) {
  text.SubstituteParam(FWDynamicString(value.c_str()), digit);
}

// The message of an item the dialog draws itself.
void DrawMessage(FWWindow* window, FWDrawContext* context, FWView* view, const FWString& message) {
  (void)window;
  if (!context || !view) return;
  context->DrawStringInBox(view->GetFrame(), std::string_view(message.CString(), message.Length()));
}

class DFWModalFrameRange : public DFWModalBase {
 public:
  DFWModalFrameRange() : DFWModalBase(kFrameRangeLayout) { DrawsItem(kFrameRangeMessage); }
  // The plain span has no swap button.
  void HideSwap() { Dialog_SetControlVisible(this, kFrameRangeSwap, false); }

  void SetRange(std::int32_t first, std::int32_t last, std::int32_t maximum, bool reversed, bool fields) {
    reversed_ = reversed;
    fields_ = fields;
    first_ = FrameQuestion_Shown(first, fields);
    last_ = FrameQuestion_Shown(last, fields);
    maximum_ = FrameQuestion_Shown(maximum, fields);
    if (reversed) std::swap(first_, last_);
    FWSetEditTextLong(this, kFrameRangeFirst, first_, nullptr);
    FWSetEditTextLong(this, kFrameRangeLast, last_, nullptr);
  }
  void SetValues(std::int32_t first, std::int32_t last, std::int32_t maximum, bool reversed, bool fields) {
    SetValuesWithText(first, last, maximum, reversed, fields, FWDynamicString(""));
  }
  void SetValuesWithText(std::int32_t first, std::int32_t last, std::int32_t maximum, bool reversed, bool fields,
                         const FWString& text) {
    SetRange(first, last, maximum, reversed, fields);
    message_.SetFromStringList(kFrameStrings, kRangeMessageEntry);
    Substitute(message_, text.CString(), 0);
    Substitute(message_, std::to_string(Lowest()), 1);
    Substitute(message_, std::to_string(maximum_), 2);
  }

  std::int32_t First() const { return first_; }
  std::int32_t Last() const { return last_; }
  bool Reversed() const { return reversed_; }
  const FWString& Message() const { return message_; }

  void HandleControl(FWView* view) override {
    const std::int32_t id = view ? view->GetItemId() : 0;
    if (id == kFrameRangeFirst) Check(kFrameRangeFirst, first_);
    else if (id == kFrameRangeLast) Check(kFrameRangeLast, last_);
    else DFWModalBase::HandleControl(view);
  }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kFrameRangeSwap) {
      FWDynamicString a, b;
      FWGetEditTextString(this, kFrameRangeFirst, a);
      FWGetEditTextString(this, kFrameRangeLast, b);
      Dialog_SetEditText(this, kFrameRangeFirst, b, nullptr);
      Dialog_SetEditText(this, kFrameRangeLast, a, nullptr);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (view && view->GetItemId() == kFrameRangeMessage) DrawMessage(this, context, view, message_);
  }

 protected:
  bool AcceptOK(FWView*) override {
    // The fields hold accepted frames: the check ran on each as it changed.
    std::int32_t first = first_, last = last_;
    Dialog_GetIntField(this, kFrameRangeFirst, 1, first, nullptr);
    Dialog_GetIntField(this, kFrameRangeLast, 1, last, nullptr);
    first_ = FrameQuestion_Internal(first, fields_);
    last_ = FrameQuestion_Internal(last, fields_);
    reversed_ = last_ < first_;
    if (reversed_) std::swap(first_, last_);
    return true;
  }

 private:
  // The first frame there is, as shown.
  static std::int32_t Lowest() { return gProjectTime.frameNumberOffset + 1; }

  // Each field on its own: a frame from the first one there is to the
  // maximum is taken, any other beeps and the field gets its frame back.
  void Check(std::int32_t id, std::int32_t& stored) {
    std::int32_t typed = stored;
    Dialog_GetIntField(this, id, 0, typed, nullptr);
    if (typed >= Lowest() && typed <= maximum_) {
      stored = typed;
      return;
    }
    FWBeep();
    FWSetEditTextLong(this, id, stored, nullptr);
    if (FWView* v = ViewMngr().FindViewById(id)) v->Invalidate();
  }

  std::int32_t last_ = 0, first_ = 0;
  bool reversed_ = false;
  std::int32_t maximum_ = 0;
  bool fields_ = false;
  FWStr<255> message_;
};

class DFWModalFPS : public DFWModalBase {
 public:
  DFWModalFPS() : DFWModalBase(kFrameRateLayout) {
    if (auto* field = FWFindControl<EditText>(this, kFrameRateField)) field->SetNumberFilter(true, 2, false);
  }
  void SetValues(double rate, bool fields) {
    rate_ = rate;
    fields_ = fields;
    FWSetEditTextFloatDigits(this, kFrameRateField, fields ? rate / 2 : rate, FWGetDecimalPlaces(), nullptr);
    FWSetCheckBoxValue(this, kFrameRateFields, fields, nullptr);
  }
  double Rate() const { return rate_; }
  bool Fields() const { return fields_; }

 protected:
  bool AcceptOK(FWView*) override {
    const bool fields = FWGetCheckBoxValue(this, kFrameRateFields);
    double shown = fields_ ? rate_ / 2 : rate_;
    Dialog_GetFloatField(this, kFrameRateField, 1, shown, nullptr);
    // No time passes at a rate of 0 (or less): refused, the dialog stays.
    if (!(shown > 0)) {
      FWBeep();
      return false;
    }
    fields_ = fields;
    rate_ = fields ? shown * 2 : shown;
    return true;
  }

 private:
  double rate_ = 0;
  bool fields_ = false;
};

class FWModalFileSave : public DFWModalBase {
 public:
  FWModalFileSave() : DFWModalBase(kSaveChangesLayout) {
    icon_ = DiskImage::Acquire(30000, Atlas::MakeFourCC("cicn"));
    DrawsItem(kSaveChangesIcon);
    DrawsItem(kSaveChangesMessage);
  }
  ~FWModalFileSave() override { DiskImage::Release(icon_); }

  void SetFile(const Atlas::FS_Locator& file) { SaveChangesMessage(file, message_); }
  const FWString& Message() const { return message_; }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kSaveChangesDontSave) {
      second_ = true;
      EndDialog(GetOKResult(view));
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (!view || !context) return;
    if (view->GetItemId() == kSaveChangesMessage) DrawMessage(this, context, view, message_);
    if (view->GetItemId() == kSaveChangesIcon && icon_)
      context->DrawImage(icon_, view->GetFrame());
  }

  std::int32_t Answer() const { return (second_ ? kDontSave : kSaveFile) + (held_ ? 2 : 0); }

 protected:
  // The save button, Return or the second button: F1 held asks for the
  // other form.
  bool AcceptOK(FWView*) override {
    held_ = FWIsKeyDown(FWKey::kF1) != 0;
    return true;
  }

 private:
  FWStr<255> message_;
  DiskImage* icon_ = nullptr;
  bool held_ = false;
  bool second_ = false;
};

}  // namespace

std::int32_t FrameQuestion_Shown(std::int32_t frame, bool fields) {
  const std::int64_t n = fields ? (std::int64_t(frame) - 1) / 2 + 1 : frame;
  return std::int32_t(n + gProjectTime.frameNumberOffset);
}

std::int32_t FrameQuestion_Internal(std::int32_t shown, bool fields) {
  const std::int64_t n = std::int64_t(shown) - gProjectTime.frameNumberOffset;
  return std::int32_t(fields ? 2 * n - 1 : n);
}

bool AskForFrameRange(std::int32_t& first, std::int32_t& last, bool& reversed, std::int32_t maximum, bool fields) {
  return RunModalAsk<DFWModalFrameRange>(
      [&](DFWModalFrameRange& d) { d.SetValues(first, last, maximum, reversed, fields); },
      [&](DFWModalFrameRange& d) {
        first = d.First();
        last = d.Last();
        reversed = d.Reversed();
      });
}

bool AskForFrameSpan(std::int32_t& first, std::int32_t& last, std::int32_t maximum, const FWString& text) {
  return RunModalAsk<DFWModalFrameRange>(
      [&](DFWModalFrameRange& d) {
        d.HideSwap();
        d.SetValuesWithText(first, last, maximum, false, false, text);
      },
      [&](DFWModalFrameRange& d) {
        first = d.First();
        last = d.Last();
      });
}

bool AskForFrameRate(double& rate, bool& fields) {
  return RunModalAsk<DFWModalFPS>([&](DFWModalFPS& d) { d.SetValues(rate, fields); },
                                  [&](DFWModalFPS& d) {
                                    rate = d.Rate();
                                    fields = d.Fields();
                                  });
}

void SaveChangesMessage(const Atlas::FS_Locator& file, FWString& out) {
  out.SetFromStringList(kSaveStrings, kSaveMessageEntry);
  const std::uint32_t n = file.Count();
  const FWDynamicString name(n ? file.Leaf() : FWDynamicString());
  // The folder that holds the file stands for the drive.
  const FWDynamicString folder(n > 1 ? file.At(n - 2) : FWDynamicString());
  // One pass: a name holding "^1" stays as it is.
  FWSubstituteParams(out, {&name, &folder});
}

std::int32_t AskSaveChanges(const Atlas::FS_Locator& file) {
  UserCursorScope arrow(1);
  FWModalFileSave dialog;
  dialog.SetFile(file);
  const bool ok = dialog.RunModal() != 0;
  Dependable::Changed(&dialog, kClosingMessage);
  return ok ? dialog.Answer() : kSaveCancelled;
}

bool AskForPackedColor(bool showAlpha, std::uint8_t argb[4], const FWString* prompt) {
  ColorPickerServices* picker = ColorPicker::Get();
  if (!picker) return false;
  FWPickerColor color = ColorBytesToFloat(std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 |
                                          std::uint32_t(argb[2]) << 8 | argb[3]);
  if (!picker->FWRunColorPicker(color, prompt, showAlpha)) return false;
  const std::uint32_t word = ColorFloatToBytes(color);
  for (int i = 0; i < 4; ++i) argb[i] = std::uint8_t(word >> (24 - 8 * i));
  return true;
}
