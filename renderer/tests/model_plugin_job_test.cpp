// Frames with model plug-in objects, rendered through the renderer entry
// with the test model plug-in: when each plug-in runs (held back for its
// descendants), what its calls carry, how its answers end the frame, and
// the cube it builds, which must look as the FACT test cube does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "model_probe_job.h"
#include "renderer/tests/plugins/model_probe_settings.h"

namespace {

constexpr std::int32_t kFolderEntry = 0, kFactEntry = 2, kProbeEntry = 3;
constexpr std::uint32_t kNotRendered = 0x80000000u;
// The size of the instance data in the calls: the block's, rounded up to a
// multiple of 8.
const std::string kSize = std::to_string((sizeof(ModelProbeSettings) + 7) & ~std::size_t(7));

struct PluginObject {
  ModelProbeSettings settings{};
  std::int32_t descendants = 0;  // groups that follow it and lie below it
  std::uint32_t infoFlags = 0x400000;
  const Matrix4Values* place = nullptr;
};

class ModelPluginJobTest : public JobFolderTest {
 protected:
  void SetUp() override {
    JobFolderTest::SetUp();
    log_ = job_ + "probe.log";
    group_ = WriteCubeFact(job_);
  }

  ModelProbeSettings Settings(std::int32_t id, std::int32_t build = 0) const {
    ModelProbeSettings s = CubeProbeSettings(log_);
    s.id = id;
    s.build = build;
    return s;
  }

  // The override records of an object placed at z = 6 (unless placed
  // otherwise), with its descendant count.
  static void AddRecords(ByteWriter& w, std::uint32_t infoFlags, std::int32_t descendants,
                         const Matrix4Values* placed = nullptr) {
    Matrix4Values place = kIdentityValues;
    place[14] = 6;
    if (placed) place = *placed;
    ByteWriter records;
    AddObjectRecords(records, place, {-1, -1, -1, 1, 1, 1}, infoFlags);
    std::vector<std::uint8_t> bytes = records.Bytes();
    // 'GINF' (tag and length first): the held-back flag at 846, the count at 850.
    Atlas::StoreBE32(bytes.data() + 8 + 846, descendants > 0 ? 1u : 0u);
    Atlas::StoreBE32(bytes.data() + 8 + 850, static_cast<std::uint32_t>(descendants));
    w.Append(bytes);
  }
  void AddPlugin(ByteWriter& w, const PluginObject& p) const {
    w.BE32(0).BE32(0).BE32(kProbeEntry).BE32(1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p.settings);
    w.BE32(sizeof p.settings).Append({bytes, bytes + sizeof p.settings});
    AddRecords(w, p.infoFlags, p.descendants, p.place);
  }
  void AddCube(ByteWriter& w) const {
    w.BE32(0).BE32(static_cast<std::uint32_t>(group_)).BE32(kFactEntry).BE32(0);
    AddRecords(w, 0x400000, 0);
  }

  // One frame into "<name>.png" whose objects `objects` writes (its count
  // first); the renderer entry's answer, 1 for a finished job.
  template <class Objects>
  std::int32_t Run(const std::string& name, Objects objects, const CameraFields& camera = {}) {
    std::remove(log_.c_str());
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + name + ".png"), PathEntry(job_ + "cube.fact"),
                  PathEntry(probe_)};
    file.flags = 1u << 18;  // PNG files
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, kFolderEntry, 1);
    file.commands.Text("MAIN").BE32(1);
    RenderOptionsFields options;
    options.output = 3 | (4u << 14);
    options.flags = 0;
    AddAmbientScene(file.commands, options, camera);
    objects(file.commands);
    file.commands.Text("QUIT");
    return RunJob(file.Bytes());
  }

  std::vector<std::string> Log() const { return ReadLines(log_); }
  // The calls (each line's id and first word), apart by spaces.
  std::string Calls() const {
    std::string calls;
    for (const std::string& line : Log()) {
      const std::size_t space = line.find(' ');
      const std::string word = line.substr(space + 1, 4);
      if (word == "INIT" || word == "SETM" || word == "GENM" || word == "FINI")
        calls += (calls.empty() ? "" : " ") + line.substr(0, space) + word;
    }
    return calls;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& line : Log()) all += line + "\n";
    return all;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : Log())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string log_;
  std::int64_t group_ = 0;
  std::string probe_ = MODEL_PROBE_PATH;
};

