/*
 * Checks how the element hierarchy is written to and read from a project: single records, whole
 * lists, the older list form and the global order of the elements. The tests fill a memory stream,
 * either with the program's writers or chunk by chunk for layouts that are only read, then move to
 * the body of the outer FORM and hand its size to a reader. Records name elements by kind and a
 * number counted from one, so the result depends on which elements are in the scene at that
 * moment. State is usually changed between writing and reading, so that a match must come from the
 * stream. Doubles for alerts and auto look record what the readers ask of those services.
 */
#include "animator/files/hierarchy_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animator/rigging/auto_look_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"
#include "base/user_hooks.h"

namespace {

// Keeps the alerts for the tests to inspect and answers every question in the negative, so that no
// test waits for a user.
class RecordingFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    // The text is copied into a string of its own, so it can be compared after the caller's text
    // has gone.
    alerts.push_back({kind, std::string(text.CString())});
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::pair<std::int16_t, std::string>> alerts;
};

// Stands in for the auto look service and notes for which element a constraint was made and which
// targets it got, in order of arrival.
class AutoLookDouble : public AutoLookServices {
 public:
  Atlas::ObjectNode* AutoLook_Create(Element* element) override {
    owner = element;
    return &node;
  }
  void AutoLook_AddTarget(Atlas::ObjectNode* constraint, Element* target) override {
    // Only targets added to the node handed out above are noted, so a reader that passed on some
    // other constraint would leave the list empty.
    if (constraint == &node) targets.push_back(target);
  }
  // One node serves every request: a second creation would answer the same node and overwrite the
  // owner. It belongs to the double and is not allocated per call.
  Atlas::ObjectNode node;
  Element* owner = nullptr;
  std::vector<Element*> targets;
};

// Writes a chunk of two 32-bit words, eight bytes of content. The array type takes only
// identifiers of four characters plus the terminating zero. In 'type' and 'prnt' chunks the words
// are an element's kind and its number within that kind.
void WriteWordsChunk(Atlas::Strm_MemoryStream& s, const char (&id)[5], std::int32_t a, std::int32_t b) {
  ChunkScope chunk(s, Atlas::MakeFourCC(id));
  Atlas::Strm_Write32(s, std::uint32_t(a));
  Atlas::Strm_Write32(s, std::uint32_t(b));
  chunk.Complete();
}

// Cameras (kind 1) and groups (kind 5), all full elements.
class HierarchyChunksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;
  void SetUp() override {
    // The registry is emptied and the kinds registered before any element is made, so the
    // numbering within each kind starts afresh for every test.
    Element_ResetRegistry();
    Element_RegisterKind(1);
    Element_RegisterKind(5);
    // The camera comes first, which puts the groups at indices 1 to 3 of the vector, the same
    // numbers that records use for them.
    for (int kind : {1, 5, 5, 5}) {
      auto* e = new Element;
      Element_InitFull(e, kind);
      Element_AddToScene(e);
      elements_.push_back(e);
    }
    UserFeedback::Install(&feedback_);
    AutoLook::Install(&autoLook_);
  }
  void TearDown() override {
    // The doubles are members of the fixture, so the services must stop pointing at them before
    // the fixture is destroyed.
    UserFeedback::Install(nullptr);
    AutoLook::Install(nullptr);
    for (Element* e : elements_) {
      // An element leaves the scene list before it is deleted, so the list never links to freed
      // memory.
      ElementList_Remove(e);
      delete e;
    }
    Element_ResetRegistry();
  }
  Element* Camera() { return elements_[0]; }
  // Takes 1 to 3, the number a record would give the group; 0 would answer the camera.
  Element* Group(int n) { return elements_[std::size_t(n)]; }

  // Puts the stream at the body of the FORM just written (after its type)
  // and answers the body's size.
  static std::uint32_t Body(Atlas::Strm_MemoryStream& s) {
    // The header is 'FORM' at 0, the size at 4 and the type at 8, so the content starts at 12. The
    // stored size includes the four bytes of the type: a stored 20 leaves 16 bytes to read.
    s.SetPosition(4);
    const std::uint32_t size = Atlas::Strm_Read32(s) - 4;
    s.SetPosition(12);
    return size;
  }

  std::vector<Element*> elements_;
  RecordingFeedback feedback_;
  AutoLookDouble autoLook_;
};

