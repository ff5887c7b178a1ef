// The front end rendering through the renderer process: the real Rezaro_64
// and a scripted one, crashes, stopped processes, aborts, "WAIT", and that
// no shared object of a link outlives it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_reader.h"
#include "base/fourcc.h"
#include "framework/image_codec/png_file.h"
#include "radeda_fixture.h"

namespace {

namespace fs = std::filesystem;

class RadedaLinkTest : public RadedaRunTest {
 protected:
  void WriteScript(const std::vector<std::string>& lines) {
    std::ofstream out(RendererFolder() + "client-script.txt");
    for (const std::string& l : lines) out << l << "\n";
  }
  std::string ClientLog() { return ReadFile(RendererFolder() + "client-log.txt"); }
  std::int32_t Client() { return FindRunningAppByName((ProgramFolder() + "Rezaro_64").c_str()); }
  // Starts the installed Rezaro_64 by hand in the renderer folder.
  pid_t StartByHand() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, RendererFolder().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string path = ProgramFolder() + "Rezaro_64";
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Starts a long job and answers its renderer process once it shows progress.
  std::int32_t StartSlowJob(pid_t* pid) {
    *pid = Start();
    if (!WaitFor([&] { return ProgressShown(); }, 30)) return 0;
    return Client();
  }
  bool ProgressShown() {
    Rs_CameraBlockResult r;
    Rs_CameraBlock_ReadResult(block_, r);
    return !r.progressText.empty();
  }
};

TEST_F(RadedaLinkTest, AMessageJobRendersThroughTheProcessAndLeavesNothing) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("message");
  const pid_t pid = Start();
  const Run run = Wait(pid);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(Exists(ControlFile()));
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone);
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, RendererErrorsReadAsInProcess) {
  InstallWithProcess(REZARO_PATH);
  ExpectRendererErrorsReported();
}

TEST_F(RadedaLinkTest, AKilledProcessIsReportedAsCrashed) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("endless");
  const std::string job = ReadFile(ControlFile());
  pid_t pid = 0;
  const std::int32_t client = StartSlowJob(&pid);
  ASSERT_NE(client, 0);
  ::kill(client, SIGKILL);
  const Run run = Wait(pid, 30);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Radeda Error: Rezaro_64 is crashed"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadFile(ControlFile()), job);
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
  EXPECT_EQ(r.errorCode, -1);
  EXPECT_EQ(r.errorValue1, -105);
  EXPECT_EQ(r.errorValue2, -2);
  EXPECT_EQ(r.errorText, "Rezaro_64 is crashed");
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, AStoppedProcessIsEndedAfterTermination) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("endless");
  const std::string job = ReadFile(ControlFile());
  pid_t pid = 0;
  const std::int32_t client = StartSlowJob(&pid);
  ASSERT_NE(client, 0);
  ::kill(client, SIGSTOP);
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 40);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors.find("Radeda Error"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadFile(ControlFile()), job);
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderAborted);
  EXPECT_FALSE(CheckProcessRunning(client, nullptr));
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, AStoppedProcessIsEndedAfterTheSlavesAbort) {
  InstallWithProcess(REZARO_PATH);
  Rs_CameraBlock_AttachSlave(block_);
  WriteJob("endless");
  const std::string job = ReadFile(ControlFile());
  Rs_CameraBlock_RequestRender(block_, true);
  pid_t pid = 0;
  const std::int32_t client = StartSlowJob(&pid);
  ASSERT_NE(client, 0);
  ::kill(client, SIGSTOP);
  Rs_CameraBlock_SetAbort(block_, true);
  Rs_CameraBlockResult r;
  EXPECT_TRUE(WaitFor([&] { return Rs_CameraBlock_ReadResult(block_, r) != kRenderRunning; }, 40));
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderAborted);
  EXPECT_EQ(ReadFile(ControlFile()), job);
  // Ended and reaped while the front end goes on: no zombie is left.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(client)));
  EXPECT_TRUE(LinkLeftovers(pid).empty());
  ::kill(pid, SIGTERM);
  Wait(pid, 20);
}