TEST_F(ModelPluginJobTest, TheCubeAPluginBuildsLooksAsTheFactCube) {
  ASSERT_EQ(Run("fact", [&](ByteWriter& w) {
              w.BE32(1);
              AddCube(w);
            }),
            1)
      << JobError() << ": " << ErrorText();
  for (std::int32_t build : {kProbeOwnGroup, kProbeCopiedGroup}) {
    const std::string name = "plugin" + std::to_string(build);
    PluginObject p{Settings(1, build)};
    ASSERT_EQ(Run(name, [&](ByteWriter& w) {
                w.BE32(1);
                AddPlugin(w, p);
              }),
              1);
    ASSERT_EQ(JobError(), "none") << ErrorText();
    EXPECT_EQ(Calls(), "1INIT 1SETM 1GENM 1FINI");
    EXPECT_FALSE(Logged("ADDV 1")) << "every vertex was added";
    EXPECT_FALSE(Logged("ADDF")) << "every face was added";
    const std::vector<std::uint8_t> fact = JobPng("fact"), plugin = JobPng(name);
    ASSERT_FALSE(fact.empty());
    ASSERT_EQ(plugin.size(), fact.size());
    std::size_t differ = 0, cube = 0;
    for (std::size_t i = 0; i < fact.size(); i += 4) {
      if (fact[i + 3] != 0 || fact[i] != 0) ++cube;
      for (int k = 0; k < 4; ++k)
        if (std::abs(int(fact[i + k]) - int(plugin[i + k])) > 1) {
          ++differ;
          break;
        }
    }
    EXPECT_GT(cube, 100u);
    EXPECT_EQ(differ, 0u) << name;
  }
}

