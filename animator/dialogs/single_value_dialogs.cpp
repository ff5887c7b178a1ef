/*
 * Asks the user for one name, one number or a pair of slider limits, each in its own modal dialog.
 * An asking function hands RunModalAsk two lambdas: one fills the dialog from the caller's values,
 * the other copies the answer back. Between them the dialog object holds the values, and its
 * AcceptOK reads the fields or, for a name, judges the text already checked.
 */
#include "animator/dialogs/single_value_dialogs.h"

#include <utility>

#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "base/number_text.h"
#include "base/pstring.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::int32_t kPromptText = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// With two blanks before ab and two after it, begin stops at 2 and end at 4, which leaves ab. Text
// of blanks alone gives an empty string, as begin meets end.
FWDynamicString Trimmed(const FWString& text) {
  const char* s = text.CString();
  std::uint32_t begin = 0, end = text.Length();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  FWDynamicString out;
  out.Set(s + begin, end - begin);
  return out;
}

// The upper limit of 255 fits the FWStr<255> in which the reference is later kept; empty text is
// no reference.
bool TextIsReference(const FWString& text) {
  return text.Length() > 0 && text.Length() <= 255 &&
         IsExpressionText(std::int32_t(text.Length()), reinterpret_cast<const unsigned char*>(text.CString()));
}

class DFWModalEnterName : public DFWModalBase {
 public:
  DFWModalEnterName() : DFWModalBase(kEnterNameLayout) {}

  void SetName(const FWString& name, std::int32_t maximum) {
    maximum_ = std::uint32_t(maximum);
    accepted_.Set(name.CString());
    FWSetEditTextString(this, kEnterNameField, accepted_, nullptr);
  }
  const FWString& Accepted() const { return accepted_; }

  // Check runs before the base class sees the control, so accepted_ is up to date when the base
  // acts on it.
  void HandleControl(FWView* view) override {
    if (view && view->GetItemId() == kEnterNameField) Check();
    DFWModalBase::HandleControl(view);
  }

 protected:
  // Judges accepted_ and not the field. A field of blanks is trimmed to nothing by Check, so OK is
  // then refused with a beep.
  bool AcceptOK(FWView*) override {
    if (accepted_.Length() > 0) return true;
    FWBeep();
    return false;
  }

 private:
  // The trimmed text becomes the name; one too long beeps and the field
  // goes back to the last name taken.
  void Check() {
    // The length is tested after trimming. With a maximum of 5, Lamps with blanks around it is
    // taken, while Lights with its 6 characters is refused. Comparing the field with accepted_
    // first also means that a given name keeps its own outer blanks until the user edits it.
    FWDynamicString typed;
    FWGetEditTextString(this, kEnterNameField, typed);
    // The name put back (or given) stands as it is.
    if (typed == accepted_) return;
    const FWDynamicString name = Trimmed(typed);
    if (name.Length() > maximum_) {
      FWBeep();
      Dialog_SetEditText(this, kEnterNameField, accepted_, nullptr);
      return;
    }
    accepted_.Set(name.CString());
  }

  std::uint32_t maximum_ = 255;
  FWStr<255> accepted_;
};

class DFWModalSingleInteger : public DFWModalBase {
 public:
  DFWModalSingleInteger() : DFWModalBase(kSingleIntegerLayout) {}

  void SetValues(const FWString& name, std::int32_t minimum, std::int32_t maximum, std::int32_t preset,
                 std::int32_t value) {
    minimum_ = minimum;
    maximum_ = maximum;
    preset_ = preset;
    value_ = value;
    name_.Set(name.CString());
    Dialog_SetControlText(this, kPromptText, name_, nullptr);
    FWSetEditTextLong(this, kSingleValueField, value, nullptr);
  }
  std::int32_t Value() const { return value_; }

 protected:
  // OK is not refused here for a number out of range: the limits, the preset and the name all go
  // to the helper, which fills value_.
  bool AcceptOK(FWView*) override {
    Dialog_GetRangedIntField(this, kSingleValueField, 1, value_, minimum_, maximum_, preset_, name_, nullptr);
    return true;
  }

 private:
  std::int32_t minimum_ = 0, maximum_ = 0, preset_ = 0, value_ = 0;
  FWStr<255> name_;
};

class DFWModalSingleFloat : public DFWModalBase {
 public:
  DFWModalSingleFloat() : DFWModalBase(kSingleFloatLayout) {}

  void SetValues(const FWString& title, double minimum, double maximum, double preset, double value,
                 bool referenceAllowed) {
    minimum_ = minimum;
    maximum_ = maximum;
    preset_ = preset;
    value_ = value;
    referenceAllowed_ = referenceAllowed;
    reference_.Set("");
    title_.Set(title.CString());
    Dialog_SetControlText(this, kPromptText, title_, nullptr);
    FWSetEditTextFloatDigits(this, kSingleValueField, value, FWGetDecimalPlaces(), nullptr);
  }
  double Value() const { return value_; }
  const FWString& Reference() const { return reference_; }

