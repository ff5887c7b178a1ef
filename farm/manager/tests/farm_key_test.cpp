// The farm key: its file (only its owner may read it), the HMAC-SHA256 of a
// challenge, the random nonces, and the challenge's encoding on the wire.
#include "farm/manager/farm_key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "base/files/fs_exceptions.h"
#include "farm/manager/rcp_protocol.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives two lower-case digits for each byte, so 0x0a becomes "0a"; the third char of the buffer
// takes the terminator snprintf writes.
std::string Hex(const Bytes& b) {
  std::string out;
  char two[3];
  for (std::uint8_t v : b) {
    std::snprintf(two, sizeof two, "%02x", v);
    out += two;
  }
  return out;
}

// The process id in the folder's name keeps test programs that run side by side apart. Tests
// within one process share the name, so SetUp first removes what an earlier test or an aborted run
// left behind.
class KeyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / ("farmkey-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Write(const std::string& text, mode_t mode) {
    const std::string path = (folder_ / "FarmKey").string();
    // The old file has to go first: one left at mode 0400 could refuse to be opened for writing.
    fs::remove(path);
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before chmod. The mode is set explicitly because the umask decides the one a new
    // file gets.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  fs::path folder_;
};

TEST(FarmKeyHash, IsHmacSha256) {
  // RFC 4231, test case 2.
  EXPECT_EQ(Hex(Farm_Hmac(Of("Jefe"), reinterpret_cast<const std::uint8_t*>("what do ya want for nothing?"), 28)),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(FarmKeyHash, AnAnswerMatchesOnlyItsNonceUnderItsKey) {
  const Bytes key = Of("a farm key of some length");
  const Bytes nonce = Farm_RandomBytes(kRcpNonceSize);
  const Bytes answer = Farm_Hmac(key, nonce.data(), nonce.size());
  EXPECT_TRUE(Farm_AnswerMatches(key, nonce, answer.data(), answer.size()));
  // One bit changes, in the last of the 32 bytes, so a comparison that stopped early would still
  // accept this answer. The cut answer below holds 31 correct bytes and must fail by its length.
  Bytes flipped = answer;
  flipped[31] ^= 1;
  EXPECT_FALSE(Farm_AnswerMatches(key, nonce, flipped.data(), flipped.size()));
  EXPECT_FALSE(Farm_AnswerMatches(key, nonce, answer.data(), 31)) << "cut";
  EXPECT_FALSE(Farm_AnswerMatches(key, nonce, nullptr, 0)) << "empty";
  EXPECT_FALSE(Farm_AnswerMatches(Of("another farm key, same length"), nonce, answer.data(), answer.size()));
  const Bytes otherNonce = Farm_RandomBytes(kRcpNonceSize);
  EXPECT_FALSE(Farm_AnswerMatches(key, otherNonce, answer.data(), answer.size())) << "a replayed answer";
}

TEST(FarmKeyHash, NoncesDoNotRepeat) {
  std::set<Bytes> seen;
  for (int i = 0; i < 1000; ++i) {
    const Bytes n = Farm_RandomBytes(kRcpNonceSize);
    ASSERT_EQ(n.size(), kRcpNonceSize);
    // The set's insert returns false in `second` for a nonce it already holds.
    EXPECT_TRUE(seen.insert(n).second);
  }
}

TEST_F(KeyFile, AMissingFileIsNoKeyAndAnOwnersFileIsTheKeyWithoutItsLineBreak) {
  EXPECT_FALSE(Farm_ReadKeyFile((folder_ / "none").string()).has_value());
  const std::string path = Write("0123456789abcdef0123\r\n", 0600);
  const auto key = Farm_ReadKeyFile(path);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, Of("0123456789abcdef0123"));
  // Mode 0400 shows that the owner's write bit is not required.
  EXPECT_TRUE(Farm_ReadKeyFile(Write("0123456789abcdef0123", 0400)).has_value());
}

TEST_F(KeyFile, AFileOthersMayReadOrChangeIsRefusedAndTheMessageSaysWhatToDo) {
  // 0640, 0604, 0620 and 0602 each add a single read or write bit for the group or for others, so
  // a check that overlooks one of the four fails here; 0644 and 0660 combine two.
  for (mode_t mode : {0644, 0640, 0604, 0620, 0602, 0660}) {
    SCOPED_TRACE(mode);
    const std::string path = Write("0123456789abcdef0123", mode);
    try {
      Farm_ReadKeyFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const Farm_KeyFileX& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("readable by its owner only"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("chmod 600"), std::string::npos) << e.Message();
    }
  }
}

TEST_F(KeyFile, ALinkAFolderAShortKeyAndAHugeFileAreRefused) {
  // The link's target is a valid key file, so a refusal of the link can come only from its being a
  // link. The folder's mode of 0700 likewise rules out its permissions as the reason.
  const std::string real = Write("0123456789abcdef0123", 0600);
  const std::string link = (folder_ / "link").string();
  fs::create_symlink(real, link);
  EXPECT_THROW(Farm_ReadKeyFile(link), Farm_KeyFileX);
  fs::create_directories(folder_ / "dir");
  ::chmod((folder_ / "dir").c_str(), 0700);
  EXPECT_THROW(Farm_ReadKeyFile((folder_ / "dir").string()), Farm_KeyFileX);
  EXPECT_THROW(Farm_ReadKeyFile(Write("short\n", 0600)), Farm_KeyFileX);
  // Longer than "short" as a file, but nothing is left of it once the line breaks are gone.
  EXPECT_THROW(Farm_ReadKeyFile(Write("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", 0600)), Farm_KeyFileX);
  EXPECT_THROW(Farm_ReadKeyFile(Write(std::string(5000, 'k'), 0600)), Farm_KeyFileX);
  const std::string fifo = (folder_ / "fifo").string();
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a plain
  // open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(Farm_ReadKeyFile(fifo), Farm_KeyFileX) << "a FIFO is neither waited on nor read";
}

TEST_F(KeyFile, ANewKeyIsRandomOwnerOnlyAndNeverReplacesAnOldOne) {
  // The folder "new" does not exist yet, so writing the key has to create it as well.
  const std::string path = (folder_ / "new" / "FarmKey").string();
  Farm_WriteNewKeyFile(path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto key = Farm_ReadKeyFile(path);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), 64u);
  EXPECT_THROW(Farm_WriteNewKeyFile(path), Farm_KeyFileX);
  // Compares two optionals: the file must still be readable after the refused write and hold the
  // same bytes as before.
  EXPECT_EQ(Farm_ReadKeyFile(path), key);
}

