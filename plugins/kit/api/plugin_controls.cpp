/*
 * Moves values between a plug-in's settings and the controls of a host dialog, looking each
 * control up by item number on every call, so no control handle is kept. Text passes through fixed
 * local buffers and is converted between C strings, which the host takes, and length-prefixed
 * ones, which the title templates use. The message boxes are built on the same template
 * substitution.
 */
#include "plugins/kit/api/plugin_controls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/c_number_text.h"
#include "base/fourcc.h"
#include "plugins/kit/api/plugin_text.h"

namespace {

constexpr int32_t kStaticTextType = 9;

// The text of a control read through one of the host's (buffer, in/out
// size) getters, at most limit characters, as a C string.
// text holds limit + 1 bytes; the host's in/out length counts the
// terminator.
template <class Getter>
void ReadText(TW_Control control, Getter get, char* text, int32_t limit) {
  // With a limit of 50 the host is told 51, the terminator included. The text is emptied first, so
  // a getter that writes nothing yields an empty string, and the last byte is zeroed afterwards,
  // so the text ends whatever the host wrote.
  int32_t length = limit + 1;
  text[0] = 0;
  get(control, text, &length);
  text[limit] = 0;
}

void ShowBox(TW_ResourceFileRef file, int32_t id, const PStr* message) {
  TW_Dialog dialog = TW_MakeDialog(file, id);
  if (!dialog) return;
  // Only "^0" carries the message; "^1" to "^3" vanish from the box. The titles must be filled in
  // before the dialog runs, as the modal call returns only once it is closed.
  static const PStr empty[1] = {0};
  SubstituteControlTitles(dialog, message, empty, empty, empty);
  TW_ExecuteDialog(dialog);
  TW_DestroyDialog(dialog);
}

}  // namespace

double SanitizeReal(double x) {
  // -0.0 compares equal to 0.0, so only the sign bit tells them apart; other negative values pass
  // unchanged.
  if (!std::isfinite(x) || (x == 0.0 && std::signbit(x))) return 0.0;
  return x;
}

void SetItemValue(TW_Dialog dialog, int32_t item, int32_t value) {
  if (TW_Control c = TW_FindControlByID(dialog, item)) TW_SetControlValue(c, value);
}

void SetPopupValue(TW_Dialog dialog, int32_t item, int32_t value) {
  // The cut wraps: 65537 becomes 1 and 40000 becomes -25536.
  SetItemValue(dialog, item, int16_t(value));
}

int32_t GetItemValue(TW_Dialog dialog, int32_t item) {
  TW_Control c = TW_FindControlByID(dialog, item);
  return c ? TW_GetControlValue(c) : 0;
}

void SetItemInteger(TW_Dialog dialog, int32_t item, int32_t value) {
  if (TW_Control c = TW_FindControlByID(dialog, item)) {
    // The longest text, "-2147483648", takes 11 characters and a terminator.
    char text[16];
    CNumberPrintf(text, sizeof text, "%ld", long(value));
    TW_SetEditTextString(c, text);
  }
}