TEST_F(ModelPluginJobTest, PluginsRunOnceTheirDescendantsAreRead) {
  // Two plain plug-ins run in turn, each before the next object is read.
  ASSERT_EQ(Run("plain", [&](ByteWriter& w) {
              w.BE32(2);
              AddPlugin(w, PluginObject{Settings(1)});
              AddPlugin(w, PluginObject{Settings(2)});
            }),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  EXPECT_EQ(Calls(), "1INIT 1SETM 1GENM 1FINI 2INIT 2SETM 2GENM 2FINI");

  // With two descendant groups: its 'GENM' counts them and reads both.
  ASSERT_EQ(Run("two", [&](ByteWriter& w) {
              w.BE32(3);
              AddPlugin(w, PluginObject{Settings(1), 2});
              AddCube(w);
              AddCube(w);
            }),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  EXPECT_TRUE(Logged("1 GENM size " + kSize + " count 2 flags ")) << Joined();
  EXPECT_TRUE(Logged("1 GETG 2 0 vertices 8"));
  EXPECT_FALSE(Logged("1 GETG 3"));

  // Nested: the outer one holds the inner one, the inner one's cube and a
  // cube of its own; the inner one runs first, the outer one after its last.
  ASSERT_EQ(Run("nested", [&](ByteWriter& w) {
              w.BE32(4);
              AddPlugin(w, PluginObject{Settings(1), 3});
              AddPlugin(w, PluginObject{Settings(2), 1});
              AddCube(w);
              AddCube(w);
            }),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  EXPECT_EQ(Calls(), "2INIT 2SETM 2GENM 2FINI 1INIT 1SETM 1GENM 1FINI") << JobError() << " " << ErrorText();
  EXPECT_TRUE(Logged("1 GENM size " + kSize + " count 3"));
  EXPECT_TRUE(Logged("2 GENM size " + kSize + " count 1"));

  // One descendant short: the plug-in still waits after the frame's objects.
  Run("short", [&](ByteWriter& w) {
    w.BE32(2);
    AddPlugin(w, PluginObject{Settings(1), 2});
    AddCube(w);
  });
  EXPECT_EQ(JobError(), "CTRL 12");
  EXPECT_EQ(Calls(), "");
}

TEST_F(ModelPluginJobTest, TheSetupRecordCarriesTheCameraAndThePlacement) {
  // The object turned a quarter about z and 6 in front of a camera moved 0.5
  // along x.
  const Matrix4Values turned{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 6, 1};
  CameraFields camera;
  camera.view[12] = 0.5;
  PluginObject p{Settings(1)};
  p.place = &turned;
  ASSERT_EQ(Run("setup", [&](ByteWriter& w) {
              w.BE32(1);
              AddPlugin(w, p);
            }, camera),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  // The camera at 72 and without its translation at 200; the placement T0
  // at 456; the rotation of T1 transposed at 584 (T0's own rotation).
  EXPECT_TRUE(Logged("1 MATS record 840 camera 0.5 0 rotation 0 0 1 0 placement 1 -1 6 transposed 1 -1 0 1"))
      << Joined();
}

TEST_F(ModelPluginJobTest, APluginObjectNotRenderedLoadsNothingButItsDescendantsShow) {
  ASSERT_EQ(Run("fact", [&](ByteWriter& w) {
              w.BE32(1);
              AddCube(w);
            }),
            1);
  PluginObject p{Settings(1, kProbeOwnGroup), 1, 0x400000 | kNotRendered};
  ASSERT_EQ(Run("hidden", [&](ByteWriter& w) {
              w.BE32(2);
              AddPlugin(w, p);
              AddCube(w);
            }),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(JobPng("hidden"), JobPng("fact"));
}

TEST_F(ModelPluginJobTest, AnswersOfTheCalls) {
  struct Case {
    const char* name;
    std::int32_t answers[4];
    const char* error;
    const char* calls;
  } cases[] = {
      {"eight from 'INIT' and 'FINI' is no error", {8, 0, 0, 8}, "none", "1INIT 1SETM 1GENM 1FINI"},
      {"eight from 'GENM' is", {0, 0, 8, 0}, "RPLG 5", "1INIT 1SETM 1GENM 1FINI"},
      {"'INIT' failing still sends 'FINI'", {3, 0, 0, 0}, "RPLG 3", "1INIT 1FINI"},
      {"'SETM' failing", {0, 13, 0, 0}, "RPLG 4", "1INIT 1SETM 1FINI"},
      {"'FINI' failing", {0, 0, 0, 5}, "RPLG 6", "1INIT 1SETM 1GENM 1FINI"},
  };
  for (const Case& c : cases) {
    PluginObject p{Settings(1)};
    std::copy(c.answers, c.answers + 4, p.settings.answers);
    Run("answers", [&](ByteWriter& w) {
      w.BE32(1);
      AddPlugin(w, p);
    });
    EXPECT_EQ(JobError(), c.error) << c.name;
    EXPECT_EQ(Calls(), c.calls) << c.name;
    if (std::string(c.error) == "none") continue;
    EXPECT_NE(ErrorText().find("model_probe"), std::string::npos) << c.name << ": " << ErrorText();
  }
  // A plug-in's own code is described by the plug-in.
  PluginObject own{Settings(1)};
  own.settings.answers[1] = 13;
  Run("answers", [&](ByteWriter& w) {
    w.BE32(1);
    AddPlugin(w, own);
  });
  EXPECT_NE(ErrorText().find("probe failure 13"), std::string::npos) << ErrorText();
}

TEST_F(ModelPluginJobTest, ABlockGrownInInitReachesTheLaterCalls) {
  PluginObject p{Settings(1, kProbeOwnGroup)};
  p.settings.grow = 10000;
  ASSERT_EQ(Run("grown", [&](ByteWriter& w) {
              w.BE32(1);
              AddPlugin(w, p);
            }),
            1);
  EXPECT_EQ(JobError(), "none") << ErrorText();
  EXPECT_TRUE(Logged("1 INIT size " + kSize));
  EXPECT_TRUE(Logged("1 ALOC 0"));
  for (const char* call : {"SETM", "GENM", "FINI"})
    EXPECT_TRUE(Logged(std::string("1 ") + call + " size 10000")) << call;
}

#if defined(BRIDGE32_PATH)
TEST_F(ModelPluginJobTest, APluginWithOnlyA32BitBuildRendersInTheBridgeAsIts64BitBuildDoes) {
  // The bridge beside the program, as it is installed beside Radeda.
  std::filesystem::copy_file(BRIDGE32_PATH, Home() + "PluginBridge32");
  std::filesystem::permissions(Home() + "PluginBridge32", std::filesystem::perms::owner_all);
  PluginObject p{Settings(1, kProbeOwnGroup)};
  const auto objects = [&](ByteWriter& w) {
    w.BE32(1);
    AddPlugin(w, p);
  };
  ASSERT_EQ(Run("own", objects), 1) << ErrorText();
  const std::string own = Joined();
  probe_ = std::string(TEST_PLUGIN32_DIR) + "/model_probe.plm";
  ASSERT_EQ(Run("bridged", objects), 1) << ErrorText();
  EXPECT_EQ(Calls(), "1INIT 1SETM 1GENM 1FINI");
  EXPECT_TRUE(Logged("record 816"));
  std::string expected = own;
  expected.replace(expected.find("record 840"), 10, "record 816");
  EXPECT_EQ(Joined(), expected);
  const std::vector<std::uint8_t> a = JobPng("own"), b = JobPng("bridged");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}
#endif

}  // namespace
