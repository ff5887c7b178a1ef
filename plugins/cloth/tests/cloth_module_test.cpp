// The Veltrix module as the animation program loads it, driven by pluginrun.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/cloth/veltrix_tag.h"
#include "plugins/cloth/vx_item.h"

namespace {

#if defined(PLUGINRUN_PATH) && defined(VELTRIX_DIR)
std::string RunPluginRun(const std::string& arguments, int* status) {
  const std::string command = std::string(PLUGINRUN_PATH) + " '" + VELTRIX_DIR + "' " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pipe ? ::pclose(pipe) : -1;
  return output;
}

TEST(ClothModuleTest, TheProgramLoadsTheModuleAndRunsAnInstanceThrough) {
  int status = -1;
  // 'INIT' needs "Veltrix.rsc" beside the module: true means it was found
  // and opened.
  const std::string output = RunPluginRun("Veltrix.plm --element Cloth INIT INFO SETM GENM FINI", &status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char* line : {"INIT -> true", "INFO VLTX 1 \"Veltrix\" flags 0x6000000f", "INFO -> true", "SETM -> true",
                           "GENM -> true", "FINI -> true"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  EXPECT_EQ(output.find("alert"), std::string::npos) << output;
}

// The settings command opens the dialog from the module's resource file
// with its title, whichever way it ends, and the instance goes on.
TEST(ClothModuleTest, TheSettingsCommandShowsTheDialogThroughTheProgram) {
  for (const char* answer : {"ok", "cancel"}) {
    int status = -1;
    const std::string output =
        RunPluginRun(std::string("Veltrix.plm --element Cloth --answer ") + answer + " INIT INTF INTF FINI", &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    std::size_t at = 0, shown = 0;
    while ((at = output.find("dialog Veltrix 1.0:", at)) != std::string::npos) ++shown, ++at;
    EXPECT_EQ(shown, 2u) << answer << "\n" << output;
    EXPECT_NE(output.find("INTF -> true"), std::string::npos) << output;
    EXPECT_NE(output.find("FINI -> true"), std::string::npos) << output;
    EXPECT_EQ(output.find("alert"), std::string::npos) << output;
  }
}

// The cloth-on-sphere scene as files: a grid of side x side vertices `edge`
// apart, level at `height`, centred over a UV sphere of `radius` at the
// origin; the tag gives the first child the cloth's role and the second the
// deflector's, by their order (items without ids).
struct DrapeScene {
  std::filesystem::path folder;
  int side = 16;
  double edge = 3, height = 30, radius = 20;
  int sphereRings = 12, sphereSegments = 24;
  std::vector<std::array<double, 3>> sphere;
  std::vector<std::array<int, 3>> sphereFaces;

  DrapeScene() {
    folder = std::filesystem::path(std::getenv("HOME")) / "drape";
    std::filesystem::create_directories(folder);
    WriteCloth("cloth.obj", height);
    // Poles, then rings of segments.
    const double pi = std::acos(-1.0);
    sphere.push_back({0, radius, 0});
    for (int k = 1; k < sphereRings; ++k)
      for (int j = 0; j < sphereSegments; ++j) {
        const double theta = pi * k / sphereRings, phi = 2 * pi * j / sphereSegments;
        sphere.push_back({radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                          radius * std::sin(theta) * std::sin(phi)});
      }
    sphere.push_back({0, -radius, 0});
    const int rings = sphereRings - 1, bottom = int(sphere.size()) - 1;
    const auto at = [&](int ring, int j) { return 1 + ring * sphereSegments + (j % sphereSegments); };
    for (int j = 0; j < sphereSegments; ++j) {
      sphereFaces.push_back({0, at(0, j + 1), at(0, j)});
      for (int k = 0; k + 1 < rings; ++k) {
        sphereFaces.push_back({at(k, j), at(k, j + 1), at(k + 1, j)});
        sphereFaces.push_back({at(k, j + 1), at(k + 1, j + 1), at(k + 1, j)});
      }
      sphereFaces.push_back({at(rings - 1, j), at(rings - 1, j + 1), bottom});
    }
    std::ofstream ball(folder / "sphere.obj");
    for (const auto& p : sphere) ball << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    for (const auto& f : sphereFaces) ball << "f " << f[0] + 1 << ' ' << f[1] + 1 << ' ' << f[2] + 1 << '\n';
    // The tag's stored form (big-endian words after the serial word): the
    // new tag's world values, the data folder "Drape", two items.
    std::vector<std::uint8_t> bytes(4, 0);
    const auto word = [&](std::uint32_t w) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(w >> shift));
    };
    const auto bits = [](float f) {
      std::uint32_t w;
      std::memcpy(&w, &f, sizeof w);
      return w;
    };
    word(kTagSignature);
    word(kTagVersion);
    word(0);
    word(5);
    for (char c : std::string("Drape")) bytes.push_back(std::uint8_t(c));
    for (std::uint32_t w : {1u, 0u, 10u, bits(500), bits(3), 1u, 4u, bits(0.1f)}) word(w);
    word(2);
    for (std::int32_t role : {kRoleCloth, kRoleDeflector}) {
      CVXItem item;
      item.Role = role;
      std::uint32_t words[kStoredItemWords];
      item.StoredWords(words);
      for (std::uint32_t w : words) word(w);
    }
    std::ofstream(folder / "tag.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void WriteCloth(const std::string& name, double level) const {
    std::ofstream cloth(folder / name);
    const double half = (side - 1) * edge / 2;
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) cloth << "v " << c * edge - half << ' ' << level << ' ' << r * edge - half << '\n';
    for (int r = 0; r + 1 < side; ++r)
      for (int c = 0; c + 1 < side; ++c) {
        const int i = r * side + c + 1;
        cloth << "f " << i << ' ' << i + side << ' ' << i + 1 << "\nf " << i + 1 << ' ' << i + side << ' '
              << i + side + 1 << '\n';
      }
  }
  std::string Arguments(const std::string& data, const std::string& clothFile, const std::string& mesh) const {
    const std::string f = folder.string();
    return "Veltrix.plm --element Cloth --data '" + f + "/" + data + "' --child Sheet '" + f + "/" + clothFile +
           "' --child Ball '" + f + "/sphere.obj' --range 0-23 --mesh '" + f + "/" + mesh + "' ";
  }
  // The nearest the sphere's faces come to its centre.
  double InscribedRadius() const {
    double nearest = radius;
    for (const auto& f : sphereFaces) {
      const auto& a = sphere[std::size_t(f[0])];
      const auto& b = sphere[std::size_t(f[1])];
      const auto& c = sphere[std::size_t(f[2])];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length > 0) nearest = std::min(nearest, std::fabs(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / length);
    }
    return nearest;
  }
};

std::vector<std::array<double, 3>> ObjVertices(const std::filesystem::path& file) {
  std::vector<std::array<double, 3>> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    std::array<double, 3> p{};
    if (words >> kind && kind == "v" && words >> p[0] >> p[1] >> p[2]) out.push_back(p);
  }
  return out;
}

// The baked file of the cloth (its file number 1) in the shared data folder.
std::filesystem::path StoredFile() {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("HOME")))
    if (entry.path().filename() == "1.gnm" && entry.path().parent_path().filename() == "Drape" &&
        entry.path().parent_path().parent_path().filename() == "Veltrix Files")
      return entry.path();
  return {};
}

