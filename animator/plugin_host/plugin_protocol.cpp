#include "animator/plugin_host/plugin_protocol.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/scene/element_access.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/substitute_params.h"
#include "plugins/abi/plugin_error_texts.h"
#include "animator/plugin_host/api/plugin_home.h"

namespace {

struct SelectorRow {
  std::uint32_t selector;
  int slot;
  PlugInContexts contexts;
};

constexpr SelectorRow kSelectors[] = {
    {kPlugIn_CHEK, 0, {20, 0}},   {kPlugIn_INIT, 1, {21, 22}},  {kPlugIn_FINI, 2, {}},
    {kPlugIn_INFO, 3, {25, 26}},  {kPlugIn_DESC, 5, {}},        {kPlugIn_INTF, 6, {27, 28}},
    {kPlugIn_ICHN, 7, {29, 30}},  {kPlugIn_FCHN, 8, {}},        {kPlugIn_UCHN, 9, {33, 34}},
    {kPlugIn_LCHN, 10, {31, 32}}, {kPlugIn_SETF, 11, {}},       {kPlugIn_GENF, 12, {}},
    {kPlugIn_SETM, 13, {35, 36}}, {kPlugIn_GENM, 14, {37, 38}},
};

std::uint8_t gReportSwitch = 1;
FWStr<255> gDetailText;
PlugInMemoryRequest gMemoryRequest;

const SelectorRow* FindSelector(std::uint32_t selector) {
  for (const SelectorRow& row : kSelectors)
    if (row.selector == selector) return &row;
  return nullptr;
}

// The 25119 item of a host callback code (or of an exception that left the
// plug-in), 0 for other codes.
int CallbackCodeItem(std::int16_t code) {
  switch (code) {
    case kHostChannelNotCreatedErr: return 4;
    case kHostValueTypeErr: return 5;
    case kHostNoSuchChannelErr: return 6;
    case kHostKeyTimesErr: return 43;
    case kHostKeyTimesExceptionErr: return 44;
    case kHostChannelLockedErr: return 7;
    case kHostGeometryMemoryErr: return 8;
    case kHostNoGeometryErr: return 9;
    case kPlugInStopped: return 3;
    default: return 0;
  }
}

void Substitute(FWString& text, const char* value, int digit) { text.SubstituteParam(FWDynamicString(value), digit); }

// Each line of the error text is led by a carriage return, so a code without
// text leaves the message as it is.
void AppendLine(FWString& text, const FWString& line) {
  if (line.IsEmpty()) return;
  text += '\r';
  text += line;
}

void MemoryLine(const PlugInInstance* instance, FWString& out) {
  const PlugInMemoryRequest& request = gMemoryRequest;
  const std::string requested = std::to_string(request.requested);
  const std::string block = std::to_string(request.failedBlock);
  if (request.failedBlock != 0) {
    if (request.limit > 0) {
      out.SetFromStringList(kPlugInContextList, request.requested > request.limit ? 11 : 12);
      Substitute(out, requested.c_str(), 0);
      Substitute(out, std::to_string(request.limit).c_str(), 1);
    } else {
      out.SetFromStringList(kPlugInContextList, 13);
      Substitute(out, requested.c_str(), 0);
    }
    Substitute(out, block.c_str(), 2);
  } else {
    out.SetFromStringList(kPlugInContextList, 10);
    Substitute(out, std::to_string(PlugInMemoryLimit(instance->kind)).c_str(), 0);
  }
}

void InstanceLine(const PlugInInstance* instance, FWString& out) {
  FWStr<255> elementName;
  if (instance->element) Element_GetName(instance->element, elementName);
  FWDynamicString file;
  if (!instance->location.IsEmpty()) file = instance->location.Leaf();
  if (!elementName.IsEmpty()) {
    out.SetFromStringList(kPlugInContextList, 2);
    FWSubstituteParams(out, {&elementName, &file});
  } else {
    out.SetFromStringList(kPlugInContextList, 1);
    out.SubstituteParam(file, 0);
  }
  out += '\r';
}

}  // namespace