TEST_F(HierarchyChunksTest, ARecordWrittenAndReadBackRestoresTheElement) {
  Element* e = Group(2);
  Atlas::ObjectNodeSetParent(e, Camera());
  e->linkMode = 3;
  e->optionWord = 1u << 6 | 1u << 15;
  e->depth = 1;
  e->descendantCount = 4;
  e->link.loff[1] = 2.5;
  e->link.pres[0] = 3;
  e->link.restMatrix.m[0][1] = 0.5;
  e->joint.jointType = 0x8005;
  e->joint.rmax[2] = 45;
  e->joint.grvt[1] = -9.81;
  e->transform.m[0].m[3][0] = 12;

  Atlas::Strm_MemoryStream s;
  WriteHierarchyRecord(s, e);
  // The old attachment FORMs are read only: a record never carries them.
  const std::string written(reinterpret_cast<const char*>(s.Data()), s.GetSize());
  EXPECT_EQ(written.find("atch"), std::string::npos);
  EXPECT_EQ(written.find("auro"), std::string::npos);
  // The copies are taken before the element is reset, since they are what the values read back are
  // compared with.
  const HierarchyLink link = e->link;
  const JointConstraint joint = e->joint;
  HierarchyLinkInit(&e->link);
  JointConstraintInit(&e->joint, 0);
  Atlas::ObjectNodeSetParent(e, nullptr);
  e->transform.m[0].SetIdentity();
  e->linkMode = 1;
  e->depth = e->descendantCount = 0;

  std::uint32_t size = Body(s);
  EXPECT_EQ(ReadHierarchyRecord(s, size, 4500), e);
  // The reader must stop exactly at the end of the record; otherwise the next record in a list
  // would be read from the wrong place.
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(Element_GetParent(e), Camera());
  EXPECT_EQ(e->linkMode, 3);
  EXPECT_EQ(e->depth, 1);
  EXPECT_EQ(e->descendantCount, 4);
  EXPECT_EQ(e->optionWord, 1u << 6 | 1u << 15);
  EXPECT_EQ(std::memcmp(&e->link, &link, sizeof link), 0);
  EXPECT_EQ(e->joint.jointType, joint.jointType);
  EXPECT_EQ(e->joint.rmax[2], 45);
  // -9.81 has no exact binary form, so plain equality shows that the value is not rounded on its
  // way through the file.
  EXPECT_EQ(e->joint.grvt[1], -9.81);
  EXPECT_EQ(e->transform.m[0].m[3][0], 12);
  EXPECT_TRUE(feedback_.alerts.empty());
}

TEST_F(HierarchyChunksTest, OptionWordsByFileVersion) {
  struct Case {
    std::int32_t version;
    // The same bytes are read under three versions, with bits 0 and 14 in the file and only bit 20
    // in the element. Bit 20 survives each time, bit 14 is taken from the file at 3010 and 100 but
    // not at 4500, and at 100 bit 31 is set although neither side had it.
    std::uint32_t expected;
  } cases[] = {
      {4500, 1u << 0 | 1u << 20},           // bit 14 of the file is not taken, bit 20 is the element's
      {3010, 1u << 0 | 1u << 14 | 1u << 20},
      {100, 1u << 0 | 1u << 14 | 1u << 20 | 1u << 31},
  };
  for (const Case& c : cases) {
    Element* e = Group(1);
    e->optionWord = 1u << 0 | 1u << 14;
    Atlas::Strm_MemoryStream s;
    WriteHierarchyRecord(s, e);
    e->optionWord = 1u << 20;
    std::uint32_t size = Body(s);
    ReadHierarchyRecord(s, size, c.version);
    EXPECT_EQ(e->optionWord, c.expected) << c.version;
  }
}

