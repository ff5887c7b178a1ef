/*
 * Turns the slave's settings text and key file into one set of serving limits, and writes the
 * slave's messages to standard error. Reading finds the path, parses the text over the built-in
 * defaults and adds the farm key last; a bad value, address or key file comes out as Rs_SettingsX,
 * so a caller has one type to catch. Refusal messages pass through a locked counter for each kind,
 * which plain log lines bypass.
 */
#include "farm/slave/rs_slave_settings.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/files/fs_folders.h"
#include "farm/manager/net_address.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/net_socket.h"
#include "farm/slave_block/camera_block.h"

namespace {

// At most 12 digits pass, so stoull cannot overflow; signs, spaces and decimals fail, and out is
// untouched on failure.
bool ParseCount(const std::string& text, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::uint64_t v = std::stoull(text);
  if (v < low || v > high) return false;
  out = v;
  return true;
}

// A word of the file as shown in a message: control bytes as '?'.
std::string Shown(std::string word) {
  if (word.size() > 64) word = word.substr(0, 64) + "...";
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and turn
  // into '?'.
  for (char& c : word)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return word;
}

struct LogWindow {
  std::uint64_t start = 0;
  int lines = 0;
  std::uint64_t held = 0;
};

struct LogState {
  std::mutex lock;
  // Indexed by Rs_Refusal's value, so a new kind there needs a further window here.
  LogWindow kinds[4];
};

LogState& Logs() {
  static LogState state;
  return state;
}

void Write(const std::string& text) {
  std::fprintf(stderr, "Kestrova Slave: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

std::string Rs_SlaveSettingsPath() {
  Atlas::FS_Locator folder;
  Atlas::FS_ProgramPreferencesFolder(kSlaveProgramName, folder);
  if (folder.IsEmpty()) return "";
  return folder.PathString() + "/" + kSlaveSettingsName;
}

Rs_ServeLimits Rs_ParseSlaveSettings(const std::string& text, const std::string& fileName) {
  Rs_ServeLimits limits;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The cut may fall after a value: "connections 8 # few" leaves two words.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name, value, extra;
    if (!(words >> name)) continue;
    const std::string where = fileName + ", line " + std::to_string(number) + ": ";
    if (!(words >> value) || (words >> extra))
      throw Rs_SettingsX{where + "\"" + Shown(name) + "\" needs one value."};
    std::uint64_t n = 0;
    if (name == "connections") {
      if (!ParseCount(value, 1, 100000, n)) throw Rs_SettingsX{where + "connections must be 1 to 100000."};
      limits.maxConnections = std::uint32_t(n);
    } else if (name == "connections-per-address") {
      if (!ParseCount(value, 1, 100000, n)) throw Rs_SettingsX{where + "connections-per-address must be 1 to 100000."};
      limits.maxPerAddress = std::uint32_t(n);
    } else if (name == "idle-limit") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // NaN would slip through both comparisons, hence isfinite; "0.5" passes and becomes 500 ms.
      if (end == value.c_str() || *end != 0 || !std::isfinite(seconds) || seconds < 0.05 || seconds > 86400)
        throw Rs_SettingsX{where + "idle-limit must be 0.05 to 86400 seconds."};
      limits.idleLimitMs = std::uint32_t(std::lround(seconds * 1000));
    } else if (name == "buffer-limit-mb") {
      if (!ParseCount(value, 17, 1 << 20, n))
        throw Rs_SettingsX{where +
                           "buffer-limit-mb must be 17 to 1048576 (two file blocks and their commands, one "
                           "of them kept for the owner)."};
      // n is 64 bits wide, so even 1048576 MB, 2 to the 40th bytes, fits.
      limits.payloadBudget = n << 20;
    } else if (name == "manager") {
      Net_Address address;
      try {
        Net_Resolve(value, address);
      } catch (const Net_ExceptionX&) {
        throw Rs_SettingsX{where + "the manager address \"" + Shown(value) + "\" does not resolve."};
      }
      // Adds up over lines, while a repeated setting of the other names keeps its last value.
      limits.managers.push_back(address.address);
    } else {
      throw Rs_SettingsX{where + "unknown setting \"" + Shown(name) + "\"."};
    }
  }
  return limits;
}

Rs_ServeLimits Rs_ReadSlaveSettings() {
  const std::string path = Rs_SlaveSettingsPath();
  Rs_ServeLimits limits;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      if (text.str().size() > 1 << 20) throw Rs_SettingsX{path + " is longer than 1 MB."};
      limits = Rs_ParseSlaveSettings(text.str(), path);
    }
  }
  // The key comes after the parse, whose result replaces the whole of limits.
  try {
    limits.key = Farm_ReadKeyFile(Farm_KeyFilePath(kSlaveProgramName));
  } catch (const Farm_KeyFileX& e) {
    throw Rs_SettingsX{e.Message()};
  }
  return limits;
}

void Rs_Log(const std::string& text) { Write(text); }

void Rs_LogRefusal(Rs_Refusal kind, const std::string& text) {
  LogState& s = Logs();
  std::lock_guard<std::mutex> guard(s.lock);
  LogWindow& w = s.kinds[static_cast<int>(kind)];
  const std::uint64_t now = Net_NowMs();
  // 50 refusals in 2 s write 20 and hold 30; the next of that kind after 10 s writes the count
  // first, then itself.
  if (w.start == 0 || now - w.start >= 10000) {
    if (w.held) Write(std::to_string(w.held) + " more refusals like the last were not shown (10 s).");
    w.start = now;
    w.lines = 0;
    w.held = 0;
  }
  if (w.lines < 20) {
    ++w.lines;
    Write(text);
  } else {
    ++w.held;
  }
}
