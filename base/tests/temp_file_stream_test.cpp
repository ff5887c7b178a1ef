// Temporary files taken by two processes at once from the same counter.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/files/strm_file_stream.h"
#include "base/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(TempFileStreamTest, TwoProcessesNeverShareATemporaryFile) {
  ScratchFolder scratch;
  const Atlas::FS_Locator folder(scratch.Path().c_str());
  // Seeds the counter here, so that both children start from one number.
  Atlas::Strm_NewTempFile(folder);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      char start;
      if (::read(go[0], &start, 1) != 1) ::_exit(2);
      const char mark = char('a' + c);
      for (int i = 0; i < 200; ++i) {
        // Kept on purpose: the files must outlive the child.
        Atlas::Strm_TempFileStream* file = Atlas::Strm_NewTempFile(folder).release();
        for (int k = 0; k < 16; ++k) file->Write(&mark, 1);
        file->SetPosition(0);
        char back[16];
        file->Read(back, 16);
        if (std::string(back, 16) != std::string(16, mark)) ::_exit(3);
      }
      ::_exit(0);
    }
  }
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::close(go[0]);
  ::close(go[1]);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.Path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names.size(), 400u);
}

}  // namespace