TEST_F(RadedaLinkTest, LinkFailuresAreReportedAndLeaveNothing) {
  struct Case {
    const char* what;
    const char* process;
    const char* message;
  };
  const Case cases[] = {
      {"no process installed", nullptr, "Radeda Error: Cannot run Rezaro_64"},
      {"a process that ends before it attaches", "/bin/true", "An OS exception occurred inside Radeda."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ProgramFolder());
    InstallWithProcess(c.process);
    WriteJob("message");
    const pid_t pid = Start();
    const Run run = Wait(pid);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_TRUE(Exists(ControlFile()));
    EXPECT_TRUE(LinkLeftovers(pid).empty());
  }
}

TEST_F(RadedaLinkTest, AStaleProcessOfTheFolderIsEndedFirst) {
  InstallWithProcess(SCRIPTED_CLIENT_PATH);
  WriteScript({"HOLD"});
  const pid_t stale = StartByHand();
  int status = 0;
  ASSERT_EQ(::waitpid(stale, &status, WUNTRACED), stale);
  ASSERT_TRUE(WIFSTOPPED(status));
  WriteScript({"PING", "ENDR 1"});
  WriteJob("message");
  const Run run = RunToEnd();
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(::waitpid(stale, &status, 0), stale);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(ClientLog().find("ENDR CONT 0"), std::string::npos) << ClientLog();
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone);
}

TEST_F(RadedaLinkTest, WaitServesAProcessStartedByHand) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("message");
  const pid_t pid = Start({"wait"});
  ASSERT_TRUE(WaitFor([&] { return !LinkLeftovers(pid).empty(); }, 20));
  const pid_t client = StartByHand();
  const Run run = Wait(pid);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(Exists(ControlFile()));
  int status = 0;
  ASSERT_EQ(::waitpid(client, &status, 0), client);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, WaitWithoutAProcessEndsOnTermination) {
  InstallWithProcess(REZARO_PATH);
  WriteJob("message");
  const pid_t pid = Start({"WAIT"});
  ASSERT_TRUE(WaitFor([&] { return !LinkLeftovers(pid).empty(); }, 20));
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Radeda Error: Cannot run Rezaro_64"), std::string::npos) << run.errors;
  EXPECT_TRUE(Exists(ControlFile()));
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

// A process may write its first request the moment it is let in: the host
// has done all its writing into the block by then, however slowly it runs.
TEST_F(RadedaLinkTest, TheHostLeavesTheBlockToTheProcessOnceItLetsItIn) {
  InstallWithProcess(SCRIPTED_CLIENT_PATH);
  WriteScript({"KEEP 500", "CAPI 221", "ENDR 1"});
  WriteJob("message");
  const pid_t pid = Start();
  const Run run = Wait(pid);
  EXPECT_NE(ClientLog().find("connected\nKEEP kept\n"), std::string::npos) << ClientLog();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("An OS exception occurred inside Radeda."), std::string::npos) << run.errors;
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, ScriptedRequestsAreAnsweredAndBounded) {
  InstallWithProcess(SCRIPTED_CLIENT_PATH);
  // The preview is 240 x 180 pixels of 4 bytes: 172800 bytes.
  WriteScript({"MOVE 960 16", "MOVE 172800 4", "MOVE 0 47133", "MOVE 172798 4", "CODE ZZZZ", "WAKE", "PING",
               "PING", "DIAG", "RETR hello", "RETRFULL", "TASK", "ENDR 1"});
  WriteJob("message");
  const pid_t pid = Start();
  const Run run = Wait(pid);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string log = ClientLog();
  const char* expected[] = {"MOVE CONT 0\nMOVE CONT 0\nMOVE CONT 0\nMOVE CONT 0\n", "CODE CONT 0\n",
                            "PING CONT 0\nPING CONT 0\n", "diag2 [  pings = 2  ]\n", "RETR CONT 0\n",
                            "RETRFULL CONT 0\n", "TASK CONT 0\n", "ENDR CONT 0\n", "done\n"};
  for (const char* line : expected) EXPECT_NE(log.find(line), std::string::npos) << line << log;
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone);
  EXPECT_TRUE(LinkLeftovers(pid).empty());
}

