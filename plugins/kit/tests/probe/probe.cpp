// The test plug-in: it answers as the script in its main data block says and
// logs every selector with its record size, and every callback answer, to the
// file named by PROBE_LOG (standard output when unset).
//
// Script lines (selectors and codes by their four characters, '*' for any):
//   chek <selector|*> <answer>      the answer to 'CHEK' about a selector (default 0)
//   answer <selector> <code>        the answer to a selector (default 0)
//   throw <selector>                an exception leaves the entry
//   call <selector> ALOC <size> <second size>
//   call <selector> MMAL <size>
//   call <selector> BACK <switch>
//   call <selector> CREA | VERS | RSET
//   resources <selector>            the selector needs the resource file "probe.rsc"
//   nest <selector> <selector>      a nested call of the second while the first runs
//   api <selector> <scenario> ...   a host-API scenario (probe_api.cpp)
//   scribble <selector>             fills the record after its header with 0xFF
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tests/probe/probe_log.h"

namespace {

std::uint32_t Code(const std::string& text) {
  if (text.size() != 4) return 0;
  return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
         (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

std::string Text(std::uint32_t code) {
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

void Log(const std::string& line) { ProbeLog(line); }

std::vector<std::vector<std::string>> Script(const PlugInCallContext& call) {
  std::vector<std::vector<std::string>> lines;
  const PlugInCallHeader* header = call.Header();
  if (!header || !header->data || header->dataSize <= 0) return lines;
  std::istringstream in(std::string(static_cast<const char*>(header->data), std::size_t(header->dataSize)));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (!parts.empty() && parts[0][0] != '#') lines.push_back(parts);
  }
  return lines;
}

void Callback(const std::vector<std::string>& line) {
  const std::string& code = line[2];
  bool done = false;
  if (code == "ALOC" && line.size() >= 5) {
    done = ResizeInstanceData(std::atoi(line[3].c_str()), std::atoi(line[4].c_str()));
  } else if (code == "MMAL" && line.size() >= 4) {
    HostMemAllocBlock block{};
    block.size = std::atoll(line[3].c_str());
    done = CallHost(kHost_MMAL, sizeof block, &block);
  } else if (code == "BACK" && line.size() >= 4) {
    HostBackBlock block{};
    block.resume = std::atoi(line[3].c_str());
    done = CallHost(kHost_BACK, sizeof block, &block);
  } else if (code == "CREA") {
    HostCreatorBlock block{};
    done = CallHost(kHost_CREA, sizeof block, &block);
    if (done) Log("CREA kind " + Text(block.kind));
  } else if (code == "VERS") {
    HostVersionBlock block{};
    done = CallHost(kHost_VERS, sizeof block, &block);
  } else if (code == "RSET") {
    HostResetBlock block{};
    done = CallHost(kHost_RSET, sizeof block, &block);
  } else if (code == "AOBJ" && line.size() >= 4 && line[3].size() == 4) {
    // call <selector> AOBJ <kind code>: logs the new element's id.
    HostAddObjectBlock block{};
    block.kind = Code(line[3]);
    block.displayFlags = 7;
    done = CallHost(kHost_AOBJ, sizeof block, &block);
    Log("AOBJ id " + std::to_string(block.newId));
  } else if (code == "PIRQ") {
    HostCallbackBlock block{};
    done = CallHost(kHost_PIRQ, sizeof block, &block);
  } else if (code == "SYNC" && line.size() >= 5) {
    // call <selector> SYNC <mode> <frame>
    HostSyncBlock block{};
    block.mode = std::atoi(line[3].c_str());
    block.frame = std::atoi(line[4].c_str());
    done = CallHost(kHost_SYNC, sizeof block, &block);
  } else if (code == "GETW" && line.size() >= 4) {
    // call <selector> GETW <number>: the count (number 0), or the name and
    // the first bytes of the own group's weight map of that number.
    HostWeightMapBlock block{};
    block.number = std::atoi(line[3].c_str());
    done = CallHost(kHost_GETW, sizeof block, &block);
    if (done && std::atoi(line[3].c_str()) == 0) Log("GETW count " + std::to_string(block.number));
    if (done && block.number > 0 && line[3] != "0") {
      std::string text = "GETW " + std::string(reinterpret_cast<const char*>(block.name + 1), block.name[0]);
      const auto* bytes = static_cast<const std::uint8_t*>(block.data);
      for (int i = 0; bytes && i < 3; ++i) text += " " + std::to_string(bytes[i]);
      Log(text);
    }
  } else if (code == "OSYN" && line.size() >= 4) {
    HostObjectSyncBlock block{};
    block.object = std::atoll(line[3].c_str());
    done = CallHost(kHost_OSYN, sizeof block, &block);
  }
  (void)done;
  Log(code + " -> " + std::to_string(PlugInShell_Current()->lastError));
}

bool IsIdentity(const double m[16]) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
  return true;
}

// The fields of the records the host fills for the model selectors.
void LogFields(const PlugInCallContext& call) {
  std::ostringstream line;
  if (call.selector == kPlugIn_SETM) {
    const auto* r = static_cast<const PlugInSetModelRecord*>(call.record);
    int identities = 0;
    for (const auto& m : r->matrix) identities += IsIdentity(m) ? 1 : 0;
    line << "SETM frame " << r->frame << " time " << r->time << " duration " << r->frameDuration << " identities "
         << identities;
  } else if (call.selector == kPlugIn_GENM) {
    const auto* r = static_cast<const PlugInGenerateModelRecord*>(call.record);
    line << "GENM groups " << r->groupCount << " flags " << std::hex << r->flags;
  } else if (call.selector == kPlugIn_ICHN || call.selector == kPlugIn_UCHN) {
    const auto* r = static_cast<const PlugInChannelsRecord*>(call.record);
    line << Text(call.selector) << " frames " << r->firstFrame << " " << r->lastFrame << " start " << r->startTime
         << " duration " << r->frameDuration;
  } else if (call.selector == kPlugIn_PINF && call.size >= std::int32_t(sizeof(PlugInNoticeRecord))) {
    // mode, passes, counts, then the notices and the description ids.
    const auto* r = static_cast<const PlugInNoticeRecord*>(call.record);
    line << "PINF version " << r->version << " mode " << r->mode << " pass " << r->passes << " descriptions "
         << r->descriptionCount << " notices " << r->noticeCount << " channels " << r->channelNoticeCount;
    for (std::int32_t i = 0; i < r->noticeCount; ++i)
      line << " (" << r->notices[i].object << " " << r->notices[i].second << " " << r->notices[i].code << ")";
    for (std::int32_t i = 0; i < r->descriptionCount; ++i) line << " id " << r->descriptions[i].object.id;
  } else if (call.selector == kPlugIn_LCHN) {
    const auto* r = static_cast<const PlugInLoadChannelsRecord*>(call.record);
    line << "LCHN duration " << r->frameDuration;
  } else {
    return;
  }
  Log(line.str());
}

std::int32_t Handle(PlugInCallContext& call) {
  Log(Text(call.selector) + " " + std::to_string(call.size));
  LogFields(call);
  const auto script = Script(call);
  if (call.selector == kPlugIn_CHEK) {
    const std::uint32_t asked = static_cast<PlugInCheckRecord*>(call.record)->selector;
    std::int32_t answer = 0;
    for (const auto& line : script)
      if (line[0] == "chek" && line.size() >= 3 && (line[1] == "*" || Code(line[1]) == asked))
        answer = std::atoi(line[2].c_str());
    Log("CHEK about " + Text(asked) + " = " + std::to_string(answer));
    return answer;
  }
  std::int32_t answer = 0;
  for (const auto& line : script) {
    if (line.size() < 2 || Code(line[1]) != call.selector) continue;
    if (line[0] == "throw") throw std::runtime_error("probe");
    if (line[0] == "scribble" && call.size > std::int32_t(sizeof(PlugInCallHeader)))
      std::memset(static_cast<std::uint8_t*>(call.record) + sizeof(PlugInCallHeader), 0xFF,
                  std::size_t(call.size) - sizeof(PlugInCallHeader));
    if (line[0] == "call" && line.size() >= 3) Callback(line);
    if (line[0] == "answer" && line.size() >= 3) answer = std::atoi(line[2].c_str());
    if (line[0] == "api") ProbeApi(line);
    if (line[0] == "nest" && line.size() >= 3) {
      Log("rsc " + std::to_string(reinterpret_cast<std::intptr_t>(PlugInShell_ResourceFile())));
      const std::int32_t inner = Main(Code(line[2]), std::uint32_t(call.size), call.record);
      Log("nested " + std::to_string(inner) + " rsc " +
          std::to_string(reinterpret_cast<std::intptr_t>(PlugInShell_ResourceFile())));
    }
  }
  return answer;
}

// The selectors the script names in "resources" lines need the file.
bool NeedsResources(std::uint32_t selector) {
  const PlugInCallContext* call = PlugInShell_Current();
  if (!call) return false;
  for (const auto& line : Script(*call))
    if (line[0] == "resources" && line.size() >= 2 && Code(line[1]) == selector) return true;
  return false;
}

std::int32_t Info(PlugInCallContext& call) {
  Handle(call);
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("PROB");
  record->version = 1;
  std::uint32_t flags = 0xF;
  for (const auto& line : Script(call))
    if (line[0] == "infoflags" && line.size() >= 2) flags = std::uint32_t(std::strtoul(line[1].c_str(), nullptr, 0));
  record->flags = flags;
  return 0;
}

void Describe(std::int32_t code, std::uint8_t* counted) {
  const std::string text = "Probe error " + std::to_string(code);
  counted[0] = std::uint8_t(text.size());
  std::memcpy(counted + 1, text.data(), text.size());
}

constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), Handle}, {kPlugIn_INIT, sizeof(PlugInPlainRecord), Handle},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Handle}, {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
    {kPlugIn_INTF, sizeof(PlugInPlainRecord), Handle}, {kPlugIn_ABOU, sizeof(PlugInPlainRecord), Handle},
    {kPlugIn_PINF, sizeof(PlugInPlainRecord), Handle}, {kPlugIn_GENM, sizeof(PlugInGenerateModelRecord), Handle},
    {kPlugIn_SETM, sizeof(PlugInSetModelRecord), Handle}, {kPlugIn_ICHN, sizeof(PlugInChannelsRecord), Handle},
    {kPlugIn_UCHN, sizeof(PlugInChannelsRecord), Handle}, {kPlugIn_LCHN, sizeof(PlugInLoadChannelsRecord), Handle},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], Describe, "probe", NeedsResources};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