TEST(FarmKeyWire, AChallengeIsResultNineWithItsNonceAndPlainNineStaysNoPrivilege) {
  const Bytes nonce = Farm_RandomBytes(kRcpNonceSize);
  const RCP_Bytes challenge = RCP_EncodeChallenge(nonce);
  RCP_Reader reader(challenge.data(), challenge.size(), false);
  try {
    // RCP_ParseResult reports a result other than success by throwing, and the exception's type is
    // what tells a challenge from a plain refusal.
    RCP_ParseResult(reader);
    ADD_FAILURE() << "no challenge raised";
  } catch (const RCP_ChallengeX& c) {
    EXPECT_EQ(c.Nonce(), nonce);
  }
  const RCP_Bytes plain = RCP_EncodeResult(kRcpNoPrivilege);
  RCP_Reader plainReader(plain.data(), plain.size(), false);
  EXPECT_THROW(RCP_ParseResult(plainReader), Atlas::FS_InvalidPrivilegeX);
  // A nonce of another length is no challenge either.
  RCP_Bytes odd = RCP_EncodeChallenge(Bytes(31, 1));
  RCP_Reader oddReader(odd.data(), odd.size(), false);
  EXPECT_THROW(RCP_ParseResult(oddReader), Atlas::FS_InvalidPrivilegeX);
}

TEST(FarmKeyWire, AnAnswerIsCommandTenWithTheCountedHash) {
  const Bytes hash(32, 0xAB);
  const RCP_Bytes answer = RCP_EncodeAnswerChallenge({0x7F000001, "JobA 1", "JobA"}, hash);
  RCP_Reader reader(answer.data(), answer.size(), true);
  const RCP_ParsedCommand c = RCP_ParseCommand(reader);
  EXPECT_EQ(c.code, kRcpAnswerChallenge);
  EXPECT_EQ(c.version, 1);
  EXPECT_EQ(c.master.id, 0x7F000001u);
  // RCP_ParseCommand leaves the reader just behind the command's header, so the fields follow in
  // wire order: the count, then that many bytes. Left() being 0 proves that nothing trails the
  // hash.
  EXPECT_EQ(reader.U32(), 32u);
  const std::uint8_t* p = reader.Bytes(32);
  EXPECT_EQ(Bytes(p, p + 32), hash);
  EXPECT_EQ(reader.Left(), 0u);
}

}  // namespace
