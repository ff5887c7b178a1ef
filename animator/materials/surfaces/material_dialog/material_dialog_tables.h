#pragma once
// The material dialog's control tables: which record field each value
// control shows, through which channel it is stored, how its field is read
// and what follows an edit.
#include <cstdint>
#include <span>

#include "animator/files/surface_record.h"

enum class FieldRead : std::uint8_t { Plain, Ranged, RangedInteger, Direct };
// What follows an edit of the value, besides the paired slider.
enum class FieldAfter : std::uint8_t { None, Swatch, BaseColour, Preview105, Preview113, Preview121, Translucency };

struct MaterialValueControl {
  std::int32_t field;       // edit field id
  std::int32_t slider;      // paired slider, 0 for none
  std::int32_t channel;     // surface channel, 0 for a direct field
  double sliderMin, sliderMax;
  FieldRead read;
  std::int16_t message;     // 'STR#' 25105 item of the range alert
  double low, high, proposal;
  FieldAfter after;
  bool sliderSwatch;        // the released slider refreshes the swatch
};

std::span<const MaterialValueControl> MaterialValueControls();
const MaterialValueControl* MaterialValueByField(std::int32_t field);
const MaterialValueControl* MaterialValueBySlider(std::int32_t slider);
// The record's double behind a channel id (null for a colour or integer).
double* MaterialRecordReal(MaterialRecord& record, std::int32_t channel);
std::int32_t* MaterialRecordInteger(MaterialRecord& record, std::int32_t channel);
MaterialColor* MaterialRecordColour(MaterialRecord& record, std::int32_t channel);

// Colour buttons: the channel, the outline bit and check box they set, and
// their follow-up.
enum class ColourAfter : std::uint8_t { None, Outline, Base, Specular, Reflection, Luminance };
struct MaterialColourControl {
  std::int32_t button;
  std::int32_t channel;
  ColourAfter after;
  int outlineBit;            // Outline: the `flgo` bit
  std::int32_t outlineBox;   // Outline: its check box
  bool ownStep;              // stored inside one step with the follow-up
  bool swatch;               // refreshes the swatch
  std::int32_t twin;         // the other button showing the same slot
  bool fourComponents;       // a drag previews all four components
};
std::span<const MaterialColourControl> MaterialColourControls();
const MaterialColourControl* MaterialColourByButton(std::int32_t button);

// Check boxes of a switch word: the word, the bit, inverted display.
enum class SwitchWord : std::uint8_t { Flgc, Flgo, Flgr };
struct MaterialSwitchControl {
  std::int32_t control;
  SwitchWord word;
  int bit;
  bool inverted;
  bool triState;  // bits `bit` and `bit + 1` as a popup of three states
};
std::span<const MaterialSwitchControl> MaterialSwitchControls();
const MaterialSwitchControl* MaterialSwitchByControl(std::int32_t control);

// Copies the switch named by a dialog control from the source owner to the
// target (the apply-to-others callback); a changed word is recorded for
// undo first and posts what its control posts.
void CopyMaterialSwitch(struct Element* source, struct Element* target, std::int32_t control);