TEST_F(HierarchyChunksTest, AMergeHangsElementsWithoutParentUnderTheDefault) {
  Atlas::ObjectNodeSetParent(Group(2), Group(1));
  Atlas::Strm_MemoryStream s;
  WriteHierarchyList(s);
  // The link is undone after writing, so group 2 can only get back under group 1 through the list.
  // Having a parent there, it must not be hung under the default.
  Atlas::ObjectNodeSetParent(Group(2), nullptr);
  std::uint32_t size = Body(s);
  ReadHierarchyList(s, size, Group(3), 4500);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(Element_GetParent(Group(2)), Group(1));
  EXPECT_EQ(Element_GetParent(Camera()), Group(3));
  EXPECT_EQ(Element_GetParent(Group(1)), Group(3));
}

TEST_F(HierarchyChunksTest, ARecordOfAMissingElementAlertsAndChangesNothing) {
  Element* e = Group(3);
  // The value 7 goes into the record and would show up in group 1 or 2 if the record were applied
  // to the wrong element.
  e->link.loff[0] = 7;
  Atlas::Strm_MemoryStream s;
  WriteHierarchyRecord(s, e);  // group 3
  // The record already holds the number 3 from when it was written. With only two groups left,
  // that number finds nothing.
  ElementList_Remove(e);       // now groups 1 and 2 only
  Group(1)->link.loff[0] = 1;
  std::uint32_t size = Body(s);
  EXPECT_EQ(ReadHierarchyRecord(s, size, 4500), nullptr);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].first, kAlertCaution);
  EXPECT_NE(feedback_.alerts[0].second.find("element 3 of kind 5"), std::string::npos) << feedback_.alerts[0].second;
  EXPECT_EQ(Group(1)->link.loff[0], 1);
  EXPECT_EQ(Group(2)->link.loff[0], 0);
  // Put back so that the teardown, which removes every element from the scene, finds it there.
  Element_AddToScene(e);
}

TEST_F(HierarchyChunksTest, TheGlobalOrderFollowsTheNamesThatExist) {
  auto order = [] {
    std::vector<Element*> out;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
    return out;
  };
  const std::vector<Element*> before = order();
  Atlas::Strm_MemoryStream none;
  {
    FormScope form(none, Atlas::MakeFourCC("ulst"));
    ChunkScope type(none, Atlas::MakeFourCC("type"));
    // Kind 5, number 9: the entry names no element, so the reader has nothing to place and the
    // order must stay as it was.
    Atlas::Strm_Write32(none, 5);
    Atlas::Strm_Write32(none, 9);  // no ninth group
    type.Complete();
    form.Complete();
  }
  std::uint32_t size = Body(none);
  ReadElementOrder(none, size);
  EXPECT_EQ(order(), before);

  // Written, moved, read: the written order comes back.
  Atlas::Strm_MemoryStream s;
  WriteElementOrder(s);
  // The camera goes from first to last. The check after it makes sure that the order really
  // changed, as the final comparison would otherwise prove nothing.
  ElementList_MoveAfter(Camera(), Group(3));
  ASSERT_NE(order(), before);
  size = Body(s);
  ReadElementOrder(s, size);
  EXPECT_EQ(order(), before);
}