 protected:
  // A reference is looked for first, before the text is read as a number. If one is found, value_
  // keeps the number the dialog started with and no range is applied. Otherwise reference_ is
  // emptied, so an empty reference tells the caller that the number counts.
  bool AcceptOK(FWView*) override {
    if (referenceAllowed_) {
      FWDynamicString text;
      if (Dialog_GetFieldString(this, kSingleValueField, &text) && TextIsReference(text)) {
        reference_.Set(text.CString());
        return true;
      }
      reference_.Set("");
    }
    // The limits hold as for the integer question: a gamma of 0 or a
    // negative length never reaches the caller.
    Dialog_GetRangedFloatField(this, kSingleValueField, 0, value_, minimum_, maximum_, preset_, title_, nullptr);
    return true;
  }

 private:
  double minimum_ = 0, maximum_ = 0, value_ = 0, preset_ = 0;
  FWStr<255> reference_;
  bool referenceAllowed_ = false;
  FWStr<255> title_;
};

class DFWModalSliderRange : public DFWModalBase {
 public:
  DFWModalSliderRange() : DFWModalBase(kSliderRangeLayout) {}

  // A limit that may not be edited is hidden, and its flag is kept because AcceptOK must not read
  // that field.
  void SetValues(float minimum, float maximum, bool minimumEditable, bool maximumEditable) {
    minimum_ = minimum;
    maximum_ = maximum;
    minimumEditable_ = minimumEditable;
    maximumEditable_ = maximumEditable;
    FWSetEditTextFloat(this, kSliderMinimumField, minimum, nullptr);
    FWSetEditTextFloat(this, kSliderMaximumField, maximum, nullptr);
    Dialog_SetControlVisible(this, kSliderMinimumField, minimumEditable);
    Dialog_SetControlVisible(this, kSliderMaximumField, maximumEditable);
  }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }

 protected:
  bool AcceptOK(FWView*) override {
    // A hidden limit keeps the value it was given.
    if (minimumEditable_) Dialog_GetFloat32Field(this, kSliderMinimumField, 0, minimum_, nullptr);
    if (maximumEditable_) Dialog_GetFloat32Field(this, kSliderMaximumField, 0, maximum_, nullptr);
    // Limits typed the wrong way round are exchanged: 10 and 2 come back as 2 and 10.
    if (maximum_ < minimum_) std::swap(minimum_, maximum_);
    return true;
  }

 private:
  float minimum_ = 0, maximum_ = 0;
  bool minimumEditable_ = true, maximumEditable_ = true;
};

}  // namespace

// A missing or empty prompt leaves the dialog's own title in place.
bool AskForName(FWString& name, std::int32_t maximum, const FWString* prompt) {
  return RunModalAsk<DFWModalEnterName>(
      [&](DFWModalEnterName& d) {
        if (prompt && prompt->Length() > 0) d.SetTitle(*prompt, true);
        d.SetName(name, maximum);
      },
      [&](DFWModalEnterName& d) { name.Set(d.Accepted().CString()); });
}

// The name goes through a 255-character string and is written back whatever the answer; if no new
// name was taken, text still holds what came in.
bool AskForPascalName(PStr* name, std::int32_t maximum, const FWString* prompt) {
  FWStr<255> text;
  PStringToFWString(name, text);
  const bool ok = AskForName(text, maximum, prompt);
  FWStringToPString255(text, name);
  return ok;
}

bool AskForInteger(const FWString& name, std::int32_t minimum, std::int32_t maximum, std::int32_t preset,
                   std::int32_t& value) {
  return RunModalAsk<DFWModalSingleInteger>(
      [&](DFWModalSingleInteger& d) { d.SetValues(name, minimum, maximum, preset, value); },
      [&](DFWModalSingleInteger& d) { value = d.Value(); });
}

bool AskForFloat(const FWString& title, double minimum, double maximum, double& value) {
  // The alert's preset is the value the question started with: it always
  // lies where the caller allows.
  return RunModalAsk<DFWModalSingleFloat>(
      [&](DFWModalSingleFloat& d) { d.SetValues(title, minimum, maximum, value, value, false); },
      [&](DFWModalSingleFloat& d) { value = d.Value(); });
}

// Both results are set together: test reference first, and use value only when reference is empty.
bool AskForFloatOrReference(const FWString& title, double minimum, double maximum, double& value,
                            FWString& reference) {
  return RunModalAsk<DFWModalSingleFloat>(
      [&](DFWModalSingleFloat& d) { d.SetValues(title, minimum, maximum, value, value, true); },
      [&](DFWModalSingleFloat& d) {
        value = d.Value();
        reference.Set(d.Reference().CString());
      });
}

bool AskForSliderRange(float& minimum, float& maximum, bool minimumEditable, bool maximumEditable) {
  return RunModalAsk<DFWModalSliderRange>(
      [&](DFWModalSliderRange& d) { d.SetValues(minimum, maximum, minimumEditable, maximumEditable); },
      [&](DFWModalSliderRange& d) {
        minimum = d.Minimum();
        maximum = d.Maximum();
      });
}