// A missing item and a text that starts with no number both give 0, so a caller cannot tell them
// from a typed 0; "12abc" gives 12.
int32_t GetItemInteger(TW_Dialog dialog, int32_t item) {
  TW_Control c = TW_FindControlByID(dialog, item);
  if (!c) return 0;
  char text[51];
  ReadText(c, TW_GetEditTextString, text, 50);
  // Beyond 32 bits the nearest end, as a 32-bit long's conversion gives:
  // cutting the 64-bit value to 32 bits would take 4294967306 as 10.
  return int32_t(std::clamp<long>(std::strtol(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

void SetItemReal(TW_Dialog dialog, int32_t item, double value, int precision) {
  if (TW_Control c = TW_FindControlByID(dialog, item)) TW_SetEditTextString(c, PToCStringTemp(FormatReal(value, precision)));
}

double GetItemReal(TW_Dialog dialog, int32_t item) {
  TW_Control c = TW_FindControlByID(dialog, item);
  if (!c) return 0.0;
  char text[257];
  ReadText(c, TW_GetEditTextString, text, 256);
  return SanitizeReal(ParseReal(CToPStringTemp(text)));
}

void SetItemColour(TW_Dialog dialog, int32_t item, const uint8_t argb[4]) {
  // The bytes hold alpha first but the host takes it last: {255, 10, 20, 30} is passed as 10, 20,
  // 30, 255.
  if (TW_Control c = TW_FindControlByID(dialog, item)) TW_SetColorButtonColor(c, argb[1], argb[2], argb[3], argb[0]);
}

void GetItemColour(TW_Dialog dialog, int32_t item, uint8_t argb[4]) {
  TW_Control c = TW_FindControlByID(dialog, item);
  // Unlike the number getters, a missing item leaves the caller's bytes as they were, so argb
  // should hold a usable colour beforehand.
  if (!c) return;
  int32_t r = 0, g = 0, b = 0, a = 0;
  TW_GetColorButtonColor(c, &r, &g, &b, &a);
  argb[0] = uint8_t(a);
  argb[1] = uint8_t(r);
  argb[2] = uint8_t(g);
  argb[3] = uint8_t(b);
}

void SetItemHitFunction(TW_Dialog dialog, int32_t item, TW_ControlHitProc function) {
  if (TW_Control c = TW_FindControlByID(dialog, item)) TW_SetControlHitFunction(c, function);
}

void SetItemTitle(TW_Dialog dialog, int32_t item, const PStr* title) {
  TW_Control c = TW_FindControlByID(dialog, item);
  if (!c) return;
  char current[257];
  ReadText(c, TW_GetControlTitle, current, 256);
  if (PStrCompare(CToPStringTemp(current), title) != 0) TW_SetControlTitle(c, PToCStringTemp(title));
}

void SetItemTitleNumber(TW_Dialog dialog, int32_t item, int32_t value) {
  SetItemTitle(dialog, item, IntToPStringTemp(value));
}

// Edits the title in place, so it needs room to grow. title[0] is the length and the text starts
// at 1; stopping short of the last character keeps title[i + 1] inside the text, and a lone "^" at
// the end stays.
void SubstituteTitle(PStr* title, const PStr* const replacements[4]) {
  static const PStr empty[1] = {0};
  int i = 1;
  while (i < title[0]) {
    const PStr next = title[i + 1];
    if (title[i] == '^' && next >= '0' && next <= '3') {
      const PStr* with = replacements[next - '0'] ? replacements[next - '0'] : empty;
      PStrDelete(title, i, 2);
      // The length is taken after the mark is deleted, so the difference is what was inserted. "Hi
      // ^0!" with "Bob" goes from 6 to 4 to 7 characters and i moves from 4 to 7, past "Bob"; a
      // "^1" inside a message is therefore shown as typed.
      const int before = title[0];
      PStrInsert(with, title, i);
      i += title[0] - before;  // what went in (it may have been cut)
    } else {
      ++i;
    }
  }
}

// The marks are overwritten in the dialog itself, so a second call on the same dialog finds none
// left to fill; a new message needs a newly made dialog.
void SubstituteControlTitles(TW_Dialog dialog, const PStr* s0, const PStr* s1, const PStr* s2, const PStr* s3) {
  const PStr* const replacements[4] = {s0, s1, s2, s3};
  const int32_t count = TW_CountControls(dialog);
  for (int32_t index = 0; index < count; ++index) {
    TW_Control c = TW_FindControlByIndex(dialog, index);
    if (!c || TW_GetControlType(c) != kStaticTextType) continue;
    char text[257];
    ReadText(c, TW_GetControlTitle, text, 256);
    PStr title[256];
    CToPString(text, title);
    SubstituteTitle(title, replacements);
    TW_SetControlTitle(c, PToCStringTemp(title));
  }
}

void ShowAlert(TW_ResourceFileRef file, const PStr* message) { ShowBox(file, 9000, message); }
void ShowNotice(TW_ResourceFileRef file, const PStr* message) { ShowBox(file, 9004, message); }

// The folder and file references are released on every path once made; the open resource file
// passes to the caller. Null covers a missing home folder, a failed reference and a failed open
// alike.
TW_ResourceFileRef OpenPluginResourceFile(const char* name) {
  TW_DirectoryRef home = TW_GetHomeDirectory();
  if (!home) return nullptr;
  TW_ResourceFileRef file = nullptr;
  if (TW_FileRef ref = TW_MakeFileRef(home, name, Atlas::MakeFourCC("rsrc"), "rsc")) {
    file = TW_OpenResourceFile(ref);
    TW_DestroyFileRef(ref);
  }
  TW_DestroyDirectoryRef(home);
  return file;
}
