/*
 * Checks that the list of model files is written in scene order, numbered from 1, and read back
 * with the same order and numbers. Writing also stores the new numbers in the elements. The test
 * then empties the scene and feeds the body of the written form to the reader, so what it finds
 * afterwards comes from the stream alone.
 */
#include "animator/files/model_file_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class ModelFileChunksTest : public ElementRecordTest {
 protected:
  // The scene is emptied after the base set-up, so that the test's own model files are the only
  // ones in the list.
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
};

TEST_F(ModelFileChunksTest, ModelFilesAreNumberedInListOrderAndReadBackNamedAfterTheirFiles) {
  Strm_MemoryStream none;
  WriteModelFileList(none);
  // With no model files not even an empty form is written.
  EXPECT_EQ(none.Size(), 0u);

  const char* paths[3] = {"/models/car.fact", "/models/tree.fact", "/other/house.fact"};
  for (int i = 0; i < 3; ++i) {
    auto* m = Make<ModelFileElement>(kKindModelFile);
    // The old numbers 10, 9 and 8 run against the list order, so keeping or sorting by them would
    // fail the check for 1, 2 and 3.
    m->list = 10 - i;
    Element_SetName(m, FWStr<63>("stale name"));
    const Atlas::FS_Locator file(paths[i]);
    ModelFile_SetFileSpec(m, &file);
  }
  Strm_MemoryStream first;
  WriteModelFileList(first);
  std::int32_t expected = 1;
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m))
    EXPECT_EQ(static_cast<ModelFileElement*>(m)->list, expected++);

  const TopChunk list = TopChunks(first).at(0);
  EXPECT_EQ(list.formType, "fobl");
  Strm_MemoryStream body;
  // Skips the form's id, size and type, four bytes each. The size in the header counts the type
  // too, hence the 4 taken off.
  body.Write(first.Data() + list.position + 12, list.size - 4);
  ElementList_DeleteAll();
  body.SetPosition(0);
  ReadModelFileList(body, body.Size(), 4500);
  std::vector<std::string> names;
  std::vector<std::int32_t> numbers;
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m)) {
    names.push_back(Element_NameString(m).CString());
    numbers.push_back(static_cast<ModelFileElement*>(m)->list);
  }
  // The names come from the last part of each path, so "stale name" must not return.
  EXPECT_EQ(names, (std::vector<std::string>{"car.fact", "tree.fact", "house.fact"}));
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