// The question about an empty list names that list, not the chunk read last
// inside the list before it.
TEST_F(HierarchyChunksTest, AnEmptyOrderListAsksAboutItself) {
  std::vector<std::string> questions;
  UserHooks hooks;
  // Answering true means going on with reading. The text is kept so that the test can see which
  // list the question was about.
  hooks.askDecision = [&](const FWString& q) {
    questions.emplace_back(q.Data(), q.Length());
    return true;
  };
  // The hooks are shared by the whole program, and this one refers to local variables, so the
  // earlier hooks are put back before the test ends.
  const UserHooks saved = User_SetHooks(hooks);
  Atlas::Strm_MemoryStream s;
  WriteElementOrder(s);
  ReadElementOrder(s, Body(s));
  // A size of zero is the empty list. The complete list read just before asks nothing, so the
  // single question must come from this call, and it must name the 'FORM' of 'ulst' instead of a
  // chunk inside that list.
  ReadElementOrder(s, 0);
  User_SetHooks(saved);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Nothing follows the chunk \"FORM\" of the form \"ulst\" in this document. Go on reading it?");
}

TEST_F(HierarchyChunksTest, ShortMatricesAndOldAutoLookRecords) {
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, Atlas::MakeFourCC("oelm"));
    {
      ChunkScope type(s, Atlas::MakeFourCC("type"));
      Atlas::Strm_Write32(s, 5);
      Atlas::Strm_Write32(s, 1);
      type.Complete();
    }
    {
      ChunkScope matrix(s, Atlas::MakeFourCC("mdng"));
      // Five doubles fill the first row with 10 to 13 and put 14 at the start of the second. The
      // eleven elements after that are not in the file.
      for (int i = 0; i < 5; ++i) Atlas::Strm_WriteDouble(s, 10 + i);
      Atlas::Strm_Write32(s, 0xDEAD);  // half a double: skipped
      matrix.Complete();
    }
    {
      // The targets come in two layouts: 'lapa' inside an 'ivla' form names camera 1, and a 'laky'
      // chunk names group 2.
      FormScope look(s, Atlas::MakeFourCC("loka"));
      {
        FormScope ivla(s, Atlas::MakeFourCC("ivla"));
        ChunkScope target(s, Atlas::MakeFourCC("lapa"));
        Atlas::Strm_Write32(s, 1);
        Atlas::Strm_Write32(s, 1);
        target.Complete();
        ivla.Complete();
      }
      {
        ChunkScope key(s, Atlas::MakeFourCC("laky"));
        Atlas::Strm_Write32(s, 5);
        Atlas::Strm_Write32(s, 2);
        // These bytes follow the two target words in the same chunk; the reader must get past them
        // to end at the right place.
        for (int i = 0; i < 48; ++i) Atlas::Strm_Write8(s, 0);
        key.Complete();
      }
      look.Complete();
    }
    form.Complete();
  }
  // Set to something other than the identity beforehand, so the check for 1 shows that the rest of
  // the matrix is reset and not left as it was.
  Group(1)->transform.m[0].m[2][2] = 5;
  std::uint32_t size = Body(s);
  EXPECT_EQ(ReadHierarchyRecord(s, size, 4500), Group(1));
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  const Atlas::Matrix4& m = Group(1)->transform.m[0];
  EXPECT_EQ(m.m[0][0], 10);
  EXPECT_EQ(m.m[1][0], 14);
  EXPECT_EQ(m.m[1][1], 1);  // the identity where the chunk ended
  EXPECT_EQ(m.m[2][2], 1);
  EXPECT_EQ(autoLook_.owner, Group(1));
  // The targets arrive in file order, first the one from 'lapa' and then the one from 'laky'.
  EXPECT_EQ(autoLook_.targets, (std::vector<Element*>{Camera(), Group(2)}));
}