TEST_F(RadedaLinkTest, TheProcessesEndingsReadAsTheirTexts) {
  InstallWithProcess(SCRIPTED_CLIENT_PATH);
  struct Case {
    std::vector<std::string> script;
    std::string message;
  };
  const Case cases[] = {
      {{"ENDR 0"}, "Radeda Error: The control file could not be opened: "},
      {{"EROR"}, "Radeda Error: Unknown error -1"},
      // A host call the host does not know: answered, served to its end, failed.
      {{"CAPI 221", "ENDR 1"}, "An OS exception occurred inside Radeda."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(RendererFolder() + "client-log.txt");
    WriteScript(c.script);
    WriteJob("message");
    const pid_t pid = Start();
    const Run run = Wait(pid);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_NE(ClientLog().find("done"), std::string::npos) << ClientLog();
    if (c.script.front() == "CAPI 221") EXPECT_NE(ClientLog().find("CAPI CONT 0"), std::string::npos);
    EXPECT_TRUE(LinkLeftovers(pid).empty());
  }
}

}  // namespace

namespace {

TEST_F(RadedaLinkTest, BothRoutesWriteTheSamePicture) {
  WriteJob("cube");
  Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string inProcess = ReadFile(JobFolder() + "cube.png");
  ASSERT_FALSE(inProcess.empty());
  fs::remove(JobFolder() + "cube.png");
  InstallWithProcess(REZARO_PATH);
  WriteJob("cube");
  run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(ReadFile(JobFolder() + "cube.png") == inProcess);
}

// The frames' checksums, without the time-stamp lines.
std::string FrameSums(const std::string& movie) {
  const std::string all = ToolOutput("ffmpeg", "-v error -i '" + movie + "' -f framemd5 -");
  std::string sums;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\n', at);
    const std::string line = all.substr(at, end - at);
    if (!line.empty() && line[0] != '#') sums += line.substr(line.rfind(',') + 1) + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return sums;
}

TEST_F(RadedaLinkTest, BothRoutesWriteTheSameMovie) {
  WriteJob("cube");
  Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  WriteJob("movie");
  run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string movie = JobFolder() + "movie.mov";
  ASSERT_TRUE(Exists(movie));
  EXPECT_FALSE(Exists(JobFolder() + "ImageQT.temp"));
  const std::string probed = ToolOutput(
      "ffprobe", "-v error -select_streams v:0 -show_entries stream=codec_name,width,height,nb_frames,time_base "
                 "-show_entries packet=duration -of csv=p=0 '" + movie + "'");
  if (!probed.empty()) EXPECT_EQ(probed, "100\n100\n100\nqtrle,160,120,1/3000,3\n");
  const std::string sums = FrameSums(movie);
  const std::size_t inProcessBytes = ReadFile(movie).size();
  // The last frame decodes to the picture the same job writes as a PNG.
  const std::string frames =
      ToolOutput("ffmpeg", "-v error -i '" + movie + "' -pix_fmt rgb24 -f rawvideo -");
  if (!frames.empty()) {
    constexpr std::size_t kFrameBytes = 160 * 120 * 3;
    ASSERT_EQ(frames.size(), 3 * kFrameBytes);
    // The PNG keeps its alpha; the movie at depth 24 lays it over the
    // job's black background, c × a >> 8.
    const std::string rgba =
        ToolOutput("ffmpeg", "-v error -i '" + JobFolder() + "cube.png' -pix_fmt rgba -f rawvideo -");
    ASSERT_EQ(rgba.size(), 160u * 120 * 4);
    std::string flat;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const unsigned a = static_cast<unsigned char>(rgba[i + 3]);
      for (int c = 0; c < 3; ++c) {
        const unsigned v = static_cast<unsigned char>(rgba[i + c]);
        flat.push_back(static_cast<char>(a == 255 ? v : (v * a) >> 8));
      }
    }
    EXPECT_TRUE(frames.substr(2 * kFrameBytes) == flat);
  }
  fs::remove(movie);
  InstallWithProcess(REZARO_PATH);
  WriteJob("movie");
  const pid_t pid = Start();
  run = Wait(pid);
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(Exists(movie));
  // The temporary block of the pixels is gone with the link's other objects.
  EXPECT_TRUE(LinkLeftovers(pid).empty());
  EXPECT_FALSE(Exists(JobFolder() + "ImageQT.temp"));
  EXPECT_EQ(FrameSums(movie), sums);
  // The movies differ only in their time stamps.
  EXPECT_EQ(ReadFile(movie).size(), inProcessBytes);
}

}  // namespace

