// The front end as a program: control files, the slave's requests, aborts,
// signals and modes, headless.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/fourcc.h"
#include "framework/image_codec/png_file.h"
#include "radeda_fixture.h"

// No request is set here, so the control file alone starts the render, and the program ends by
// itself afterwards.
TEST_F(RadedaRunTest, AJobWithoutASlaveIsRenderedAndDeleted) {
  WriteJob("message");
  const Run run = RunToEnd();
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(Exists(ControlFile()));
  // The result is read after the program has ended: the test holds the block itself, so what was
  // last written there is still in it.
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone);
  EXPECT_FALSE(r.rendererAttached);  // detached at the end
}

TEST_F(RadedaRunTest, RendererErrorsReachStandardErrorAndTheBlock) { ExpectRendererErrorsReported(); }

TEST_F(RadedaRunTest, DamagedControlFilesAreRenderErrorsAndStay) {
  WriteJob("message");
  const std::string job = ReadFile(ControlFile());
  // Three kinds of damage: no bytes at all, a job cut off after 20 bytes, and a PNG signature of 8
  // bytes followed by 200 of filler. The sizes 0, 20 and 208 tell the cases apart in the trace.
  const std::string damaged[] = {"", job.substr(0, 20), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x')};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the program starts.
    std::ofstream(ControlFile(), std::ios::binary) << bytes;
    const Run run = RunToEnd();
    EXPECT_EQ(run.status, 1);
    // A result of 0 means that standard error begins with the prefix, not just that it contains
    // it.
    EXPECT_EQ(run.errors.rfind("Radeda Error: ", 0), 0u) << run.errors;
    EXPECT_TRUE(Exists(ControlFile()));
    Rs_CameraBlockResult r;
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
  }
}

TEST_F(RadedaRunTest, ARequestWithoutAControlFileIsReported) {
  Rs_CameraBlock_AttachSlave(block_);
  Rs_CameraBlock_RequestRender(block_, true);
  const Run run = RunToEnd();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Radeda Error: The control file could not be opened: " + ControlFile()),
            std::string::npos)
      << run.errors;
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
  EXPECT_EQ(r.errorCode, -1);
  EXPECT_EQ(r.errorText.rfind("Radeda Error: The control file could not be opened: ", 0), 0u);
}

TEST_F(RadedaRunTest, TheCubeJobWritesItsPicture) {
  WriteJob("cube");
  const Run run = RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string png = JobFolder() + "cube.png";
  // The check by the outside tool runs only where the shell finds it; the decoding below is done
  // in either case.
  if (std::system("command -v pngcheck > /dev/null") == 0)
    EXPECT_EQ(std::system(("pngcheck -q '" + png + "' > /dev/null").c_str()), 0);
  FWDecodedImage image;
  std::string error;
  ASSERT_TRUE(FWReadPng(png, image, error)) << error;
  // These two stop the test on failure, because the index below, 60 * 160 + 80 = 9680, is the
  // centre only in a picture of 160 by 120.
  ASSERT_EQ(image.Width(), 160);
  ASSERT_EQ(image.Height(), 120);
  // The front face, red 200, green 40, blue 10, opaque, at the centre.
  const std::uint32_t centre = image.pixels[60 * 160 + 80];  // 0xAARRGGBB
  EXPECT_NEAR(int(centre >> 16 & 0xFF), 200, 1);
  EXPECT_NEAR(int(centre >> 8 & 0xFF), 40, 1);
  EXPECT_NEAR(int(centre & 0xFF), 10, 1);
  EXPECT_EQ(int(centre >> 24), 255);
}

