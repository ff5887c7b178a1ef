#pragma once
// The host's end of the plug-in call protocol: the entry call, the call
// header, the support cache with its 'CHEK' queries, the texts of the error
// codes and the alert that reports a failed call.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "plugins/abi/plugin_records.h"

struct PlugInInstance;

// Record sizes this host sends (the 64-bit layouts).
inline constexpr std::uint32_t kPlugInCheckSize = sizeof(PlugInCheckRecord);
inline constexpr std::uint32_t kPlugInPlainSize = sizeof(PlugInPlainRecord);
inline constexpr std::uint32_t kPlugInInfoSize = sizeof(PlugInInfoRecord);
inline constexpr std::uint32_t kPlugInDescSize = sizeof(PlugInDescRecord);

// Codes of the reports besides the plug-in's own: no entry function, and an
// exception that left the plug-in.
inline constexpr std::int16_t kPlugInNoEntry = -1;
inline constexpr std::int16_t kPlugInStopped = -2;

// The string lists of the reports.
inline constexpr int kPlugInContextList = 25119;
inline constexpr int kPlugInAlertList = 25102;

// Error contexts of a selector: the item for a missing entry and the item for
// a failed call (0 for none).
struct PlugInContexts {
  std::int16_t noEntry = 0;
  std::int16_t error = 0;
};
PlugInContexts PlugInSelectorContexts(std::uint32_t selector);

// Calls the entry with the home folder as the host API's home directory.  An
// exception that leaves the plug-in is caught: the answer is kPlugInStopped
// and the next report names it.
std::int16_t PlugInCallEntry(std::uint32_t selector, std::uint32_t size, void* record, PlugInEntryProc entry,
                             const Atlas::FS_Locator* homeFolder);
void PlugInFillHeader(const PlugInInstance* instance, PlugInCallHeader* header);
// The support cache slot of a selector, or -1.
int PlugInSelectorIndex(std::uint32_t selector);
// Whether the call may be made; asks 'CHEK' unless the cache knows.
bool PlugInSupports(PlugInInstance* instance, std::uint32_t selector);
void PlugInResetCallState(PlugInInstance* instance);

// How a standard host call went.
enum class PlugInCallOutcome { kNotSupported, kNoEntry, kCalled };
// Steps 1 to 4 and 6 of every host-side call: support check, entry lookup
// (reported with the first context when missing), header, call.  *result
// takes the plug-in's answer.
PlugInCallOutcome PlugInSendCall(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size,
                                 PlugInCallHeader* record, std::int16_t* result);
// A standard call that reports any answer but 0 with the selector's second
// context.  Answers the plug-in's code, kPlugInNoEntry, or 0 when the plug-in
// does not handle the selector.
std::int16_t PlugInStandardCall(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size,
                                PlugInCallHeader* record);

// The failure alert; code kPlugInNoEntry shows no error text.
void PlugInReportError(PlugInInstance* instance, std::int16_t code, std::int16_t context);
// The counted-string text of a common code (empty for others) into 256 bytes.
void PluginErrorText(std::int16_t code, std::uint8_t* buffer);

// The report switch: 0 while instances are finished or a project is read.
void PlugInSetReportSwitch(std::uint8_t value);
std::uint8_t PlugInReportSwitch();

// A second line for the next report, left by a callback.
void PlugInSetDetailText(const FWString& text);
// The memory request of the last failed 'ALOC'.
struct PlugInMemoryRequest {
  std::int16_t failedBlock = 0;  // 1 main, 11 second, 0 none
  std::int64_t requested = 0;
  std::int64_t limit = 0;
};
PlugInMemoryRequest& PlugInLastMemoryRequest();

// Counted strings of the records.
void PlugInSetCountedString(std::uint8_t* counted, std::uint32_t capacity, const FWString& text);
void PlugInGetCountedString(const std::uint8_t* counted, FWString& out);
