/*
 * Puts four small option dialogs in front of values the caller owns. A dialog first copies the
 * values into its members and controls, and AcceptOK reads the controls back into the members;
 * only then does the second callback of RunModalAsk pass them to the caller. The label dialog is
 * the exception, as its AcceptOK writes the names directly to the labels. Option words are edited
 * bit by bit, so bits without a check box come through unchanged.
 */
#include "animator/dialogs/element_option_dialogs.h"

#include <utility>
#include <vector>

#include "animator/dialogs/modal_ask.h"
#include "animator/scene/labels.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/radio_button_set.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace {

// Box firstBox + i stands for bit i, so the boxes need consecutive ids in bit order. With word
// 0x12, three boxes from 6 and boxes 6 and 8 ticked, bits 0 and 2 are set, bit 1 is cleared and
// bit 4 is kept, which gives 0x15.
void SetBits(std::uint32_t& word, FWWindow* window, std::int32_t firstBox, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t bit = 1u << i;
    word = FWGetCheckBoxValue(window, firstBox + i) ? word | bit : word & ~bit;
  }
}

void ShowBits(std::uint32_t word, FWWindow* window, std::int32_t firstBox, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) FWSetCheckBoxValue(window, firstBox + i, (word >> i) & 1, nullptr);
}

class DFWModalFindObject : public DFWModalBase {
 public:
  DFWModalFindObject() : DFWModalBase(kFindLayout) {}
  void SetValues(std::uint32_t options, char wildcard, const FWString& text) {
    options_ = options;
    wildcard_ = wildcard;
    text_.Set(text.CString());
    FWSetEditTextString(this, kFindText, text_, nullptr);
    // A wildcard of 0 makes an empty string here, and an empty field is read back as 0, so having
    // no wildcard survives the round trip.
    const char one[2] = {wildcard, 0};
    FWSetEditTextString(this, kFindWildcard, FWDynamicString(one), nullptr);
    ShowBits(options, this, 6, 3);
  }
  const FWString& Text() const { return text_; }
  std::uint32_t Options() const { return options_; }
  char Wildcard() const { return wildcard_; }

  // A new wildcard character makes the text a pattern.
  void HandleControl(FWView* view) override {
    if (!view || view->GetItemId() != kFindWildcard) {
      DFWModalBase::HandleControl(view);
      return;
    }
    FWDynamicString typed;
    FWGetEditTextString(this, kFindWildcard, typed);
    const char first = typed.Length() ? typed.CString()[0] : 0;
    // Without this test an event that leaves the character alone would tick the pattern box again
    // after the user had cleared it.
    if (first == wildcard_) return;
    wildcard_ = first;
    // Bit 2 belongs to box 8, the third of the boxes from 6. AcceptOK reads the boxes again, so
    // the box must be ticked along with the bit.
    options_ |= 4;
    FWSetCheckBoxValue(this, 8, true, nullptr);
    Dialog_InvalidateControl(this, 8);
  }

 protected:
  bool AcceptOK(FWView*) override {
    FWGetEditTextString(this, kFindText, text_);
    FWDynamicString typed;
    FWGetEditTextString(this, kFindWildcard, typed);
    // Only the first character of the field counts, however much was typed.
    wildcard_ = typed.Length() ? typed.CString()[0] : 0;
    SetBits(options_, this, 6, 3);
    return true;
  }

 private:
  FWStr<255> text_;
  std::uint32_t options_ = 0;
  char wildcard_ = 0;
};

class DFWModalLabelName : public DFWModalBase {
 public:
  DFWModalLabelName() : DFWModalBase(kLabelNamesLayout) {
    // The position in rows_ gives the label number minus one, so the rows must be added in label
    // order.
    for (std::int32_t i = 0; i < 19; ++i) AddLabelField(kLabelNameFields[i], kLabelSwatches[i]);
  }
  void LoadNames() {
    for (std::int32_t i = 0; i < std::int32_t(rows_.size()); ++i) {
      FWStr<255> name;
      Label_GetName(i + 1, name);
      FWSetEditTextString(this, rows_[std::size_t(i)].first, name, nullptr);
    }
  }
  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (!context || !view) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      // Finds the label by its swatch id; views that are not swatches match no row and draw
      // nothing.
      if (rows_[i].second != view->GetItemId()) continue;
      const std::uint32_t rgb = Label_GetColor(std::int32_t(i + 1), false);
      const FWRect frame = view->GetFrame();
      // The colour is packed with red in the top of three bytes: 0xFF8000 splits into 255, 128 and
      // 0.
      context->PaintRectWithColor(&frame, FWColor::RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                                       std::uint8_t(rgb)));
      context->FrameRect(frame);
    }
  }

 protected:
  bool AcceptOK(FWView*) override {
    // Writes every label, changed or not. Nothing is stored before this point, so Cancel keeps the
    // old names.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      FWDynamicString name;
      FWGetEditTextString(this, rows_[i].first, name);
      Label_SetName(std::int32_t(i + 1), name);
    }
    return true;
  }

 private:
  void AddLabelField(std::int32_t field, std::int32_t swatch) {
    // A field the layout lacks just gets no filter; its row is still recorded, which keeps the
    // later label numbers in step.
    if (auto* edit = FWFindControl<EditText>(this, field)) edit->SetFilter(new LabelTextFilter);
    DrawsItem(swatch);
    rows_.emplace_back(field, swatch);
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> rows_;
};

