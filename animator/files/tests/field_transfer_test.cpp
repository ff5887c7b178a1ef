/*
 * Checks the functions that move one field at a time between memory and a stream, where the mode
 * chooses writing, reading or skipping. The stream carries no field tags, so a reader has to
 * repeat the writer's calls in the same order, and skipping must advance exactly as far as reading
 * would. Sized blocks add a byte count in front of a group of fields and keep their open blocks on
 * a stack outside the stream. Element links are stored as positions and resolved through the
 * scene's element list or the installed plug-in instance list, so those tests set up and clear
 * that shared state.
 */
#include "animator/files/linked_field_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "animator/plugin_host/plugin_instance_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

namespace {

std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) {
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.GetSize());
}

using ByteList = std::vector<std::uint8_t>;

TEST(FieldTransfer, PrimitivesWriteNativeBytesAndReadThemBack) {
  Atlas::Strm_MemoryStream s;
  std::int32_t one = 1;
  std::uint16_t word = 258;
  double d = -2.5;
  float f = 0.25f;
  FWRect r(2, 1, 4, 3);
  TransferInt32(s, &one, kTransferWrite);
  TransferUInt16(s, &word, kTransferWrite);
  // Native order on a little-endian machine puts the low byte first: 258 is 0x0102 and is stored
  // as 2, 1.
  EXPECT_EQ(Bytes(s), (ByteList{1, 0, 0, 0, 2, 1}));
  TransferDouble(s, &d, kTransferWrite);
  TransferFloat(s, &f, kTransferWrite);
  TransferRect16(s, &r, kTransferWrite);
  // Only the low 16 bits of the mode count: 0x10001 writes.
  TransferInt32(s, &one, 0x10001);
  // Any other mode leaves the stream alone.
  TransferInt32(s, &one, 7);
  // The terms follow the calls: int32, uint16, double, float, a rectangle as four 16-bit numbers,
  // and the int32 written with mode 0x10001. Mode 7 adds nothing.
  EXPECT_EQ(s.GetSize(), 4u + 2 + 8 + 4 + 8 + 4);

  s.SetPosition(0);
  std::int32_t i = 0;
  std::uint16_t w = 0;
  double d2 = 0;
  float f2 = 0;
  FWRect r2;
  TransferInt32(s, &i, kTransferRead);
  TransferUInt16(s, &w, kTransferRead);
  TransferDouble(s, &d2, kTransferRead);
  TransferFloat(s, &f2, kTransferRead);
  TransferRect16(s, &r2, kTransferRead);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(w, 258);
  EXPECT_EQ(d2, -2.5);
  EXPECT_EQ(f2, 0.25f);
  EXPECT_EQ(r2.top, r.top);
  EXPECT_EQ(r2.right, r.right);
  // Skipping moves past the value and leaves the field.
  std::int32_t untouched = 99;
  // Steps over the int32 that mode 0x10001 wrote, the last value in the stream, so the read after
  // it has no data left and must raise.
  TransferInt32(s, &untouched, kTransferSkip);
  EXPECT_EQ(untouched, 99);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_THROW(TransferInt32(s, &i, kTransferRead), Atlas::FS_EndOfDataX);
}

TEST(FieldTransfer, BoolReadsAnyNonZeroByteAsOne) {
  for (std::uint8_t stored : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2), std::uint8_t(255)}) {
    Atlas::Strm_MemoryStream s;
    s.Write(&stored, 1);
    s.SetPosition(0);
    // Neither 0 nor 1, so a read that fails to store anything is noticed.
    std::uint8_t value = 77;
    TransferBool(s, &value, kTransferRead);
    EXPECT_EQ(value, stored ? 1 : 0) << int(stored);
  }
}

