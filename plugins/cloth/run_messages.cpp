/*
 * Turns run states into the error window's text and tick counts into clock text. ErrorText tries
 * the fixed sentences first, then those that carry a name, and last a numbered text chosen by
 * range. The object and file names stay in statics until the next Set call, so they have to be set
 * before ErrorText runs, or the message shows an older name.
 */
#include "plugins/cloth/run_messages.h"

#include <cstdlib>

namespace {

PStr255& ObjectName() {
  static PStr255 name;
  return name;
}
PStr255& FileName() {
  static PStr255 name;
  return name;
}

const char* FixedText(std::int32_t code) {
  switch (code) {
    case -1: return "Integrity loss occurred\nIncreasing the substeps may help";
    case -2: return "User Cancelled";
    case -3: return "Could not prevent intersection\nIncreasing the substeps may help";
    case -4: return "System exception";
    case -3004: return "Error creating folder";
    case -3005: return "Animation Range is too small";
    case -3006: return "No cloth children - nothing to do";
    case -3007: return "NAN error: float value is out of range";
    case -3008: return "Invalid preview mode: 'Drop Frames' should be OFF";
    default: return nullptr;
  }
}

// The texts that name the file or the object; names are arguments, never
// formats.
const char* NamedText(std::int32_t code, bool& object) {
  // Tells ErrorText which stored name fills the %s: the file's for the first switch, the object's
  // for the second.
  object = false;
  switch (code) {
    case -2100: return "Error opening file for reading (%s)";
    case -2101: return "Error opening file for writing (%s)";
    case -2102: return "Invalid Gnome file (%s)";
    case -2103: return "Corrupted Gnome file (%s)";
    case -2200: return "Invalid Gnome file (%s)";
    case -2201: return "Requested frame is out of saved range (file %s)";
    case -2202: return "Requested time is out of saved range (file %s)";
    case -2203: return "Requested frame is not saved in file %s";
    case -3002: return "Error creating file (%s)";
    case -3003: return "Error opening file (%s)";
    default: break;
  }
  object = true;
  switch (code) {
    // Host error -77 as HostErrorToRunState gives it; listed here, it is caught before the general
    // plug-in range.
    case -1077: return "Group's topology has been changed during animation (%s)";
    case -3001: return "Missed Mesh (%s)";
    default: return nullptr;
  }
}

}  // namespace

void SetMessageObjectName(const PStr255& name) { ObjectName() = name; }
// A null name is stored as empty text, and a percent sign in a name stays literal.
void SetMessageFileName(const char* name) { PStrPrintf(FileName(), "%s", name ? name : ""); }
const PStr255& MessageObjectName() { return ObjectName(); }
const PStr255& MessageFileName() { return FileName(); }

void ErrorText(PStr255& out, std::int32_t code) {
  if (const char* text = FixedText(code)) {
    PStrPrintf(out, "%s", text);
    return;
  }
  bool object = false;
  if (const char* format = NamedText(code, object)) {
    PStrPrintf(out, format, PStrChars(object ? ObjectName() : FileName()));
    return;
  }
  // Reached by codes without a text of their own. -1050 prints 50, the size of the host error
  // again; -2500 prints -500; -3500 is printed whole.
  if (code > -1000)
    PStrPrintf(out, "%s", "Unknown Veltrix Engine Error");
  else if (code > -2000)
    PStrPrintf(out, "Plug-in error (%ld)", long(-(code + 1000)));
  else if (code >= -3000)
    PStrPrintf(out, "Unrecognized error (%ld)", long(code + 2000));
  else
    PStrPrintf(out, "Unrecognized error (%ld)", long(code));
}

// Whole seconds, rounded down: 223500 ticks are 3725 s, shown as 01:02:05. The hours do not wrap
// at 24.
void TimeText(PStr255& out, std::uint32_t ticks) {
  // Wide: ticks times 1000 passes 32 bits after 19 hours.
  std::uint64_t s = std::uint64_t(ticks) * 1000u / 60u / 1000u;
  if (s == 0) s = 1;
  PStrPrintf(out, "%02ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
}
