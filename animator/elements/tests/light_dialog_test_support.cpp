/*
 * Drives the light dialog through its own control handlers, so a test exercises the paths a user's
 * input takes. SetUp installs three doubles for the dialog's outside services before creating the
 * dialog; the doubles live in the fixture, so TearDown takes them out again. The input helpers
 * fetch the dialog afresh and look controls up by id, and the readers answer from the state the
 * controls then show.
 */
#include "animator/elements/tests/light_dialog_test_support.h"

#include "animator/deformers/apply_to_others_services.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace light_test {

bool AddingSets::AskSelectionSetAdd(std::vector<SelectionSet*>* sets) {
  ++asked;
  // The count has already gone up, so a refused request is counted too, and the caller's sets stay
  // untouched.
  if (refuse) return false;
  sets->insert(sets->end(), toAdd.begin(), toAdd.end());
  return true;
}

bool ChoosingFile::ObjectFileChooser(Atlas::FS_Locator* chosen) {
  ++asked;
  if (!file) return false;
  *chosen = Atlas::FS_Locator(file);
  return true;
}

LightDialogTest::LightDialogTest() = default;
LightDialogTest::~LightDialogTest() = default;

void LightDialogTest::SetUp() {
  LightTest::SetUp();
  app_ = new FWApp;
  ApplyToOthers::Install(&others_);
  SelectionSetAddDialog::Install(&sets_);
  ObjectFileChoosers::Install(&files_);
  ASSERT_TRUE(CreateLightDialog());
  ASSERT_NE(LightDialog(), nullptr);
}

void LightDialogTest::TearDown() {
  // The dialog goes first, while its services are still installed, and deferred deletes are
  // flushed while the app still exists.
  DestroyLightDialog();
  SelectionSetAddDialog::Install(nullptr);
  ObjectFileChoosers::Install(nullptr);
  ApplyToOthers::Install(nullptr);
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  LightTest::TearDown();
}

LightElement* LightDialogTest::Shown(std::int16_t type) {
  LightElement* l = NewLight(type);
  OpenLightDialogFor(l);
  Drain();
  return l;
}

void LightDialogTest::Type(std::int32_t id, const char* text) {
  DFWDialogLight* d = LightDialog();
  FWSetEditTextString(d, id, FWStr<63>(text), nullptr);
  d->HandleControl(d->ViewMngr().FindViewById(id));
}

void LightDialogTest::Click(std::int32_t id) {
  DFWDialogLight* d = LightDialog();
  d->DoControl(d->ViewMngr().FindViewById(id));
}

void LightDialogTest::Check(std::int32_t id, bool on) {
  FWSetCheckBoxValue(LightDialog(), id, on, nullptr);
  Click(id);
}

void LightDialogTest::Choose(std::int32_t id, std::int32_t entry) {
  // A false answer from the popup setter means the id is tried as a radio button set, so callers
  // need not know which control it is.
  if (!FWSetPopupValue(LightDialog(), id, entry, nullptr)) FWSetRadioButtonSetValue(LightDialog(), id, entry, nullptr);
  Click(id);
}

void LightDialogTest::ContextClick(std::int32_t id) {
  DFWDialogLight* d = LightDialog();
  d->DoControlContextClick(d->ViewMngr().FindViewById(id));
}

double LightDialogTest::FieldValue(std::int32_t id) { return FWGetEditTextFloat(LightDialog(), id); }

bool LightDialogTest::Dimmed(std::int32_t id) {
  FWView* v = LightDialog()->ViewMngr().FindViewById(id);
  // A control that isn't found also reads as not dimmed.
  return v && v->IsDisabled();
}

bool LightDialogTest::Shows(std::int32_t id) {
  FWView* v = LightDialog()->ViewMngr().FindViewById(id);
  return v && v->IsVisible();
}

// Call this before the step that raises the alert.
void LightDialogTest::AnswerNextAlert(std::uint16_t key) {
  ws_->SetFocus(0);  // the keys go to the alert that comes to the front
  ws_->InjectKeyDown(key);
  ws_->InjectKeyUp(key);
}

}  // namespace light_test