TEST(FieldTransfer, CountedStringsAndRawBytes) {
  Atlas::Strm_MemoryStream s;
  PStr empty[256] = {0};
  FWStr<31> none;
  FWStr<31> name("Camera 2");
  TransferPString(s, empty, kTransferWrite);
  TransferFWString(s, &none, kTransferWrite);
  EXPECT_EQ(Bytes(s), (ByteList{0, 0}));
  TransferFWString(s, &name, kTransferWrite);
  const std::uint8_t raw[3] = {7, 8, 9};
  TransferRawBytes(s, const_cast<std::uint8_t*>(raw), 3, kTransferWrite);
  // A null address behaves differently by direction: writing emits no bytes at all, while reading
  // with null below still advances by the count. A null write therefore leaves no gap that a later
  // null read could skip.
  TransferRawBytes(s, nullptr, 3, kTransferWrite);  // writes nothing
  // Two empty strings take one length byte each, "Camera 2" takes 1 + 8 without padding to the
  // capacity of 31, and the raw bytes take 3.
  EXPECT_EQ(s.GetSize(), 2u + 9 + 3);

  s.SetPosition(0);
  PStr back[256];
  // Both targets start out non-empty, because reading an empty string has to clear what was there.
  back[0] = 5;
  FWStr<31> a("x"), b;
  TransferPString(s, back, kTransferRead);
  TransferFWString(s, &a, kTransferRead);
  TransferFWString(s, &b, kTransferRead);
  EXPECT_EQ(back[0], 0);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(b == "Camera 2");
  // A null address skips the bytes when reading.
  TransferRawBytes(s, nullptr, 3, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  // A counted string is skipped by its length byte.
  s.SetPosition(2);
  TransferFWString(s, &a, kTransferSkip);
  EXPECT_EQ(s.GetPosition(), 11u);
}

TEST(FieldTransfer, LocatorsCarryKindAndComponents) {
  Atlas::Strm_MemoryStream s;
  Atlas::FS_Locator empty;
  empty.SetKind(Atlas::MakeFourCC("FACT"));
  TransferLocator(s, &empty, kTransferWrite);
  // A locator without components still takes eight bytes, and its kind survives the trip.
  EXPECT_EQ(s.GetSize(), 8u);
  Atlas::FS_Locator path;
  path.Append("/");
  path.Append("home");
  path.Append("scene.prj");
  TransferLocator(s, &path, kTransferWrite);

  s.SetPosition(0);
  // Starts with a path so that reading the empty locator is seen to replace the old components
  // rather than append to them.
  Atlas::FS_Locator a("/somewhere/else"), b;
  TransferLocator(s, &a, kTransferRead);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Kind(), Atlas::MakeFourCC("FACT"));
  TransferLocator(s, &b, kTransferRead);
  EXPECT_TRUE(b.Equals(path));

  // Skipping walks the components without reading them.
  s.SetPosition(8);
  TransferLocator(s, &a, kTransferSkip);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST(FieldTransfer, LocatorFromOldDataDropsItsDrive) {
  Atlas::Strm_MemoryStream s;
  Atlas::FS_Locator old;
  old.Append("C:");
  old.Append("Scenes");
  old.Append("a.prj");
  TransferLocator(s, &old, kTransferWrite);
  s.SetPosition(0);
  Atlas::FS_Locator back;
  TransferLocator(s, &back, kTransferRead);
  // Three components went in and two come back: "C:" is gone and "Scenes" has moved up to index 0.
  ASSERT_EQ(back.Count(), 2u);
  EXPECT_TRUE(back.At(0) == "Scenes");
}

TEST(FieldTransfer, ImageLocatorReadEmptyHasNoSourceWhateverTheFlag) {
  Atlas::Strm_MemoryStream s;
  Atlas::FS_Locator empty;
  TransferLocator(s, &empty, kTransferWrite);
  // An image locator is a plain locator followed by an int32 sequence flag. Building one by hand
  // pairs an empty locator with a set flag, and the empty locator must win.
  std::int32_t sequence = 1;
  TransferInt32(s, &sequence, kTransferWrite);
  Atlas::FS_Locator file("/tmp/walk0001.tga");
  VideoImage::Vid_FileLocator source(file, true);
  TransferImageLocator(s, &source, kTransferWrite);

  s.SetPosition(0);
  VideoImage::Vid_FileLocator a(file, false), b;
  TransferImageLocator(s, &a, kTransferRead);
  EXPECT_EQ(a.GetMode(), VideoImage::Vid_FileLocator::kEmpty);
  // Reads correctly only if the flag after the empty locator was consumed too; otherwise this
  // locator would start four bytes early.
  TransferImageLocator(s, &b, kTransferRead);
  EXPECT_EQ(b.GetMode(), VideoImage::Vid_FileLocator::kSequence);
  EXPECT_TRUE(b.Locator().Equals(file));
}

// The stack of open blocks is shared by all streams and outlives a test, so it is cleared on both
// sides. This also covers blocks begun for reading or skipping below without a matching end.
class SizedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { SizedBlockResetStack(); }
  void TearDown() override { SizedBlockResetStack(); }
};