TEST_F(RadedaRunTest, ASlaveDrivesRendersAbortsAndFollowsRequests) {
  Rs_CameraBlock_AttachSlave(block_);
  // A render long enough that the abort always comes while it runs.
  WriteJob("endless");
  // Kept to show later that the abort leaves the file byte for byte as it was.
  const std::string job = ReadFile(ControlFile());
  // Set before the program starts, which would otherwise take the control file as a job of its own
  // and quit after rendering it.
  Rs_CameraBlock_RequestRender(block_, true);
  const pid_t pid = Start();
  Rs_CameraBlockResult r;
  // The request is taken, and the progress text changes while it renders.
  ASSERT_TRUE(WaitFor([&] { return !Rs_CameraBlock_IsRenderRequested(block_); }, 20));
  // A set drops repeats, so two entries mean that the text really changed between two polls.
  std::set<std::string> texts;
  ASSERT_TRUE(WaitFor(
      [&] {
        Rs_CameraBlock_ReadResult(block_, r);
        if (!r.progressText.empty()) texts.insert(r.progressText);
        return texts.size() >= 2;
      },
      20));
  // An abort stops it and keeps the file.
  Rs_CameraBlock_SetAbort(block_, true);
  ASSERT_TRUE(WaitFor([&] { return Rs_CameraBlock_ReadResult(block_, r) != kRenderRunning; }, 20));
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderAborted);
  EXPECT_EQ(ReadFile(ControlFile()), job);
  // The next request renders in full: the abort of the last one is forgotten.
  WriteJob("slow");
  // Removed so that the picture found at the end can only come from a render after this point.
  std::filesystem::remove(JobFolder() + "cube.png");
  Rs_CameraBlock_SetAbort(block_, false);
  Rs_CameraBlock_RequestRender(block_, true);
  ASSERT_TRUE(WaitFor([&] { return !Rs_CameraBlock_IsRenderRequested(block_); }, 20));
  // A request set during the render is queued and runs right after it.  The
  // finished render took its control file with it, so the follow-up finds
  // none, says so, and the error ends the front end.
  WaitFor([] { return false; }, 0.3);
  Rs_CameraBlock_RequestRender(block_, true);
  // The flag falls only when the queued request is taken, after the running render is over, hence
  // the longer limit.
  ASSERT_TRUE(WaitFor([&] { return !Rs_CameraBlock_IsRenderRequested(block_); }, 30));
  const Run run = Wait(pid, 90);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(Exists(JobFolder() + "cube.png"));
  EXPECT_FALSE(Exists(ControlFile()));
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
  EXPECT_EQ(r.errorText.rfind("Radeda Error: The control file could not be opened: ", 0), 0u) << r.errorText;
  // The first and the last match are the same place, so the prefix is not printed twice: the abort
  // adds no error line beside that of the missing control file.
  EXPECT_EQ(run.errors.find("Radeda Error: "), run.errors.rfind("Radeda Error: ")) << run.errors;
}

TEST_F(RadedaRunTest, ASlaveOfAnotherFormatGetsAMessageAndNoRender) {
  Rs_CameraBlock_AttachSlave(block_);
  // Written after the attach, so that nothing the attach stores can replace it.
  block_.mem.Data()[kCBSlaveFormat] = 3;
  WriteJob("message");
  const pid_t pid = Start();
  // The program goes on running after the message, so its captured standard error is polled from
  // the file instead of taken from a finished run.
  EXPECT_TRUE(WaitFor(
      [&] {
        return ReadFile(scratch_ + "stderr.txt")
                   .find("Error: Incorrect shared memory block format (incompatible Kestrova Slave/Radeda)") !=
               std::string::npos;
      },
      20));
  // The predicate is never true, which makes this a plain pause of one second in which a wrongly
  // started render could show itself by deleting the control file.
  WaitFor([] { return false; }, 1);
  EXPECT_TRUE(Exists(ControlFile()));
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Exists(ControlFile()));
}

TEST_F(RadedaRunTest, WithNothingToDoItWaitsUntilTerminated) {
  const pid_t pid = Start();
  int status = 0;
  // With WNOHANG the call returns 0 while the child runs, so running out the two seconds is the
  // pass. Had the child ended, this call would already have reaped it.
  EXPECT_FALSE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 2));
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 20);
  EXPECT_EQ(run.status, 0) << run.errors;
}

TEST_F(RadedaRunTest, TerminatingDuringARenderAbortsIt) {
  WriteJob("endless");
  const std::string job = ReadFile(ControlFile());
  const pid_t pid = Start();
  Rs_CameraBlockResult r;
  // Progress text shows that the render is under way; a signal sent earlier could meet a program
  // still idle, which exits with 0 and not 1.
  ASSERT_TRUE(WaitFor(
      [&] {
        Rs_CameraBlock_ReadResult(block_, r);
        return !r.progressText.empty();
      },
      20));
  ::kill(pid, SIGTERM);
  const Run run = Wait(pid, 20);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(ReadFile(ControlFile()), job);
  EXPECT_EQ(block_.mem.Data()[kCBRendererAborted], 1);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderAborted);
}

TEST_F(RadedaRunTest, AControlFilePathOf1024BytesIsRefused) {
  std::string folder = JobFolder();
  while (folder.size() < 1000) folder += "deeper-folder-name/";
  std::filesystem::create_directories(folder);
  // The folder grows by 19 characters a step to at least 1000, and the filler brings the path to
  // 1100, or 1104 with the extension. The file name stays near 100 characters, short enough for
  // the file system to create it.
  const std::string path = folder + std::string(1100 - folder.size(), 'c') + ".ccn";
  // The file really exists, so the refusal comes from the length of its path and not from a failed
  // open.
  std::ofstream(path) << "x";
  const Run run = RunToEnd({path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Radeda Error: The control file path is too long"), std::string::npos) << run.errors;
  EXPECT_TRUE(Exists(path));
}
