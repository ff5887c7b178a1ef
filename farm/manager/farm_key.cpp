/*
 * Creates, reads and applies the shared farm key. Farm_WriteNewKeyFile stores random digits that
 * Farm_ReadKeyFile later accepts, and the bytes read serve directly as the HMAC key.
 * Farm_AnswerMatches recomputes the HMAC of a nonce and compares it with the peer's answer. The
 * process-wide master key is held apart from the file functions: a caller must pass it to
 * Farm_SetMasterKey before Farm_MasterKey can give it out.
 */
#include "farm/manager/farm_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/files/fs_folders.h"

namespace {

// Held for every access to gMasterKey; callers get a copy, so a later change does not touch a key
// already handed out.
std::mutex gKeyLock;
std::optional<Farm_KeyBytes> gMasterKey;

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", unsigned(mode & 0777));
  return text;
}

// Closes the descriptor on every way out, including the many throws below.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string Farm_KeyFilePath(const char* program) {
  Atlas::FS_Locator folder;
  Atlas::FS_ProgramPreferencesFolder(program, folder);
  if (folder.IsEmpty()) return "";
  return folder.PathString() + "/" + kFarmKeyFileName;
}

std::optional<Farm_KeyBytes> Farm_ReadKeyFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the plain-file check then
  // refuses it.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    // Only a missing file means no key. Other failures raise, so an unusable key is not mistaken
    // for none.
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP)
      throw Farm_KeyFileX("The farm key file " + path + " is a symbolic link: put the key itself there.");
    throw Farm_KeyFileX("The farm key file " + path + " could not be opened (" + std::strerror(errno) + ").");
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Farm_KeyFileX("The farm key file " + path + " is not a plain file.");
  if (st.st_uid != ::geteuid())
    throw Farm_KeyFileX("The farm key file " + path + " belongs to another user: it must be this user's own.");
  // Any group or other permission bit refuses the file: 0640 & 077 leaves 040, while 0600 leaves
  // 0.
  if ((st.st_mode & 077) != 0)
    throw Farm_KeyFileX("The farm key file " + path + " can be read or changed by other users (mode " +
                        ModeText(st.st_mode) + "): make it readable by its owner only (chmod 600 '" + path +
                        "'). The key is not used.");
  // Two bytes over the limit leave room for a CR LF ending; the exact limit is checked after
  // trimming.
  if (st.st_size > off_t(kFarmKeyMaxSize + 2))
    throw Farm_KeyFileX("The farm key in " + path + " is longer than 4096 bytes.");
  // The spare byte reveals growth: a 65-byte file gets a 66-byte buffer, and filling it means the
  // file grew after fstat. It also keeps read from being asked for zero bytes, which would look
  // like the end.
  Farm_KeyBytes key(std::size_t(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    const ssize_t n = ::read(fd.Get(), key.data() + have, key.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Farm_KeyFileX("The farm key file " + path + " could not be read (" + std::strerror(errno) + ").");
    if (n == 0) break;
    have += std::size_t(n);
    if (have == key.size()) throw Farm_KeyFileX("The farm key file " + path + " changed while it was read.");
  }
  key.resize(have);
  // Only the end is trimmed; leading blanks belong to the key.
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t'))
    key.pop_back();
  if (key.size() < kFarmKeyMinSize)
    throw Farm_KeyFileX("The farm key in " + path + " is shorter than 16 bytes: a longer, random key is needed.");
  if (key.size() > kFarmKeyMaxSize) throw Farm_KeyFileX("The farm key in " + path + " is longer than 4096 bytes.");
  return key;
}

void Farm_WriteNewKeyFile(const std::string& path) {
  if (path.empty()) throw Farm_KeyFileX("There is no settings folder for the farm key.");
  // A folder that cannot be made shows up as a failed open below, which raises with the reason.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // 32 bytes become 64 digits and a line break, 65 bytes in all. The digits are the key and are
  // not decoded when read.
  const Farm_KeyBytes random = Farm_RandomBytes(32);
  std::string text;
  for (std::uint8_t b : random) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += hex;
  }
  text += '\n';
  // O_EXCL keeps an existing key from being overwritten, and the mode applies from creation, so
  // others cannot read the file even briefly.
  const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) {
    if (errno == EEXIST) throw Farm_KeyFileX("The farm key file " + path + " exists already: it was left as it is.");
    throw Farm_KeyFileX("The farm key file " + path + " could not be made (" + std::strerror(errno) + ").");
  }
  // A short write counts as failure. The partial file is removed, as it would block the next
  // attempt through O_EXCL.
  if (::write(fd.Get(), text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd.Get()) != 0) {
    ::unlink(path.c_str());
    throw Farm_KeyFileX("The farm key file " + path + " could not be written.");
  }
}

Farm_KeyBytes Farm_Hmac(const Farm_KeyBytes& key, const std::uint8_t* data, std::size_t size) {
  Farm_KeyBytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  // An empty vector's data() may be null, so a real address with length 0 is passed instead.
  static const std::uint8_t kNone = 0;
  if (!::HMAC(EVP_sha256(), key.empty() ? &kNone : key.data(), int(key.size()), size ? data : &kNone, size, out.data(),
              &length))
    throw Farm_KeyFileX("The farm key's hash could not be computed.");
  out.resize(length);
  return out;
}

Farm_KeyBytes Farm_RandomBytes(std::size_t count) {
  Farm_KeyBytes out(count);
  // RAND_bytes reports success only as 1; a count of 0 gives an empty result without asking it.
  if (count && ::RAND_bytes(out.data(), int(count)) != 1)
    throw Farm_KeyFileX("The system gave no random bytes for the farm key's challenge.");
  return out;
}

bool Farm_AnswerMatches(const Farm_KeyBytes& key, const Farm_KeyBytes& nonce, const std::uint8_t* answer,
                        std::size_t size) {
  const Farm_KeyBytes expected = Farm_Hmac(key, nonce.data(), nonce.size());
  // The comparison reads size bytes from both sides, so the lengths must agree first. The length
  // of 32 is no secret, so returning early reveals nothing about the key.
  if (size != expected.size()) return false;
  return ::CRYPTO_memcmp(expected.data(), answer, size) == 0;
}

void Farm_SetMasterKey(std::optional<Farm_KeyBytes> key) {
  std::lock_guard<std::mutex> guard(gKeyLock);
  gMasterKey = std::move(key);
}

std::optional<Farm_KeyBytes> Farm_MasterKey() {
  std::lock_guard<std::mutex> guard(gKeyLock);
  return gMasterKey;
}

// Only makes the text: the caller finds out whether a key is missing and writes the line.
std::string Farm_TrustedNetworkNotice(const std::string& program, bool addressList) {
  if (addressList)
    return program +
           ": no farm key is set, only the manager list: a host that takes a listed address can command "
           "this slave; run the farm on a trusted network only.";
  return program +
         ": no farm key is set: any host that reaches the farm can command it; run the farm on a "
         "trusted network only.";
}