// 'oelm' records whose parents name the element itself or one of its
// descendants: the parent words must never close a circle, or every walk up
// the hierarchy runs for ever.
TEST_F(HierarchyChunksTest, ParentsThatWouldCloseACircleAreLeftOut) {
  auto record = [](Atlas::Strm_MemoryStream& s, std::int32_t index, std::int32_t parentIndex) {
    FormScope form(s, Atlas::MakeFourCC("oelm"));
    WriteWordsChunk(s, "type", 5, index);
    WriteWordsChunk(s, "prnt", 5, parentIndex);
    form.Complete();
  };
  Atlas::Strm_MemoryStream s;
  {
    FormScope list(s, Atlas::MakeFourCC("olst"));
    record(s, 1, 2);  // group 1 under group 2
    record(s, 2, 1);  // and group 2 under group 1
    record(s, 3, 3);  // group 3 under itself
    list.Complete();
  }
  std::uint32_t size = Body(s);
  ReadHierarchyList(s, size, nullptr, 4500);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  // The first record is accepted because nothing contradicts it yet. The second would make group 2
  // a child of its own child, and the third names the element itself, so both of those groups stay
  // without a parent.
  EXPECT_EQ(Element_GetParent(Group(1)), Group(2));
  EXPECT_EQ(Element_GetParent(Group(2)), nullptr);
  EXPECT_EQ(Element_GetParent(Group(3)), nullptr);

  // The old list naming an element twice, each time with a child.
  for (Element* e : elements_) Atlas::ObjectNodeSetParent(e, nullptr);
  Atlas::Strm_MemoryStream old;
  {
    FormScope list(old, Atlas::MakeFourCC("hlst"));
    for (int i = 0; i < 2; ++i) {
      FormScope helm(old, Atlas::MakeFourCC("helm"));
      WriteWordsChunk(old, "type", 5, 1);
      ChunkScope children(old, Atlas::MakeFourCC("chld"));
      Atlas::Strm_Write32(old, 1);
      children.Complete();
      helm.Complete();
    }
    list.Complete();
  }
  size = Body(old);
  ReadLegacyHierarchyList(old, size, nullptr, 4500);
  EXPECT_EQ(old.GetPosition(), old.GetSize());
  // What matters here is that group 1 does not end up under itself and that the whole list is
  // still consumed.
  EXPECT_NE(Element_GetParent(Group(1)), Group(1));
}

// A list cut short anywhere raises the stream's error; nothing is read past
// the bytes there are.
TEST_F(HierarchyChunksTest, ListsCutShortRaise) {
  // A parent, a changed link and a joint type make the records differ from default ones, so the
  // cuts also fall inside such data.
  Atlas::ObjectNodeSetParent(Group(2), Group(1));
  Group(1)->link.loff[1] = 2.5;
  Group(3)->joint.jointType = 0x8005;
  Atlas::Strm_MemoryStream s;
  WriteHierarchyList(s);
  // This is the size of the whole body and is passed on for every cut, so the reader expects more
  // bytes than the stream holds.
  const std::uint32_t size = Body(s);
  const std::vector<std::uint8_t> body(s.Data() + 12, s.Data() + s.GetSize());
  // Every length from zero up to one byte short of the whole is tried; the complete body is left
  // out because it reads without an error.
  for (std::size_t n = 0; n < body.size(); ++n) {
    Atlas::Strm_MemoryStream cut;
    if (n) cut.Write(body.data(), std::uint32_t(n));
    cut.SetPosition(0);
    EXPECT_THROW(ReadHierarchyList(cut, size, nullptr, 4500), Atlas::FS_EndOfDataX) << n;
  }
}

