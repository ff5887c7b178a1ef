// The kit UI's test plug-in.  Its INTF runs the cases its main data block
// (pluginrun --script) names, one "case <name> <words>" line each, on the
// host's own dialogs, and logs what each saw; without a script it asks the
// question box and answers it with Return.
#include <sstream>
#include <string>

#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"

namespace {

using namespace kitui;

constexpr Case kCases[] = {
    {"question", QuestionCase},   {"drawing", DrawingCase},       {"text", BoundTextCase},
    {"control", BoundControlCase}, {"typed", TypedCase},          {"keys", KeysCase},
    {"run", RunCase},             {"centre", CentreCase},         {"grip", GripCase},
    {"box", ModalBoxCase},        {"message", MessageBoxCase},    {"onebased", OneBasedCase},
    {"popup", PopupCase},         {"gone", GoneCase},         {"images", ImageArrayCase},     {"scroller", ScrollerCase},
    {"nested", NestedCase},       {"stale", StaleDrawingCase},
    {"missing", MissingLayoutCase}, {"attach", AttachCase},
};

std::vector<Words> Script(const PlugInCallContext& call) {
  std::vector<Words> lines;
  const PlugInCallHeader* header = call.Header();
  if (!header || !header->data || header->dataSize <= 0) return lines;
  std::istringstream in(std::string(static_cast<const char*>(header->data), std::size_t(header->dataSize)));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Words parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.size() >= 2 && parts[0] == "case") lines.push_back(Words(parts.begin() + 1, parts.end()));
  }
  return lines;
}

std::int32_t Interface(PlugInCallContext& call) {
  const std::vector<Words> script = Script(call);
  if (script.empty()) QuestionCase({"question"});
  for (const Words& words : script) {
    bool known = false;
    for (const Case& c : kCases)
      if (words[0] == c.name) {
        c.run(words);
        known = true;
      }
    if (!known) Log("no case " + words[0]);
  }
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
    {kPlugIn_INTF, sizeof(PlugInPlainRecord), Interface},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "kitui", NeedsResources};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
