// The kit UI's test plug-in: its INTF runs the question box on the host's
// own dialog and answers it with Return from a host timer, logging
// "question <answer> <text shown>".
#include <cstdlib>
#include <string>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tests/log/test_log.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/window.h"

namespace {

std::string gShown;

std::int32_t PressReturn(TW_Timer timer) {
  const auto dialog = reinterpret_cast<TW_Dialog>(TW_GetTimerExtraData(timer));
  PStr255 text;
  ControlGetText(TW_FindControlByID(dialog, 3), text);
  gShown = PStrChars(text);
  DialogKeyFilter(dialog, 13, 0);
  return 0;
}

std::int32_t Question(PlugInCallContext&) {
  CTWU_ModalBox box(kQuestionLayout, PStrFrom("Replace the baked frames?"), PStrFrom("They cannot be restored."));
  TW_Timer timer = TW_MakeTimer();
  TW_SetTimerExtraData(timer, reinterpret_cast<TW_ExtraData>(box.Dialog()));
  TW_SetTimerFunction(timer, PressReturn);
  // KITUI_RETURN_AFTER_MS holds the box open longer, to look at it.
  const char* after = std::getenv("KITUI_RETURN_AFTER_MS");
  TW_StartOneShotTimer(timer, after ? std::atoi(after) : 20);
  const std::int32_t answer = box.Run() ? 1 : 2;
  TW_DestroyTimer(timer);
  ProbeLog("question " + std::to_string(answer) + " " + gShown);
  return 0;
}

std::int32_t Nothing(PlugInCallContext&) { return 0; }

std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("KTUI");
  record->version = 1;
  record->flags = 0xF;
  return 0;
}

bool NeedsResources(std::uint32_t selector) { return selector == kPlugIn_INTF; }

constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), Nothing},  // 0: every selector of the table is supported
    {kPlugIn_INIT, sizeof(PlugInPlainRecord), Nothing},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Nothing},
    {kPlugIn_INTF, sizeof(PlugInPlainRecord), Question},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "kitui", NeedsResources};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
