#pragma once
// The farm key: an optional secret the slaves and the manager share, kept in
// a file of each program's settings folder ($XDG_CONFIG_HOME/<program>/
// Preferences/FarmKey) that only its owner may read.  A slave with a key
// serves a connection nothing but the status query until the peer has
// answered a random nonce with its HMAC-SHA256 under the key (see
// rcp_protocol.h); the manager answers with its own copy.  The hash and the
// random bytes are OpenSSL's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/env_exception.h"

using Farm_KeyBytes = std::vector<std::uint8_t>;

// A key file that must not be used, with the message to show (it names the
// file and what to do).
class Farm_KeyFileX : public Atlas::Env_ExceptionX {
 public:
  explicit Farm_KeyFileX(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

constexpr const char* kFarmKeyFileName = "FarmKey";
constexpr std::size_t kFarmKeyMinSize = 16;
constexpr std::size_t kFarmKeyMaxSize = 4096;

// "$XDG_CONFIG_HOME/<program>/Preferences/FarmKey" (~/.config when unset);
// empty when there is no configuration folder.
std::string Farm_KeyFilePath(const char* program);
// No file: no key.  Otherwise the file's bytes without the line breaks and
// blanks that end it; a file that is not a plain file of this user's, that
// others may read or write, that is a symbolic link or whose key is shorter
// than kFarmKeyMinSize or longer than kFarmKeyMaxSize bytes raises
// Farm_KeyFileX.  Opened without following links and checked on the open
// file, so it cannot be swapped between check and read.
std::optional<Farm_KeyBytes> Farm_ReadKeyFile(const std::string& path);
// Writes a new random key (64 hexadecimal digits) readable by its owner
// only; raises Farm_KeyFileX when the file exists or cannot be written.
void Farm_WriteNewKeyFile(const std::string& path);

// HMAC-SHA256 of the bytes under the key (32 bytes).
Farm_KeyBytes Farm_Hmac(const Farm_KeyBytes& key, const std::uint8_t* data, std::size_t size);
// Random bytes from the system's generator through OpenSSL; raises
// Farm_KeyFileX when it has none to give.
Farm_KeyBytes Farm_RandomBytes(std::size_t count);
// Whether the answer is the nonce's HMAC under the key, compared in
// constant time.
bool Farm_AnswerMatches(const Farm_KeyBytes& key, const Farm_KeyBytes& nonce, const std::uint8_t* answer,
                        std::size_t size);

// The key the manager's side answers challenges with (process-wide; none
// until set).
void Farm_SetMasterKey(std::optional<Farm_KeyBytes> key);
std::optional<Farm_KeyBytes> Farm_MasterKey();

// The one line a program without a key writes at start.
std::string Farm_TrustedNetworkNotice(const std::string& program, bool addressList);
