// A model plug-in for the about box: it answers 'INFO' with all four texts,
// "|" marking line breaks.  ABOUT_VARIANT builds its other forms: 1 sets
// flag bit 31 (not to be collected), 2 does too with a copyright of the
// full 255 characters, 3 fails 'INFO'.
#include <cstring>
#include <string>

#include "plugins/kit/plugin_shell.h"

#ifndef ABOUT_VARIANT
#define ABOUT_VARIANT 0
#endif

namespace {

void SetText(std::uint8_t* counted, const std::string& text) {
  counted[0] = std::uint8_t(text.size());
  std::memcpy(counted + 1, text.data(), text.size());
}

std::int32_t Info(PlugInCallContext& call) {
  if (ABOUT_VARIANT == 3) return 1;
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("ABOU");
  record->version = 3000000000u;
  SetText(record->name, "About Test");
  SetText(record->rights, ABOUT_VARIANT == 2 ? std::string(255, 'c') : "(c) Test Makers|All rights kept");
  SetText(record->author, "A. Writer");
  SetText(record->description, "Two|lines");
  record->flags = ABOUT_VARIANT == 0 ? 0u : 1u << 31;
  return 0;
}

std::int32_t Plain(PlugInCallContext&) { return 0; }

constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), PlugInShell_CheckTable},
    {kPlugIn_INIT, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "about", nullptr};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