// The legacy FORMs 'atch' and 'auro' of older records: the record reads as
// it does without them, even when their insides do not fit, and a record
// cut anywhere raises the short read.
TEST_F(HierarchyChunksTest, LegacyAttachmentsAndArcsAreReadToTheirEndAndDropped) {
  Element* e = Group(2);
  Atlas::ObjectNodeSetParent(e, Camera());
  e->link.loff[1] = 2.5;
  e->joint.jointType = 0x8005;
  Atlas::Strm_MemoryStream plain;
  WriteHierarchyRecord(plain, e);
  // Only the chunks of the record, without its 12-byte FORM header. They are placed behind the
  // legacy FORMs inside a new 'oelm', so a reader that loses its place in those never reaches them
  // correctly.
  const std::vector<std::uint8_t> body(plain.Data() + 12, plain.Data() + plain.GetSize());
  // Lays out each word with its highest byte first, as the stream does: 1 becomes 00 00 00 01.
  auto bytes = [](std::initializer_list<int> words) {
    std::vector<std::uint8_t> out;
    for (int w : words)
      for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(std::uint32_t(w) >> (8 * k)));
    return out;
  };
  // A record with the legacy FORMs first; `damaged` makes the 'ivat' claim
  // more than its 'atch' holds.
  auto record = [&](bool damaged) {
    Atlas::Strm_MemoryStream s;
    {
    FormScope form(s, Atlas::MakeFourCC("oelm"));
    {
      FormScope atch(s, Atlas::MakeFourCC("atch"));
      {
        FormScope ivat(s, Atlas::MakeFourCC("ivat"));
        WriteWordsChunk(s, "atpa", 1, 1);
        WriteWordsChunk(s, "flag", 7, 0);
        ivat.Complete();
      }
      {
        ChunkScope atky(s, Atlas::MakeFourCC("atky"));
        const std::vector<std::uint8_t> key = bytes({1, 1, 0, 0, 0});
        ChunkWriteBytes(s, key.data(), std::uint32_t(key.size()));
        atky.Complete();
      }
      atch.Complete();
    }
    {
      FormScope auro(s, Atlas::MakeFourCC("auro"));
      {
        FormScope ivar(s, Atlas::MakeFourCC("ivar"));
        WriteWordsChunk(s, "arpa", 5, 2);
        ivar.Complete();
      }
      auro.Complete();
    }
    ChunkWriteBytes(s, body.data(), std::uint32_t(body.size()));
    form.Complete();
    }  // the sizes are written as each scope closes
    // In the damaged copy, byte 28 is the highest byte of the 'ivat' size. Making it 0x7f claims
    // about two thousand million bytes, far beyond the enclosing 'atch', whose own size stays
    // correct.
    std::vector<std::uint8_t> out(s.Data(), s.Data() + s.GetSize());
    // The 'ivat' size field follows 'FORM' <size> 'oelm' 'FORM' <size> 'atch' 'FORM'.
    if (damaged) out[28] = 0x7f;
    return out;
  };
  const HierarchyLink link = e->link;
  for (bool damaged : {false, true}) {
    const std::vector<std::uint8_t> full = record(damaged);
    // Link and parent are reset for each variant, so the second pass cannot succeed on what the
    // first one restored.
    HierarchyLinkInit(&e->link);
    Atlas::ObjectNodeSetParent(e, nullptr);
    Atlas::Strm_MemoryStream s;
    s.Write(full.data(), std::uint32_t(full.size()));
    const std::uint32_t size = Body(s);
    EXPECT_EQ(ReadHierarchyRecord(s, size, 4500), e) << damaged;
    EXPECT_EQ(s.GetPosition(), s.GetSize()) << damaged;
    EXPECT_EQ(Element_GetParent(e), Camera()) << damaged;
    EXPECT_EQ(std::memcmp(&e->link, &link, sizeof link), 0) << damaged;
    EXPECT_EQ(e->joint.jointType, 0x8005) << damaged;
    EXPECT_TRUE(feedback_.alerts.empty()) << damaged;
    // Cuts start at 12 because the reader begins behind the FORM header. The size passed is that
    // of the full record, so even a cut between two chunks, or inside the damaged form, must
    // raise.
    for (std::size_t n = 12; n < full.size(); ++n) {
      Atlas::Strm_MemoryStream cut;
      cut.Write(full.data(), std::uint32_t(n));
      cut.SetPosition(12);
      EXPECT_THROW(ReadHierarchyRecord(cut, size, 4500), Atlas::FS_EndOfDataX) << n;
    }
  }
}

}  // namespace
