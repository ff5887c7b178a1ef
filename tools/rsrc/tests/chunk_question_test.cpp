// The chunk reader's question comes from the base library's resource sources
// that every program carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"
#include "base/user_hooks.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

using Atlas::MakeFourCC;

// The wording is looked up while the compiled file is open, so the whole exchange with the readers
// runs before CloseResourceFile.
TEST(BaseResources, EmptyChunkQuestionNamesTheChunkAndItsForm) {
  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  const auto folder = std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "resources" / "base";
  const auto file = resource_test::WriteScratchFile(
      "base-questions.rsrc", Atlas::BuildResourceFile("base", Atlas::CompileResourceFolder(folder, encoders)));
  const int ref = OpenResourceFileByName(file.string());
  ASSERT_NE(ref, 0);

  std::vector<std::string> questions;
  UserHooks hooks;
  // Keeps the words of each question by pointer and length, and answers yes so that the reader
  // goes on instead of stopping at a refusal.
  hooks.askDecision = [&](const FWString& q) {
    questions.emplace_back(q.Data(), q.Length());
    return true;
  };
  const UserHooks saved = User_SetHooks(hooks);
  Atlas::Strm_MemoryStream s;
  // Beginning and ending the form with nothing between leaves a "MATL" form that holds no chunk,
  // which is the case that raises the question.
  ChunkBeginForm(s, MakeFourCC("MATL"));
  ChunkEnd(s);
  s.SetPosition(0);
  ChunkReader document(s);
  ASSERT_TRUE(document.Next());
  // This reader is confined to the form's contents and is told the outer chunk's id and form type,
  // the two names quoted in the question. Even after a yes, Next has nothing to return.
  ChunkReader contents(s, document.Size(), document.Id(), document.FormType());
  EXPECT_FALSE(contents.Next());
  User_SetHooks(saved);
  CloseResourceFile(ref);

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Nothing follows the chunk \"FORM\" of the form \"MATL\" in this document. Go on reading it?");
}

}  // namespace
