#pragma once
// The standard alerts: modal dialogs made from the layouts of the
// application's resource file, drawing their picture and message
// themselves, and the functions that show them and answer the user's choice.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/dialogs.h"

class DiskImage;
class FWDocument;

class FWStandardAlert : public FWModalDialog {
 public:
  // Makes the window from the layout and takes the picture ('cicn'; 0 none).
  // Throws FWException when the layout is missing: the alert cannot be shown.
  FWStandardAlert(FWDocument* owner, std::int32_t layoutId, std::int32_t pictureId, std::int32_t pictureItem,
                  std::int32_t messageItem, const FWString& message);
  ~FWStandardAlert() override;

  // The window, then the picture and the message in their items' rectangles.
  void Draw(FWEvent* event, FWDrawContext* context) override;
  const FWString& GetMessage() const { return message_; }
  void SetMessage(const FWString& message);
  // Runs inside the cursor scope, then announces the alert's closing.
  std::uint8_t RunAlert();

 private:
  void Describe();

  DiskImage* picture_ = nullptr;
  std::int32_t pictureItem_, messageItem_;
  FWStr<255> message_;
};

class FWModalError : public FWStandardAlert {
 public:
  FWModalError(FWDocument* owner, const FWString& message) : FWStandardAlert(owner, 3004, 30001, 7, 8, message) {}
};

class FWModalWarning : public FWStandardAlert {
 public:
  FWModalWarning(FWDocument* owner, const FWString& message) : FWStandardAlert(owner, 3005, 30000, 7, 8, message) {}
};

class FWModalDecision : public FWStandardAlert {
 public:
  FWModalDecision(FWDocument* owner, const FWString& message) : FWStandardAlert(owner, 3008, 30000, 7, 8, message) {}
};

class FWModalCancelDecision : public FWStandardAlert {
 public:
  FWModalCancelDecision(FWDocument* owner, const FWString& message)
      : FWStandardAlert(owner, 3007, 30000, 7, 8, message) {}
  // The button with item id 10 declines, and counts as the default button.
  bool DoControl(FWEventHandler* control) override;
  bool IsDeclined() const { return declined_; }

 private:
  bool declined_ = false;
};

class FWModalWarning2 : public FWStandardAlert {
 public:
  FWModalWarning2(FWDocument* owner, const FWString& message)
      : FWStandardAlert(owner, 3012, 30000, 3, 4, message) {}
  // The buttons with item ids 7 and 10 end the alert with choice 3 and 4.
  bool DoControl(FWEventHandler* control) override;
  std::int32_t GetChoice() const { return choice_; }

 private:
  std::int32_t choice_ = -1;
};

class FWModalOkCancelAll : public FWStandardAlert {
 public:
  FWModalOkCancelAll(FWDocument* owner, const FWString& message);
  // The button with item id 3 ends the alert with choice 3.
  bool DoControl(FWEventHandler* control) override;
  std::int32_t GetChoice() const { return choice_; }

 private:
  std::int32_t choice_ = 0;
};

class FWModalOutOfRange : public FWStandardAlert {
 public:
  FWModalOutOfRange(FWDocument* owner, const FWString& message, double value, double low, double high, double preset,
                    std::int32_t kind);
  // The buttons with item ids 6, 7 and 8 put low, high and preset in the field.
  bool DoControl(FWEventHandler* control) override;
  // Reads the field; a value outside the range beeps and keeps the alert.
  std::uint8_t GetOKResult(FWView* button) override;
  double GetValue() const { return value_; }

 private:
  void ShowValue(double value);

  double value_, low_, high_, preset_;
  std::int32_t kind_;
};

// true.
bool FWShowError(const FWString& message);
void FWShowWarning(const FWString& message);
// True for the default button, false for cancel.
bool FWAskDecision(const FWString& message);
// 255 when cancelled (also when the alert could not be shown), 1 for the
// default answer, 0 when declined.
std::uint8_t FWAskCancelDecision(const FWString& message);
// 0 when cancelled; otherwise the choice, 1 when no choice button was used.
std::int32_t FWAskWarningChoice(const FWString& message, std::int32_t initialChoice);
std::int32_t FWAskWarningChoiceFromList(std::int32_t listId, std::int32_t index, std::int32_t initialChoice);
// 2 when cancelled, 3 for the third button, 1 for the default one.
std::int32_t FWAskOkCancelAll(const FWString& message);
// True at once when low <= value <= high; otherwise asks for a value within
// the range, which becomes `value` when the user confirms.
bool FWCheckRange(const FWString& label, double low, double high, double preset, double proposed, std::int32_t kind,
                  double& value);

// The number of decimal places the program writes decimals with (3).
void FWSetDecimalPlaces(std::int32_t places);
std::int32_t FWGetDecimalPlaces();
