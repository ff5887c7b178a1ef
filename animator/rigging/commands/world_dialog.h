#pragma once
// The world dialog (layout 409): the background colour (check box 6,
// colour 7), the fog (check box 10, colour 11, curve 12, colour source 13,
// distances 14 and 15, amounts 16 and 17) and the factor 2500 (item 27).
// Modeless, made hidden at start-up; every edit is one undo step.
#include <cstdint>

#include "animator/rigging/commands/element_dialog_base.h"

struct Element;

class DFWDialogWorld : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kBackgroundOn = 6,
    kBackgroundColour = 7,
    kFogOn = 10,
    kFogColour = 11,
    kFogType = 12,
    kFogColourSource = 13,
    kFogStart = 14,
    kFogEnd = 15,
    kFogStartAmount = 16,
    kFogEndAmount = 17,
    kFactor = 27,
  };
  DFWDialogWorld();

  void Fill() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

 private:
  void SetOptionBit(std::uint32_t bit, bool on, std::int32_t secondChange);
  void SetColour(std::int32_t item, std::int32_t channel, std::uint32_t bit, std::int32_t check, std::int32_t secondChange);
};

bool WorldDialogCreate();
void WorldDialogDestroy();
DFWDialogWorld* WorldDialog();
void WorldDialogShow(Element* element);
void WorldDialogClose();
bool WorldDialogHasElement(const Element* element);
// The editor slot the program's editor door opens the dialog by.
void WorldDialog_Install();