namespace {

// A shader whose custom data holds a graph: in-process the library binds the
// same slots, and the renderer's graph request answers the same, as in the
// renderer process.
TEST_F(RadedaLinkTest, BothRoutesBindCustomShaderDataAlike) {
  WriteJob("custom");
  Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string inProcess = ReadFile(JobFolder() + "cubes.png");
  ASSERT_FALSE(inProcess.empty());
  // The cubes' faces are the graph's grey at 0.25, not the shader's red of
  // a slot left unbound.
  const std::string rgb =
      ToolOutput("ffmpeg", "-v error -i '" + JobFolder() + "cubes.png' -pix_fmt rgb24 -f rawvideo -");
  if (!rgb.empty()) {
    ASSERT_EQ(rgb.size(), 160u * 120 * 3);
    const int grey = static_cast<int>(0.15625f * 255 + 0.5f);
    for (int x : {80 - 30, 80 + 30}) {
      const std::size_t at = 3 * (std::size_t(60) * 160 + std::size_t(x));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<unsigned char>(rgb[at + k]), grey, 1) << x << " " << k;
    }
  }
  fs::remove(JobFolder() + "cubes.png");
  InstallWithProcess(REZARO_PATH);
  WriteJob("custom");
  run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(ReadFile(JobFolder() + "cubes.png") == inProcess);
}

// A shader reading the vertices of the facet it shades: in process and
// through the renderer process, with ray tracing on and off, it reads them
// in camera space, and the pictures agree to a grey level.
TEST_F(RadedaLinkTest, BothRoutesGiveAShaderCameraSpaceVertices) {
  auto render = [&](const std::string& kind) {
    WriteJob(kind);
    const Run run = RunToEnd();
    EXPECT_EQ(run.status, 0) << kind << run.errors;
    FWDecodedImage image;
    std::string error;
    EXPECT_TRUE(FWReadPng(JobFolder() + "vertex.png", image, error)) << kind << ": " << error;
    fs::remove(JobFolder() + "vertex.png");
    return image.pixels;
  };
  auto agree = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const char* what) {
    ASSERT_EQ(a.size(), 160u * 120) << what;
    ASSERT_EQ(b.size(), a.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (int shift : {0, 8, 16}) {
        const int x = int(a[i] >> shift & 255), y = int(b[i] >> shift & 255);
        ASSERT_LE(std::abs(x - y), 1) << what << ": pixel " << i << " shift " << shift;
      }
  };
  const std::vector<std::uint32_t> scanline = render("vertex"), traced = render("vertex_traced");
  agree(scanline, traced, "in process");
  // The front face of the right cube is a grey, not red nor white.
  ASSERT_EQ(scanline.size(), 160u * 120);
  const std::uint32_t front = scanline[60 * 160 + 99];
  EXPECT_EQ(front >> 16 & 255, front & 255);
  EXPECT_GT(front & 255, 100u);
  EXPECT_LT(front & 255, 250u);
  InstallWithProcess(REZARO_PATH);
  const std::vector<std::uint32_t> processScanline = render("vertex"), processTraced = render("vertex_traced");
  agree(processScanline, processTraced, "through the renderer process");
  agree(processScanline, scanline, "both routes");
}

// A GI frame of an 8 x 8 sample area: both routes render the same picture.
TEST_F(RadedaLinkTest, BothRoutesAnswerAGIFrameAlike) {
  WriteJob("gi");
  const Run inProcess = RunToEnd();
  ASSERT_EQ(inProcess.status, 0) << inProcess.errors;
  const std::string picture = ReadFile(JobFolder() + "gi.png");
  ASSERT_FALSE(picture.empty());
  fs::remove(JobFolder() + "gi.png");
  InstallWithProcess(REZARO_PATH);
  WriteJob("gi");
  const Run process = RunToEnd();
  ASSERT_EQ(process.status, 0) << process.errors;
  EXPECT_EQ(process.errors, inProcess.errors);
  EXPECT_TRUE(ReadFile(JobFolder() + "gi.png") == picture);
}