TEST_F(SizedBlockTest, NestedBlocksCarryTheirCounts) {
  Atlas::Strm_MemoryStream s;
  std::int32_t v = 5;
  BeginSizedBlock(s, kTransferWrite);
  TransferInt32(s, &v, kTransferWrite);
  BeginSizedBlock(s, kTransferWrite);
  TransferInt32(s, &v, kTransferWrite);
  TransferInt32(s, &v, kTransferWrite);
  EndSizedBlock(s, kTransferWrite);
  BeginSizedBlock(s, kTransferWrite);  // holds nothing
  EndSizedBlock(s, kTransferWrite);
  EndSizedBlock(s, kTransferWrite);
  EXPECT_EQ(SizedBlockDepth(), 0);
  const ByteList b = Bytes(s);
  // Offsets: outer count at 0, a value at 4, inner count at 8, its two values at 12 and 16, and
  // the empty block's count at 20. A count leaves out its own four bytes but includes those of the
  // blocks nested inside.
  ASSERT_EQ(b.size(), 4u + 4 + 4 + 8 + 4);
  EXPECT_EQ(b[0], 20);  // 4 + (4 + 8) + (4 + 0)
  EXPECT_EQ(b[8], 8);
  EXPECT_EQ(b[20], 0);

  // Read mode answers the count; skip mode is past the block at once.
  s.SetPosition(0);
  EXPECT_EQ(BeginSizedBlock(s, kTransferRead), 20);
  EXPECT_EQ(s.GetPosition(), 4u);
  s.SetPosition(0);
  EXPECT_EQ(BeginSizedBlock(s, kTransferSkip), 20);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST_F(SizedBlockTest, TheBlockPastTheStackRaisesAndLeavesTheStreamIntact) {
  Atlas::Strm_MemoryStream s;
  for (int i = 0; i < kSizedBlockDepth; ++i) BeginSizedBlock(s, kTransferWrite);
  const ByteList before = Bytes(s);
  // The depth check has to come before anything is written; a count emitted for the refused block
  // would never be filled in and would shift everything after it.
  EXPECT_THROW(BeginSizedBlock(s, kTransferWrite), Atlas::FS_WriteErrorX);
  EXPECT_EQ(Bytes(s), before);
  EXPECT_EQ(SizedBlockDepth(), kSizedBlockDepth);
  // The open blocks still close with their counts.
  for (int i = 0; i < kSizedBlockDepth; ++i) EndSizedBlock(s, kTransferWrite);
  const ByteList b = Bytes(s);
  // The outermost block contains only the counts of the blocks nested in it, four bytes each; with
  // a depth of 3 that would be 8. The two bytes are joined low byte first.
  EXPECT_EQ(b[0] | b[1] << 8, 4 * (kSizedBlockDepth - 1));
}

// Stands in for the plug-in instance list with one-based positions: 0 means the node is not in the
// list, and a position outside 1 to the size gives null. The nodes are borrowed, not owned.
class FakeInstances : public PlugInInstanceListServices {
 public:
  std::int32_t PlugInInstance_Position(const Atlas::ObjectNode* instance) override {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == instance) return std::int32_t(i + 1);
    return 0;
  }
  Atlas::ObjectNode* PlugInInstance_AtPosition(std::int32_t position) override {
    return position >= 1 && position <= std::int32_t(nodes.size()) ? nodes[position - 1] : nullptr;
  }
  std::vector<Atlas::ObjectNode*> nodes;
};

