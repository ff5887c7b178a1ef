#include "animator/files/object_file_upkeep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/files/object_file_format.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Bytes = std::vector<std::uint8_t>;
using namespace FactIds;

void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (std::uint32_t w : words)
    for (int i = 3; i >= 0; --i) out.push_back(std::uint8_t(w >> (8 * i)));
  return out;
}

Bytes Floats(std::initializer_list<float> values) {
  Bytes out;
  for (float f : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const Bytes w = Words({bits});
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

Bytes Extended(std::initializer_list<double> values) {
  Bytes out;
  for (double v : values) {
    Strm_MemoryStream twelve;
    ChunkWriteExtended(twelve, v);
    Bytes b(twelve.Data(), twelve.Data() + 12);
    b.erase(b.begin() + 2, b.begin() + 4);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// A triangle in the z = 0 plane, counter-clockwise seen from +z.
const std::initializer_list<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

Bytes TriangleElem() {
  ObjectPolygon p;
  p.indices = {1, 2, 3};
  Strm_MemoryStream s;
  EncodeElemChunk(s, {p}, 3);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// 'SURF': one 20-byte entry of the triangle.
Bytes TriangleSurf() { return {0, 1, 9, 9, 9, 9, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}; }

struct GroupSpec {
  bool normals = false;
  bool extended = false;
  bool badIndex = false;
};

Bytes ObjectFile(std::initializer_list<std::uint32_t> tver, bool owned, std::vector<GroupSpec> groups) {
  Strm_MemoryStream s;
  Form(s, MakeFourCC("ILBM"), [&] { Chunk(s, MakeFourCC("BODY"), {1, 2, 3}); });
  Form(s, k3DFL, [&] {
    Form(s, kFHDR, [&] {
      if (owned) Chunk(s, kOWNR, Words({3000}));
      if (tver.size()) Chunk(s, kTVER, Words(tver));
      Chunk(s, kFINF, Bytes(52, 7));
    });
    Form(s, kCAMR, [&] { Chunk(s, MakeFourCC("CINF"), Bytes(134, 1)); });
    for (const GroupSpec& g : groups) {
      Form(s, kGRUP, [&] {
        Form(s, kGHDR, [&] { Chunk(s, MakeFourCC("GINF"), Bytes(858, 2)); });
        if (g.extended) Chunk(s, kXCOR, Extended({0, 0, 0, 1, 0, 0, 0, 1, 0}));
        else Chunk(s, kCORD, Floats(kTriangle));
        if (g.normals) Chunk(s, kNVRT, Floats({1, 0, 0, 1, 0, 0, 1, 0, 0}));
        Chunk(s, kTVRT, Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
        Bytes polygons = g.extended ? TriangleSurf() : TriangleElem();
        if (g.badIndex) polygons[8] = 4;
        Chunk(s, g.extended ? kSURF : kELEM, polygons);
      });
    }
    Chunk(s, kSRCE, Words({10}));
  });
  return Bytes(s.Data(), s.Data() + s.Size());
}

struct Read {
  std::string id;  // "FORM:TYPE" for a FORM
  Bytes body;
};

// The chunks of a body, one level.
std::vector<Read> Chunks(const Bytes& data, std::size_t from, std::size_t to) {
  std::vector<Read> out;
  for (std::size_t at = from; at + 8 <= to;) {
    std::string id(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + 4));
    const std::uint32_t size = std::uint32_t(data[at + 4]) << 24 | std::uint32_t(data[at + 5]) << 16 |
                               std::uint32_t(data[at + 6]) << 8 | data[at + 7];
    std::size_t body = at + 8;
    std::size_t end = body + size;
    if (id == "FORM") {
      id += ":" + std::string(data.begin() + std::ptrdiff_t(body), data.begin() + std::ptrdiff_t(body + 4));
      body += 4;
    }
    out.push_back({id, Bytes(data.begin() + std::ptrdiff_t(body), data.begin() + std::ptrdiff_t(end))});
    at = end;
  }
  return out;
}
std::vector<Read> Chunks(const Bytes& data) { return Chunks(data, 0, data.size()); }

std::vector<std::string> Ids(const std::vector<Read>& chunks) {
  std::vector<std::string> ids;
  for (const Read& r : chunks) ids.push_back(r.id);
  return ids;
}

class ObjectFileUpkeepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    root_ = fs::temp_directory_path() / ("upkeep-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "models");
    fs::create_directories(root_ / "data");
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(kFolderModelBackupsParent, Atlas::FS_Locator((root_ / "data").c_str()));
  }
  void TearDown() override {
    Atlas::FS_ClearFolderRegistry();
    fs::remove_all(root_);
  }

  fs::path Model(const Bytes& bytes) {
    const fs::path path = root_ / "models" / "cube.fct";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
    return path;
  }
  static Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  fs::path Backups() const { return root_ / "data" / "Old Model Files"; }

  fs::path root_;
};

TEST_F(ObjectFileUpkeepTest, OldFileIsBackedUpThenGetsOwnerAndNormals) {
  const Bytes original = ObjectFile({1, 0}, false, {{.normals = true}, {.extended = true}});
  const fs::path path = Model(original);
  ASSERT_TRUE(UpgradeObjectFileIfOld(Atlas::FS_Locator(path.c_str())));

  EXPECT_EQ(Load(Backups() / "cube.fct"), original);
  const Bytes converted = Load(path);
  const auto top = Chunks(converted);
  ASSERT_EQ(Ids(top), (std::vector<std::string>{"FORM:ILBM", "FORM:3DFL"}));
  EXPECT_EQ(top[0].body, Chunks(original)[0].body);
  const Bytes& body = top[1].body;
  const auto objects = Chunks(body);
  ASSERT_EQ(Ids(objects), (std::vector<std::string>{"FORM:FHDR", "FORM:CAMR", "FORM:GRUP", "FORM:GRUP", "SRCE"}));
  const auto header = Chunks(objects[0].body);
  ASSERT_EQ(Ids(header), (std::vector<std::string>{"OWNR", "FINF"}));
  EXPECT_EQ(header[0].body, (Bytes{0, 0, 0x0B, 0xB8}));

  // The old normals give way to computed ones right after the coordinates.
  const auto first = Chunks(objects[2].body);
  EXPECT_EQ(Ids(first), (std::vector<std::string>{"FORM:GHDR", "CORD", "NVRT", "TVRT", "ELEM"}));
  EXPECT_EQ(first[2].body, Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}));
  const auto second = Chunks(objects[3].body);
  EXPECT_EQ(Ids(second), (std::vector<std::string>{"FORM:GHDR", "XCOR", "NVRT", "TVRT", "SURF"}));
  EXPECT_EQ(second[2].body, Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}));

  // Now current: a second pass converts nothing and leaves the bytes alone.
  EXPECT_FALSE(UpgradeObjectFileIfOld(Atlas::FS_Locator(path.c_str())));
  EXPECT_EQ(Load(path), converted);
  EXPECT_EQ(std::distance(fs::directory_iterator(Backups()), fs::directory_iterator()), 1);
}