PlugInContexts PlugInSelectorContexts(std::uint32_t selector) {
  const SelectorRow* row = FindSelector(selector);
  return row ? row->contexts : PlugInContexts{};
}

std::int16_t PlugInCallEntry(std::uint32_t selector, std::uint32_t size, void* record, PlugInEntryProc entry,
                             const Atlas::FS_Locator* homeFolder) {
  // A call made from a callback of another plug-in's call gives that plug-in
  // its home directory back when it returns.
  static int openCalls = 0;
  const Atlas::FS_Locator outer = PluginHostHomeDirectory();
  PluginHostSetHomeDirectory(homeFolder ? *homeFolder : Atlas::FS_Locator());
  ++openCalls;
  std::int16_t answer;
  try {
    answer = std::int16_t(entry(selector, size, record));
  } catch (...) {
    // Unwinding on through the host would leave its state half changed; the
    // call fails instead and its report says why.
    answer = kPlugInStopped;
  }
  if (--openCalls > 0) PluginHostSetHomeDirectory(outer);
  return answer;
}

void PlugInFillHeader(const PlugInInstance* instance, PlugInCallHeader* header) {
  if (!instance || !header) return;
  header->data = instance->data;
  header->dataSize = instance->dataSize;
  header->dataSizeHigh = 0;
  header->secondData = instance->secondData;
  header->secondSize = instance->secondSize;
  header->secondSizeHigh = 0;
  header->callback = instance->callback;
  header->refcon = const_cast<PlugInInstance*>(instance);
}

int PlugInSelectorIndex(std::uint32_t selector) {
  const SelectorRow* row = FindSelector(selector);
  return row ? row->slot : -1;
}

namespace {
int CacheField(const PlugInInstance* instance, int slot) {
  return int(instance->supportCache[slot / 16] >> (2 * (slot % 16))) & 3;
}
void SetCacheField(PlugInInstance* instance, int slot, std::uint32_t value) {
  std::uint32_t& word = instance->supportCache[slot / 16];
  const int shift = 2 * (slot % 16);
  word = (word & ~(3u << shift)) | (value << shift);
}
}  // namespace

bool PlugInSupports(PlugInInstance* instance, std::uint32_t selector) {
  const int slot = PlugInSelectorIndex(selector);
  if (slot >= 0) {
    const int field = CacheField(instance, slot);
    if (field == 3) return true;
    if (field == 1) return false;
  }
  PlugInCallScope scope(instance);
  PlugInResetCallState(instance);
  std::int16_t answer = kPlugInNoEntry;
  if (PlugInEntryProc entry = PlugInGetEntry(instance->libraryIndex)) {
    PlugInCheckRecord record{};
    PlugInFillHeader(instance, &record.header);
    record.selector = selector;
    answer = PlugInCallEntry(kPlugIn_CHEK, sizeof record, &record, entry, PlugInGetHomeFolder(instance->libraryIndex));
  } else {
    PlugInReportError(instance, kPlugInNoEntry, 20);
  }
  const bool supported = answer == kPlugInNoErr || answer == kPlugInUnsupportedErr;
  if (slot >= 0) SetCacheField(instance, slot, supported ? 3 : 1);
  PlugInResetCallState(instance);
  return supported;
}

void PlugInResetCallState(PlugInInstance* instance) {
  // Records of an outer call of the instance stay until it ends.
  if (instance && instance->callDepth == 0) instance->scratch.clear();
}

