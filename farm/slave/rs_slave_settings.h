#pragma once
// What a slave lets its peers do: the farm key, the managers it accepts and
// the limits that keep hostile peers from holding its threads, descriptors
// and memory.  Read at start from "SlaveSettings" and "FarmKey" in the
// slave's Preferences folder ($XDG_CONFIG_HOME/Kestrova Slave/Preferences).
//
// "SlaveSettings" is text, one setting a line ("#" starts a comment):
//   connections N              open connections at most (64)
//   connections-per-address N  from one peer address at most (8)
//   idle-limit SECONDS         how long a connection not of the owner may go
//                              without completing a request (30; decimals
//                              allowed)
//   buffer-limit-mb N          payload bytes all connections may hold (256, at
//                              least 17)
//   manager ADDRESS            a manager address accepted (repeatable; none:
//                              every address)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "farm/manager/farm_key.h"
#include "farm/manager/rtp_framing.h"

struct Rs_ServeLimits {
  std::uint32_t maxConnections = 64;
  std::uint32_t maxPerAddress = 8;
  std::uint32_t idleLimitMs = 30000;
  std::uint64_t payloadBudget = kRtpDefaultPayloadBudget;
  std::vector<std::uint32_t> managers;  // IPv4 addresses; empty: any
  std::optional<Farm_KeyBytes> key;
};

// A payload an unverified peer of a slave with a key may have kept (a
// status query is far shorter); longer ones are read and dropped.
constexpr std::uint32_t kRsUnverifiedPayload = 65536;
// How long a connection must have gone without completing a request before
// a new one may take its place at the connection limit: long enough for a
// manager's request to follow its connect, short enough that a flood of
// connections keeps no manager out for long.
constexpr std::uint64_t kRsEvictAfterMs = 250;
// Connections evicted whose threads have not ended yet, at most: past that
// a new connection at the limit is closed at once, so that threads and
// descriptors stay bounded however fast peers come.
constexpr std::uint32_t kRsEvictionsInFlight = 8;
// Challenges an unverified connection may be sent before it is closed.
constexpr int kRsChallengesPerConnection = 4;

constexpr const char* kSlaveSettingsName = "SlaveSettings";

// A setting that cannot be used, with the message to show.
struct Rs_SettingsX {
  std::string message;
};

// The settings file's path (empty without a configuration folder).
std::string Rs_SlaveSettingsPath();
// The text of a settings file read into limits; raises Rs_SettingsX naming
// the line of an unknown setting, a bad number or an address that does not
// resolve.
Rs_ServeLimits Rs_ParseSlaveSettings(const std::string& text, const std::string& fileName);
// The settings file (defaults when missing) and the farm key file; a key
// file that must not be used raises Rs_SettingsX with Farm_KeyFileX's text.
Rs_ServeLimits Rs_ReadSlaveSettings();

// One line to standard error, "Kestrova Slave: " first.  Refusals come in
// floods: of each kind at most 20 lines go out in 10 s, then one line counts
// the rest, so that a flood of one kind hides no refusal of another.
enum class Rs_Refusal { kManagerList, kConnectionLimit, kFarmKey, kBufferLimit };
void Rs_LogRefusal(Rs_Refusal kind, const std::string& text);
void Rs_Log(const std::string& text);
