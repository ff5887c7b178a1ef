/*
 * Turns preset entries and light sections into row texts and swatches, and runs the dialog that
 * edits one entry's value. EditEntryValue drives the editing: EntryEditorSetup picks prompt, text
 * and number filter by the entry's kind, and on OK ApplyEditedValue takes the field back. The text
 * first put into the field is handed over as well, since comparing the two tells an edit from a
 * plain OK.
 */
#include "animator/materials/ibl/ibl_entry_rows.h"

#include <charconv>
#include <cstdio>

#include "animator/materials/ibl/ibl_preset_save.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/materials/ibl/ini/ini_file.h"
#include "animator/materials/ibl/ini/ini_text.h"
#include "base/fw_string.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/static_text.h"
#include "framework/dialogs.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr std::int32_t kValueEditorLayout = 439;
constexpr std::int32_t kValueField = 3, kPromptText = 4;

// Strips blanks, line ends and double quotes from both ends, so "12" in quotes gives 12; text made
// of nothing else gives an empty string.
std::string Trim(const std::string& text) {
  const char* strip = " \t\r\n\"";
  const auto first = text.find_first_not_of(strip);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(strip) - first + 1);
}

// Reads the leading digits and ignores the rest: "12abc" gives 12. Text without a leading number,
// or with one out of range, leaves the 0.
std::int32_t IntegerOf(const std::string& text) {
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string EntryRowText(const CINIEntry& entry) {
  std::string text = entry.Key() + " : ";
  if (entry.HasValue()) text += entry.FormatValue();
  return text;
}

std::string LightRowText(CINISection& section) {
  char intensity[64];
  std::snprintf(intensity, sizeof intensity, "%g", LightIntensity(section));
  return LightDisplayName(section) + " <Intensity = " + intensity + ">";
}

std::unique_ptr<ImageBuffer> ColorSwatchImage(const std::uint8_t rgb[3]) {
  auto swatch = std::make_unique<ImageBuffer>(FWRect{0, 0, 12, 12});
  for (int y = 0; y < 12; ++y) {
    std::uint8_t* p = swatch->Row(y);
    for (int x = 0; x < 12; ++x, p += 4) p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0], p[3] = 255;  // BGRA
  }
  return swatch;
}

IBLValueEditorSetup EntryEditorSetup(const CINIEntry& entry) {
  IBLValueEditorSetup setup;
  char number[64];
  switch (entry.Kind()) {
    case kINIInteger:
      setup = {"Enter Integer value", std::to_string(entry.Integer()), true, true, 0};
      break;
    case kINISwitch:
      setup = {"Enter 0 or 1", entry.Integer() ? "1" : "0", true, true, 4};
      break;
    case kINIReal:
      // The narrowing and %g keep six significant digits, so 0.123456789 is shown as 0.123457.
      std::snprintf(number, sizeof number, "%g", double(float(entry.Real())));
      setup = {"Enter Float Value", number, true, true, 3};
      break;
    case kINIText:
    case kINIQuotedText:
      setup = {"Enter String Value", entry.Text(), true, false, 0};
      break;
    default:
      setup = {"", "", false, false, 0};
      break;
  }
  return setup;
}

void ApplyEditedValue(CINIEntry& entry, const std::string& typed, const std::string& given) {
  // The field shows a real narrowed; taking it back unchanged would lose
  // the digits the file has.
  if (typed == given) return;
  const std::string trimmed = Trim(typed);
  // Blanks and quotes alone count as empty too, and no new value is set on this path.
  if (trimmed.empty()) {
    entry.ClearFlags(kINIRead);
    return;
  }
  switch (entry.Kind()) {
    case kINIInteger: entry.SetInteger(IntegerOf(trimmed)); break;
    case kINISwitch: entry.SetInteger(IntegerOf(trimmed) != 0 ? 1 : 0); break;
    case kINIReal: {
      double value = 0;
      // Unlike the integer kinds, where unreadable text becomes 0, a real that can't be parsed
      // leaves the entry as it was.
      if (std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value).ec == std::errc())
        entry.SetReal(value);
      break;
    }
    case kINIText:
    // Takes the typed text, not the trimmed one, so blanks and quotes at its ends reach
    // IBLSingleLineText.
    case kINIQuotedText: entry.SetText(IBLSingleLineText(typed)); break;
    default: break;
  }
}

bool EditEntryValue(CINIEntry& entry) {
  FWModalDialog dialog;
  if (!dialog.Create(nullptr, kValueEditorLayout)) return false;
  dialog.SetTitle(FWDynamicString(entry.Key().c_str()), true);
  const IBLValueEditorSetup setup = EntryEditorSetup(entry);
  if (setup.hasField) {
    FWSetStaticTextCString(&dialog, kPromptText, setup.prompt.c_str(), nullptr);
    FWSetEditTextString(&dialog, kValueField, FWDynamicString(setup.text.c_str()), nullptr);
    if (auto* field = dynamic_cast<EditText*>(dialog.ViewMngr().FindViewById(kValueField)))
      field->SetNumberFilter(setup.numbers, setup.grammar, false);
  }
  if (dialog.RunModal() == 0) return false;
  FWDynamicString typed;
  FWGetEditTextString(&dialog, kValueField, typed);
  // A colour has no field, so OK then returns true with the entry unchanged.
  if (setup.hasField) ApplyEditedValue(entry, std::string(typed.Data(), typed.Length()), setup.text);
  return true;
}
