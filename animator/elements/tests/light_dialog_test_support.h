#pragma once
// The light dialog made on the headless window system over a started scene
// with the light kind, with doubles for the apply-to-others menu and the
// add-to-selection-set dialog.
#include <cstdint>
#include <vector>

#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/elements/tests/light_test_support.h"

class FWApp;

namespace light_test {

// Adds the sets it holds; refuses while `refuse` is set.
class AddingSets : public SelectionSetAddServices {
 public:
  bool AskSelectionSetAdd(std::vector<SelectionSet*>* sets) override;
  std::vector<SelectionSet*> toAdd;
  bool refuse = false;
  int asked = 0;
};

// Chooses the file it holds; cancels while it holds none.
class ChoosingFile : public ObjectFileChooserServices {
 public:
  bool ObjectFileChooser(Atlas::FS_Locator* chosen) override;
  const char* file = nullptr;
  int asked = 0;
};

class LightDialogTest : public LightTest {
 protected:
  LightDialogTest();
  ~LightDialogTest() override;
  void SetUp() override;
  void TearDown() override;

  // A light of the type opened in the dialog, its notices drained.
  LightElement* Shown(std::int16_t type = kLightRadial);
  void Type(std::int32_t id, const char* text);
  void Click(std::int32_t id);
  void Check(std::int32_t id, bool on);
  void Choose(std::int32_t id, std::int32_t entry);
  void ContextClick(std::int32_t id);
  double FieldValue(std::int32_t id);
  bool Dimmed(std::int32_t id);
  // Not hidden by the dialog (its page may be another than the front one).
  bool Shows(std::int32_t id);
  // The next alert is answered with the key (Escape cancels, Return accepts).
  void AnswerNextAlert(std::uint16_t key);

  FWApp* app_ = nullptr;
  camera_test::AllOthers others_;
  AddingSets sets_;
  ChoosingFile files_;
};

}  // namespace light_test