PlugInCallOutcome PlugInSendCall(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size,
                                 PlugInCallHeader* record, std::int16_t* result) {
  *result = 0;
  PlugInCallScope scope(instance);
  // A missing entry is reported once, in the words of this selector, before
  // the support check would report it as a failed 'CHEK'.
  PlugInEntryProc entry = PlugInGetEntry(instance->libraryIndex);
  if (!entry) {
    PlugInReportError(instance, kPlugInNoEntry, PlugInSelectorContexts(selector).noEntry);
    *result = kPlugInNoEntry;
    return PlugInCallOutcome::kNoEntry;
  }
  if (!PlugInSupports(instance, selector) || instance->freeWhenIdle) return PlugInCallOutcome::kNotSupported;
  PlugInResetCallState(instance);
  // What callbacks leave for the report belongs to this call: an earlier
  // call that was not reported (switched off, 'FINI') leaves nothing here.
  gDetailText.SetLength(0);
  gMemoryRequest = PlugInMemoryRequest{};
  PlugInFillHeader(instance, record);
  *result = PlugInCallEntry(selector, size, record, entry, PlugInGetHomeFolder(instance->libraryIndex));
  PlugInResetCallState(instance);
  return PlugInCallOutcome::kCalled;
}

std::int16_t PlugInStandardCall(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size,
                                PlugInCallHeader* record) {
  std::int16_t result = 0;
  PlugInCallScope scope(instance);
  if (PlugInSendCall(instance, selector, size, record, &result) == PlugInCallOutcome::kCalled && result != 0)
    PlugInReportError(instance, result, PlugInSelectorContexts(selector).error);
  return result;
}

void PlugInReportError(PlugInInstance* instance, std::int16_t code, std::int16_t context) {
  // Nothing is said about an instance freed during its own call, nor for a
  // selector that has no words for its failure (an empty alert).
  if (!instance || context <= 0 || instance->freeWhenIdle || gReportSwitch == 0 ||
      (instance->stateFlags & (1u << kPlugInAlertShowing)))
    return;
  PlugInCallScope scope(instance);
  FWDynamicString message;
  message.SetFromStringList(kPlugInContextList, context);
  FWDynamicString line;
  InstanceLine(instance, line);
  FWDynamicString errorText;
  if (code != kPlugInNoEntry) {
    FWDynamicString piece;
    if (const int item = CallbackCodeItem(code)) {
      piece.SetFromStringList(kPlugInContextList, item);
    } else {
      std::uint8_t counted[256];
      PluginErrorText(code, counted);
      PlugInGetCountedString(counted, piece);
    }
    AppendLine(errorText, piece);
    AppendLine(errorText, gDetailText);
    if (code == kPlugInMemoryErr) {
      FWDynamicString memory;
      MemoryLine(instance, memory);
      AppendLine(errorText, memory);
    }
    gDetailText.SetLength(0);
    gMemoryRequest = PlugInMemoryRequest{};
  }
  FWSubstituteParams(message, {&line, &errorText});
  instance->stateFlags |= 1u << kPlugInAlertShowing;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    try {
      feedback->ShowAlert(kAlertNote, message);
    } catch (...) {
      instance->stateFlags &= ~(1u << kPlugInAlertShowing);
      throw;
    }
  }
  instance->stateFlags &= ~(1u << kPlugInAlertShowing);
}

void PluginErrorText(std::int16_t code, std::uint8_t* buffer) {
  PlugInSetCountedString(buffer, 256, FWDynamicString(PlugInSharedErrorText(code)));
}

void PlugInSetReportSwitch(std::uint8_t value) { gReportSwitch = value; }
std::uint8_t PlugInReportSwitch() { return gReportSwitch; }
void PlugInSetDetailText(const FWString& text) { gDetailText = text; }
PlugInMemoryRequest& PlugInLastMemoryRequest() { return gMemoryRequest; }

void PlugInSetCountedString(std::uint8_t* counted, std::uint32_t capacity, const FWString& text) {
  if (!counted || capacity == 0) return;
  std::uint32_t n = std::min<std::uint32_t>({text.Length(), capacity - 1, 255});
  // A cut text keeps whole UTF-8 characters.
  if (n < text.Length())
    while (n > 0 && (std::uint8_t(text.Data()[n]) & 0xC0) == 0x80) --n;
  counted[0] = std::uint8_t(n);
  std::memcpy(counted + 1, text.Data(), n);
}

void PlugInGetCountedString(const std::uint8_t* counted, FWString& out) {
  if (!counted) {
    out.SetLength(0);
    return;
  }
  out.Set(counted + 1, counted[0]);
}