// A movie job that ends with a sound file added and the movie made an object
// movie: both routes give the same frames, sound and navigation.
TEST_F(RadedaLinkTest, BothRoutesFinishAMovieWithSoundAndNavigation) {
  struct Finished {
    std::string sums;
    std::vector<Atlas::Mov_UserItem> user;
    std::vector<std::uint8_t> sound;
  };
  auto finished = [&]() {
    Finished f;
    const std::string movie = JobFolder() + "movie.mov";
    f.sums = FrameSums(movie);
    Atlas::Strm_FileStream in(Atlas::FS_Locator(movie.c_str()), Atlas::kStrmRead);
    Atlas::Mov_Reader reader(in);
    f.user = reader.UserData();
    for (const Atlas::Mov_Track& t : reader.Tracks())
      if (t.mediaType == Atlas::kMov_Sound && !t.chunkFirstSample.empty()) reader.ReadChunk(t, 0, f.sound);
    return f;
  };
  WriteJob("finish");
  Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const Finished inProcess = finished();
  ASSERT_EQ(inProcess.user.size(), 2u);
  EXPECT_EQ(inProcess.user[0].type, Atlas::MakeFourCC("NAVG"));
  EXPECT_EQ(inProcess.user[1].type, Atlas::MakeFourCC("ctyp"));
  ASSERT_EQ(inProcess.sound.size(), 8000u);  // the first half second, big-endian
  EXPECT_EQ(Atlas::LoadBE16(&inProcess.sound[2 * 100]), 700);
  fs::remove(JobFolder() + "movie.mov");
  InstallWithProcess(REZARO_PATH);
  WriteJob("finish");
  run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const Finished process = finished();
  EXPECT_EQ(process.sums, inProcess.sums);
  EXPECT_EQ(process.user, inProcess.user);
  EXPECT_EQ(process.sound, inProcess.sound);
}

// A QuickTime VR scene job (four quarters, 'QTVR', 'DELT'): both routes give
// the same tiles and panorama, and leave neither the views nor "Temp_Movie".
TEST_F(RadedaLinkTest, BothRoutesMakeTheSameSceneMovie) {
  struct Scene {
    std::vector<std::vector<std::uint32_t>> tiles;
    std::vector<std::vector<std::uint8_t>> descriptions;
    std::vector<Atlas::Mov_UserItem> user;
  };
  auto scene = [&]() {
    Scene s;
    Atlas::Strm_FileStream in(Atlas::FS_Locator((JobFolder() + "scene.mov").c_str()), Atlas::kStrmRead);
    Atlas::Mov_Reader reader(in);
    for (const Atlas::Mov_Track& t : reader.Tracks()) s.descriptions.insert(s.descriptions.end(),
                                                                          t.storedDescriptions.begin(),
                                                                          t.storedDescriptions.end());
    const Atlas::Mov_Track& image = reader.Tracks().at(0);
    for (std::uint32_t t = 0; t < image.ReachableSamples(); ++t) {
      Atlas::Mov_Frame tile;
      Atlas::Mov_DecodeFrameAt(reader, image, std::uint64_t(t) * 60, Atlas::Mov_SizeLimits{}, tile);
      s.tiles.push_back(tile.pixels);
    }
    s.user = reader.UserData();
    return s;
  };
  WriteJob("scene");
  Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const Scene inProcess = scene();
  ASSERT_EQ(inProcess.tiles.size(), 24u);
  ASSERT_EQ(inProcess.descriptions.size(), 2u);
  EXPECT_EQ(Atlas::LoadBE32(&inProcess.descriptions[1][4]), Atlas::MakeFourCC("pano"));
  EXPECT_FALSE(Exists(JobFolder() + "views.img"));
  EXPECT_FALSE(Exists(JobFolder() + "Temp_Movie"));
  fs::remove(JobFolder() + "scene.mov");
  InstallWithProcess(REZARO_PATH);
  WriteJob("scene");
  run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const Scene process = scene();
  EXPECT_EQ(process.tiles, inProcess.tiles);
  EXPECT_EQ(process.descriptions, inProcess.descriptions);
  EXPECT_EQ(process.user, inProcess.user);
  EXPECT_FALSE(Exists(JobFolder() + "views.img"));
  EXPECT_FALSE(Exists(JobFolder() + "Temp_Movie"));
}

}  // namespace