// Builds a scene of three elements with kinds 1, 5 and 5, at positions 1 to 3, and puts the
// plug-in instance second in its own list so that its position is not the trivial first. The kinds
// are registered before elements of them are made. Teardown uninstalls the list while it still
// exists and takes each element out of the scene before freeing it.
class ElementLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Element_ResetRegistry();
    Element_RegisterKind(1);
    Element_RegisterKind(5);
    for (int kind : {1, 5, 5}) {
      auto* e = new Element;
      Element_InitFull(e, kind);
      Element_AddToScene(e);
      elements_.push_back(e);
    }
    instance_.kind = 9;
    instances_.nodes = {&other_, &instance_};
    PlugInInstanceList::Install(&instances_);
  }
  void TearDown() override {
    PlugInInstanceList::Install(nullptr);
    for (Element* e : elements_) {
      ElementList_Remove(e);
      Element_FreeParts(e);
      delete e;
    }
    Element_ResetRegistry();
  }
  std::vector<Element*> elements_;
  Atlas::ObjectNode instance_, other_;
  FakeInstances instances_;
};

TEST_F(ElementLinkTest, LinksArePositionsReadBackAsWhatStandsThere) {
  Atlas::Strm_MemoryStream s;
  // The transfer takes the address of an ObjectNode pointer, and the address of an Element pointer
  // does not convert to that, hence the separate variables.
  Atlas::ObjectNode* third = elements_[2];
  Atlas::ObjectNode* none = nullptr;
  Atlas::ObjectNode* plugIn = &instance_;
  std::int32_t companion = 42, zero = 0;
  TransferElementLink(s, &third, &companion, kTransferWrite);
  TransferElementLink(s, &none, &zero, kTransferWrite);
  TransferElementLink(s, &plugIn, &zero, kTransferWrite);
  ASSERT_EQ(s.GetSize(), 30u);
  EXPECT_EQ(Bytes(s)[0], 5);  // the kind
  // Counted over the whole scene; within kind 5 this element would be number 2.
  EXPECT_EQ(Bytes(s)[2], 3);  // the global position

  s.SetPosition(0);
  Atlas::ObjectNode* a = nullptr;
  // Starts non-null, because a stored empty link must clear the pointer.
  Atlas::ObjectNode* b = elements_[0];
  Atlas::ObjectNode* c = nullptr;
  std::int32_t value = 0;
  TransferElementLink(s, &a, &value, kTransferRead);
  TransferElementLink(s, &b, &value, kTransferRead);
  TransferElementLink(s, &c, &value, kTransferRead);
  EXPECT_EQ(a, elements_[2]);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c, &instance_);

  // The link names a place: after a move it names the new occupant.
  ElementList_MoveAfter(elements_[1], elements_[2]);
  s.SetPosition(0);
  TransferElementLink(s, &a, &value, kTransferRead);
  EXPECT_EQ(a, elements_[1]);
  EXPECT_EQ(value, 42);

  s.SetPosition(0);
  a = elements_[0];
  value = 7;
  // Skipping is not neutral for the pointer: it is set to null, while the companion value keeps
  // its 7. The stream advances by one link, 30 / 3 = 10 bytes.
  TransferElementLink(s, &a, &value, kTransferSkip);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(s.GetPosition(), 10u);
}

}  // namespace
