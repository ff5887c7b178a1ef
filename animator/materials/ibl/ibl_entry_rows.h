#pragma once
// What the preset dialogs show of an entry or a light section as a row,
// and the editor of one entry's value.
#include <cstdint>
#include <memory>
#include <string>

class CINIEntry;
class CINISection;
class ImageBuffer;

// "key : value", the value only when the entry has one.
std::string EntryRowText(const CINIEntry& entry);
// "<name> <Intensity = <intensity>>".
std::string LightRowText(CINISection& section);
// A 12 by 12 picture of the colour.
std::unique_ptr<ImageBuffer> ColorSwatchImage(const std::uint8_t rgb[3]);

// What the value editor shows for the entry's kind; a colour has no field.
struct IBLValueEditorSetup {
  std::string prompt;
  std::string text;
  bool hasField = true;
  bool numbers = false;
  std::int32_t grammar = 0;
};
IBLValueEditorSetup EntryEditorSetup(const CINIEntry& entry);
// OK with the field's text: a field left as it was given leaves the entry
// as it was (a real is shown narrowed); an empty one clears only the read
// bit; else the value by kind, typed text kept to one line.
void ApplyEditedValue(CINIEntry& entry, const std::string& typed, const std::string& given);
// The editor (layout 439) on the entry; true when confirmed.
bool EditEntryValue(CINIEntry& entry);