TEST_F(ObjectFileUpkeepTest, TakenBackupNamesAreNeverReplaced) {
  fs::create_directories(Backups());
  const Bytes keepA = {'a'}, keepB = {'b'};
  std::ofstream(Backups() / "cube.fct") << "a";
  std::ofstream(Backups() / "cube.fct 1") << "b";
  const Bytes original = ObjectFile({1, 0}, false, {{}});
  const fs::path path = Model(original);
  ASSERT_TRUE(UpgradeObjectFile(Atlas::FS_Locator(path.c_str())));
  EXPECT_EQ(Load(Backups() / "cube.fct"), keepA);
  EXPECT_EQ(Load(Backups() / "cube.fct 1"), keepB);
  EXPECT_EQ(Load(Backups() / "cube.fct 2"), original);
  EXPECT_NE(Load(path), original);

  // A link to nowhere takes its name too: the copy must not land where it points.
  const fs::path elsewhere = root_ / "elsewhere.fct";
  fs::create_symlink(elsewhere, Backups() / "cube.fct 3");
  Model(original);
  ASSERT_TRUE(UpgradeObjectFile(Atlas::FS_Locator(path.c_str())));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(Load(Backups() / "cube.fct 4"), original);
}

TEST_F(ObjectFileUpkeepTest, OnlyOldFilesWithoutExtrasAreConverted) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"version 1001", ObjectFile({0, 0}, false, {{}})},
      {"owned", ObjectFile({}, true, {{}})},
      {"every group has normals", ObjectFile({1, 0}, false, {{.normals = true}, {.normals = true}})},
      {"no version", ObjectFile({}, false, {{}})},
      {"damaged group", ObjectFile({1, 0}, false, {{.badIndex = true}})},
  };
  for (const Case& c : cases) {
    const fs::path path = Model(c.file);
    EXPECT_FALSE(UpgradeObjectFileIfOld(Atlas::FS_Locator(path.c_str()))) << c.name;
    EXPECT_EQ(Load(path), c.file) << c.name;
  }
}

TEST_F(ObjectFileUpkeepTest, BackupFolderFallsBackToItsParent) {
  // A plain file where the folder should be: the backups go beside it.
  std::ofstream(root_ / "data" / "Old Model Files") << "x";
  Atlas::FS_Locator folder;
  ModelFileBackupFolder(folder);
  EXPECT_EQ(folder.PathString(), (root_ / "data").string());
}

}  // namespace

namespace {

TEST_F(ObjectFileUpkeepTest, WithoutAUsableBackupFolderNothingIsConverted) {
  const Bytes original = ObjectFile({1, 0}, false, {{}});
  const fs::path blocker = root_ / "data" / "plain file";
  std::ofstream(blocker) << "x";
  const struct {
    const char* name;
    std::int32_t folder;
  } cases[] = {{"backup folder is a file", kFolderModelBackups}, {"its parent is a file", kFolderModelBackupsParent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Atlas::FS_ClearFolderRegistry();
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(c.folder, Atlas::FS_Locator(blocker.c_str()));
    const fs::path path = Model(original);
    EXPECT_FALSE(UpgradeObjectFileIfOld(Atlas::FS_Locator(path.c_str())));
    EXPECT_EQ(Load(path), original);
    EXPECT_EQ(Load(blocker), (Bytes{'x'}));
  }
}

TEST_F(ObjectFileUpkeepTest, ADamagedOldFileLeavesNoBackups) {
  const Bytes damaged = ObjectFile({1, 0}, false, {{.badIndex = true}});
  const fs::path path = Model(damaged);
  for (int open = 0; open < 2; ++open) {
    EXPECT_FALSE(UpgradeObjectFile(Atlas::FS_Locator(path.c_str())));
    EXPECT_EQ(Load(path), damaged);
  }
  const std::size_t backups =
      fs::exists(Backups()) ? std::size_t(std::distance(fs::directory_iterator(Backups()), fs::directory_iterator())) : 0;
  EXPECT_EQ(backups, 0u);
  // Nor a converted copy beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "models"), fs::directory_iterator()), 1);
}

}  // namespace
