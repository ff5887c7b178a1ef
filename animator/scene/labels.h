#pragma once

#include <cstdint>

class FWString;

// The label table: 20 labels, each with a name and a colour in a normal and
// an alternate table. Elements refer to a label by its number.
constexpr int32_t kLabelCount = 20;
constexpr int16_t kLabelNameList = 28000;  // 'STR#': label n is item n + 1
constexpr int16_t kLabelColorsNormal = 128;    // 'LCOL'
constexpr int16_t kLabelColorsAlternate = 129; // 'LCOL'

// Start-up: reads the names and both colour tables from the application
// resource file. A colour table that is missing or malformed leaves both
// tables as they were and answers false.
bool Label_LoadTables();

// Leaves out unchanged for a number outside 0 to 19.
void Label_GetName(int32_t n, FWString& out);
// Renames label n (0 to 19; others are ignored); the name is cut to 31
// characters.
void Label_SetName(int32_t n, const FWString& name);
// The colour 0xFFRRGGBB of label n from the normal or the alternate table;
// numbers outside the table take its nearest end.
uint32_t Label_GetColor(int32_t n, bool alternate);
// The label number to use for a label read from a file of the given version.
int32_t Label_MapStored(int32_t version, int32_t label);