// The top-level chunks of the walker's print of a baked file, and its FTIM
// frames.
struct WalkedFile {
  int status = -1;
  std::vector<std::string> top;
  std::vector<int> frames;
};

WalkedFile Walk(const std::filesystem::path& file) {
  WalkedFile out;
  const std::string command = "python3 '" CLOTH_TESTS_DIR "/gnm_walk.py' '" + file.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
    const std::string line(buffer);
    if (line.size() > 4 && line[0] != ' ') out.top.push_back(line.substr(0, 4));
    int frame = 0;
    if (const auto at = line.find("FTIM @"); at != std::string::npos)
      if (const auto f = line.find("frame ", at); f != std::string::npos && std::sscanf(line.c_str() + f, "frame %d", &frame) == 1)
        out.frames.push_back(frame);
  }
  out.status = pipe ? ::pclose(pipe) : -1;
  return out;
}

// The cloth child of a grid level above a ball deflector, played over the
// range 0 to 23 in the program's host: the run bakes every frame into the
// cloth's file, the cloth comes down onto the ball and no vertex ends inside
// it; the renderer's host shows the same last frame from the file (not a
// run of its own: its cloth child starts elsewhere).
TEST(ClothModuleTest, AClothPlayedOverASphereSettlesOnItAndTheRendererShowsTheStoredFrame) {
  DrapeScene scene;
  int status = -1;
  const std::string played = RunPluginRun(
      scene.Arguments("tag.bin", "cloth.obj", "played.obj") + "--save-data '" + (scene.folder / "baked.bin").string() +
          "' INIT ICHN LCHN PINF PLAY FINI",
      &status);
  ASSERT_TRUE(WIFEXITED(status)) << played;
  EXPECT_EQ(WEXITSTATUS(status), 0) << played;
  for (const char* line : {"child Sheet ", "child Ball ", "PINF -> true", "PLAY -> true", "FINI -> true"})
    EXPECT_NE(played.find(line), std::string::npos) << line << "\n" << played;
  EXPECT_EQ(played.find("alert"), std::string::npos) << played;

  const std::filesystem::path file = StoredFile();
  ASSERT_FALSE(file.empty());
  const WalkedFile walked = Walk(file);
  EXPECT_EQ(walked.status, 0);
  ASSERT_FALSE(walked.top.empty());
  EXPECT_EQ(walked.top.front(), "HEAD");
  EXPECT_EQ(std::count(walked.top.begin(), walked.top.end(), "FRAM"), 24);
  std::vector<int> expected(24);
  for (int f = 0; f < 24; ++f) expected[std::size_t(f)] = f;
  EXPECT_EQ(walked.frames, expected);

  const auto last = ObjVertices(scene.folder / "played.obj");
  ASSERT_EQ(last.size(), std::size_t(scene.side * scene.side));
  const double inscribed = scene.InscribedRadius();
  double lowest = 1e9, highest = -1e9;
  for (const auto& p : last) {
    EXPECT_GE(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), inscribed) << p[0] << ' ' << p[1] << ' ' << p[2];
    lowest = std::min(lowest, p[1]);
    highest = std::max(highest, p[1]);
  }
  // Fallen from its level onto the top of the ball, its edges hanging down
  // the sides.
  EXPECT_LT(highest, scene.height - 5);
  EXPECT_GT(highest, scene.radius);
  EXPECT_LT(lowest, scene.radius / 2);

  // The project as saved after the bake, reopened in the renderer and then
  // played again in the program: both show the stored frames.
  scene.WriteCloth("cloth_raised.obj", scene.height + 40);
  for (const char* host : {"--renderer", ""}) {
    const std::string shownRun = RunPluginRun(
        scene.Arguments("baked.bin", "cloth_raised.obj", "shown.obj") + host + " INIT ICHN LCHN PINF PLAY FINI", &status);
    ASSERT_TRUE(WIFEXITED(status)) << shownRun;
    EXPECT_EQ(WEXITSTATUS(status), 0) << shownRun;
    EXPECT_EQ(shownRun.find("alert"), std::string::npos) << shownRun;
    const auto shown = ObjVertices(scene.folder / "shown.obj");
    ASSERT_EQ(shown.size(), last.size()) << host << "\n" << shownRun;
    for (std::size_t i = 0; i < last.size(); ++i)
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(shown[i][k], last[i][k], 1e-4) << host << ' ' << i;
    EXPECT_EQ(Walk(file).top, walked.top) << host;
  }
}
#endif

}  // namespace