class DFWModalSaveModel : public DFWModalBase {
 public:
  explicit DFWModalSaveModel(bool extraOffered)
      : DFWModalBase(extraOffered ? kSaveModelExtraLayout : kSaveModelLayout) {}
  void SetValues(std::int32_t choice, std::uint32_t options, std::int32_t extra) {
    choice_ = choice;
    options_ = options;
    extra_ = extra;
    // Choices count from 1 and radio buttons from 0. Choice 0 is shown like 1 and returns from OK
    // as 1; a value above 2 leaves the buttons as the layout set them.
    if (choice == 0 || choice == 1) FWSetRadioButtonSetValue(this, kSaveModelChoice, 0, nullptr);
    else if (choice == 2) FWSetRadioButtonSetValue(this, kSaveModelChoice, 1, nullptr);
    // The boxes run against the bit order, 11 for bit 1 and 10 for bit 0, so SetBits and ShowBits
    // cannot be used here.
    FWSetCheckBoxValue(this, 11, (options >> 1) & 1, nullptr);
    FWSetCheckBoxValue(this, 10, options & 1, nullptr);
    if (extra >= 0) FWSetCheckBoxValue(this, kSaveModelExtra, false, nullptr);
  }
  std::int32_t Choice() const { return choice_; }
  std::uint32_t Options() const { return options_; }
  std::int32_t Extra() const { return extra_; }

 protected:
  bool AcceptOK(FWView*) override {
    choice_ = 1 + (FWGetRadioButtonSetValue(this, kSaveModelChoice) != 0);
    options_ = FWGetCheckBoxValue(this, 11) ? options_ | 2u : options_ & ~2u;
    options_ = FWGetCheckBoxValue(this, 10) ? options_ | 1u : options_ & ~1u;
    // A negative extra passes through unchanged, since its box was not offered.
    if (extra_ >= 0) extra_ = FWGetCheckBoxValue(this, kSaveModelExtra) ? 1 : 0;
    return true;
  }

 private:
  std::uint32_t options_ = 0;
  std::int32_t choice_ = 1, extra_ = -1;
};

class DFWModalMovement : public DFWModalBase {
 public:
  DFWModalMovement() : DFWModalBase(kMovementLayout) {}
  void SetValues(std::uint32_t word) {
    word_ = word;
    // Bits 0 to 5 are shown only when bit 15 is set: 0x8005 ticks boxes 4 and 6, while 0x0005
    // shows all six clear.
    ShowBits(word & 0x8000 ? word : 0, this, 4, 6);
  }
  std::uint32_t Word() const { return word_; }

 protected:
  bool AcceptOK(FWView*) override {
    // OK always marks the movement as custom, so leaving all six boxes clear gives a custom
    // movement without freedoms, not an unmarked word.
    word_ |= 0x8000;
    SetBits(word_, this, 4, 6);
    return true;
  }

 private:
  std::uint32_t word_ = 0;
};

}  // namespace

bool AskForFindObject(FWString& text, std::uint32_t& options, char& wildcard) {
  return RunModalAsk<DFWModalFindObject>([&](DFWModalFindObject& d) { d.SetValues(options, wildcard, text); },
                                         [&](DFWModalFindObject& d) {
                                           text.Set(d.Text().CString());
                                           options = d.Options();
                                           wildcard = d.Wildcard();
                                         });
}

bool AskForLabelNames() {
  return RunModalAsk<DFWModalLabelName>([](DFWModalLabelName& d) { d.LoadNames(); }, [](DFWModalLabelName&) {});
}

bool AskForSaveModelOptions(std::int32_t& choice, std::uint32_t& options, std::int32_t& extra) {
  // The trailing argument goes to the constructor and picks the layout by the same test on extra
  // that SetValues and AcceptOK use, so the box is accessed only when it was offered.
  return RunModalAsk<DFWModalSaveModel>([&](DFWModalSaveModel& d) { d.SetValues(choice, options, extra); },
                                        [&](DFWModalSaveModel& d) {
                                          choice = d.Choice();
                                          options = d.Options();
                                          extra = d.Extra();
                                        },
                                        extra >= 0);
}

bool AskForMovement(std::uint32_t& word) {
  return RunModalAsk<DFWModalMovement>([&](DFWModalMovement& d) { d.SetValues(word); },
                                       [&](DFWModalMovement& d) { word = d.Word(); });
}
