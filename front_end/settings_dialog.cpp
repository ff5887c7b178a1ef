/*
 * Lets the user edit the renderer settings in a modal dialog and stores them when it is confirmed.
 * RunSettingsDialog builds the dialog, runs it and applies the entry only on a nonzero result. In
 * between, entry_ is the working copy: the constructor fills it from the values in effect,
 * HandleControl updates it at each edit, and GetOKResult reads the fields once more and has it
 * checked. That check calls AskQuestion, which runs a second modal box on top for each doubtful
 * value.
 */
#include "front_end/settings_dialog.h"

#include <exception>

#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/static_text.h"
#include "framework/event.h"
#include "front_end/cam_app.h"

namespace Radeda {

namespace {

enum Item : std::int32_t { kIs64 = 6, kMemory = 7, kThreads = 8, kPhysical = 11, kProcessors = 13, kDefaults = 14 };

}  // namespace

CSettingsDialog::CSettingsDialog() : processors_(ProcessorCount()), physical_(PhysicalMemoryMB()) {
  entry_.memory = RendererMemoryLimit();
  entry_.threads = RendererThreadCount();
  // A count of 0 is shown as the processor count, so the field starts with the number that
  // UpdateDefaults compares against.
  if (entry_.threads == 0) entry_.threads = processors_;
  entry_.is64 = RendererArchitecture() != 32;
}

CSettingsDialog::~CSettingsDialog() = default;

bool CSettingsDialog::Build() {
  try {
    if (!Create(nullptr, 1000)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(FWDynamicString("Settings"), true);
  ShowValues();
  FWSetStaticTextCString(this, kPhysical, std::to_string(physical_).c_str(), nullptr);
  FWSetStaticTextCString(this, kProcessors, std::to_string(processors_).c_str(), nullptr);
  FWSetCheckBoxValue(this, kIs64, entry_.is64, nullptr);
  UpdateDefaults();
  return true;
}

void CSettingsDialog::ShowValues() {
  FWSetEditTextLong(this, kMemory, entry_.memory, nullptr);
  FWSetEditTextLong(this, kThreads, entry_.threads, nullptr);
}

void CSettingsDialog::UpdateDefaults() {
  if (FWView* defaults = ViewMngr().FindViewById(kDefaults)) {
    // The button is live only while it would change something. With 8192 MB and 64-bit the
    // automatic limit is max(7992, 7372) = 7992, so it is disabled while the fields hold 7992 and
    // the processor count.
    defaults->SetDisabled(entry_.threads == processors_ &&
                          entry_.memory == AutomaticMemoryLimit(physical_, entry_.is64));
    defaults->Invalidate();
  }
}

void CSettingsDialog::HandleControl(FWView* view) {
  switch (view ? view->GetItemId() : 0) {
    case kIs64:
      // The memory field keeps its number here; only the automatic limit it is compared with
      // moves, through UpdateDefaults below.
      entry_.is64 = FWGetCheckBoxValue(this, kIs64, view);
      break;
    case kDefaults:
      entry_.memory = AutomaticMemoryLimit(physical_, entry_.is64);
      entry_.threads = processors_;
      ShowValues();
      break;
    case kMemory:
      entry_.memory = FWGetEditTextLong(this, kMemory, view);
      break;
    case kThreads:
      entry_.threads = FWGetEditTextLong(this, kThreads, view);
      break;
    default:
      FWModalDialog::HandleControl(view);
      return;
  }
  UpdateDefaults();
}

std::uint8_t CSettingsDialog::GetOKResult(FWView*) {
  entry_.memory = FWGetEditTextLong(this, kMemory);
  entry_.threads = FWGetEditTextLong(this, kThreads);
  // The check may adjust entry_ in place, and Entry() hands out that adjusted copy afterwards.
  return CheckSettingsEntry(entry_, physical_, processors_, AskQuestion) ? 1 : 0;
}

bool CAskDialog::Build() {
  try {
    if (!Create(nullptr, 3009)) return false;
  } catch (const std::exception&) {
    return false;
  }
  FWDynamicString text;
  GetIndStringToFWString(text, 1, question_);
  FWSetStaticTextString(this, 6, text, nullptr);
  return true;
}

bool CAskDialog::DoKeyDown(FWEvent* event) {
  // Return, Escape and Control with '.' all go back to the settings.
  const std::uint8_t key = event->GetKeyChar();
  if (key == 13 || key == 3 || key == 27 || (key == '.' && (event->modifiers & kControlModifier))) {
    // Ends with the nonzero result, which AskQuestion reads as "change"; Escape therefore does not
    // keep the doubtful value.
    EndDialog(1);
    return true;
  }
  return FWModalDialog::DoKeyDown(event);
}

bool AskQuestion(int question) {
  CAskDialog* ask = new CAskDialog(question);
  if (!ask->Build()) {
    delete ask;
    // Without a question box nobody has confirmed the value, so it counts as "change".
    return false;
  }
  const std::uint8_t result = ask->RunModal();
  delete ask;
  // OK ("Change") sends the user back; only the cancel button keeps the value.
  return result == 0;
}

void RunSettingsDialog() {
  CSettingsDialog* dialog = new CSettingsDialog;
  if (!dialog->Build()) {
    delete dialog;
    return;
  }
  const std::uint8_t result = dialog->RunModal();
  // Copied before the delete, because Entry() returns a reference into the dialog.
  const SettingsEntry entry = dialog->Entry();
  delete dialog;
  if (result && !ApplySettingsEntry(entry)) ShowMessage("Radeda Error: The settings could not be saved.");
}

}  // namespace Radeda
