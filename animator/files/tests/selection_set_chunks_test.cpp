// The selection sets in the project file: written in list order and read
// back in file order with their names, words and entries; an empty set, a
// deleted member and a damaged entry count.
#include "animator/files/selection_set_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection_set.h"
#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace project_test;

namespace {

// Selection sets and the references waiting to be resolved are global, so both are cleared after
// each test; otherwise sets of one test would be counted in the next.
class SelectionSetChunksTest : public ::testing::Test {
 protected:
  void SetUp() override { ProjectResolvers_Reset(); }
  void TearDown() override {
    SelectionSet_FreeAll();
    ProjectResolvers_Reset();
  }
  static SelectionSet* NewSet(const char* name, const std::vector<Element*>& members) {
    SelectionSet* set = SelectionSet_Create(nullptr);
    SelectionSet_SetName(set, FWDynamicString(name));
    SelectionSet_AddToList(nullptr, set);
    for (Element* e : members) SelectionSet_AddElement(set, e);
    return set;
  }
  static std::string Written() {
    Atlas::Strm_MemoryStream s;
    WriteSelectionSetList(s);
    return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
  }
  // Reads a whole 'slsl' FORM as the project reader hands it out.
  static void Read(const std::string& bytes) {
    Atlas::Strm_MemoryStream s;
    s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
    // Errors raised inside the walk pass through to the test, which is how the damage checks see
    // them.
    WalkChunks(s, ChunkWalkToEnd, [](const ProjectChunk& c, Atlas::Strm_Stream& b) {
      if (c.IsForm(Atlas::MakeFourCC("slsl"))) ReadSelectionSetList(b, c.size);
    });
  }
  static std::string Name(const SelectionSet* set) {
    FWDynamicString name;
    NamedEntry_GetName(set, name);
    return name.CString();
  }
  PlainKinds kinds_{{kKindLight, kKindCamera}};
  FeedbackScope ui_;
};

TEST_F(SelectionSetChunksTest, SetsComeBackInFileOrderWithTheirEntries) {
  EXPECT_TRUE(Written().empty()) << "no set: no FORM";
  Element* light1 = kinds_.Add(kKindLight);
  Element* light2 = kinds_.Add(kKindLight);
  Element* camera = kinds_.Add(kKindCamera);
  // The members are of two kinds and the light is the second one made, so both words of a
  // reference matter when they are looked up again.
  SelectionSet* rig = NewSet("Rig", {light2, camera});
  rig->sortRule = 2;
  rig->flags = 1;
  NewSet("Empty", {});
  NewSet("Keys", {light1});
  const std::string bytes = Written();
  ASSERT_FALSE(bytes.empty());
  // Searching from either name reaches the same 'data', so none lies between them.
  EXPECT_EQ(bytes.find("data", bytes.find("Empty")), bytes.find("data", bytes.find("Keys")))
      << "the empty set writes no 'data'";

  // Only the sets are freed. The elements stay, so the entries read back can be compared with the
  // same pointers.
  SelectionSet_FreeAll();
  Read(bytes);
  // Has to come before the members are looked at, as the file refers to elements by kind and
  // index.
  ResolveProjectReferences();
  ASSERT_EQ(SelectionSet_ListCount(), 3);
  // Places in the list and in a set count from 1.
  EXPECT_EQ(Name(SelectionSet_AtIndex(1)), "Rig");
  EXPECT_EQ(Name(SelectionSet_AtIndex(2)), "Empty");
  EXPECT_EQ(Name(SelectionSet_AtIndex(3)), "Keys");
  SelectionSet* read = SelectionSet_AtIndex(1);
  EXPECT_EQ(read->sortRule, 2);
  EXPECT_EQ(read->flags, 1u);
  ASSERT_EQ(SelectionSet_Count(read), 2);
  EXPECT_EQ(SelectionSet_At(read, 1), light2);
  EXPECT_EQ(SelectionSet_At(read, 2), camera);
  EXPECT_EQ(SelectionSet_Count(SelectionSet_AtIndex(2)), 0);
  EXPECT_EQ(SelectionSet_At(SelectionSet_AtIndex(3), 1), light1);
}

TEST_F(SelectionSetChunksTest, ADeletedMemberIsWrittenAsKindAndIndexZero) {
  SelectionSet* set = NewSet("Gone", {});
  // The entry still names a kind, but has no element and index 0. The writer has to put 0 for the
  // kind too instead of copying it.
  SelectionSet_AppendEntry(set, nullptr, kKindLight, 0);
  const std::string bytes = Written();
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  const auto word = [&](std::size_t at) { return Atlas::LoadBE32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at); };
  // Past the 8-byte chunk header and one leading word comes the kind, and 4 bytes later the index.
  EXPECT_EQ(word(data + 8 + 4), 0u) << "kind";
  EXPECT_EQ(word(data + 8 + 8), 0u) << "index";
}

// An entry count the set's body cannot hold is damage: the read fails
// before making room for it, and no part of that set joins the list.
TEST_F(SelectionSetChunksTest, AnEntryCountBeyondTheBodyFailsWithoutAHalfMadeSet) {
  Element* light = kinds_.Add(kKindLight);
  NewSet("First", {light});
  NewSet("Second", {light});
  const std::string whole = Written();
  std::string bytes = whole;
  const std::size_t second = bytes.find("Second");
  // The search starts at the second set's name, so the first set's count stays intact and that set
  // can still be read.
  const std::size_t datt = bytes.find("datt", second);
  ASSERT_NE(datt, std::string::npos);
  // Overwrites the count with 0x7FFFFFFF, high byte first, which is 2147483647 entries. No byte is
  // added or removed, so all chunk sizes stay right and only the count is wrong.
  for (int i = 0; i < 4; ++i) bytes[datt + 8 + std::size_t(i)] = i == 0 ? '\x7F' : '\xFF';
  SelectionSet_FreeAll();
  EXPECT_THROW(Read(bytes), Atlas::Strm_FormatErrorX);
  ASSERT_EQ(SelectionSet_ListCount(), 1) << "the first set was whole";
  EXPECT_EQ(Name(SelectionSet_AtIndex(1)), "First");

  // A body cut in the middle of an entry.
  SelectionSet_FreeAll();
  // Keeps the last 'data' header and 4 bytes of its body, while the sizes in the headers still
  // promise the rest.
  const std::string cut = whole.substr(0, whole.rfind("data") + 12);
  EXPECT_ANY_THROW(Read(cut));
  // The first set may have joined the list before the cut was reached; the cut one must not.
  EXPECT_LE(SelectionSet_ListCount(), 1);
}

}  // namespace
