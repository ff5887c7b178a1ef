// The path window's editor state chunk: written and read back the same,
// members without channels, empty lists and folders, old versions, and
// records that would nest or count without end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animator/files/path_editor_chunks.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "framework/channel_tree.h"

namespace {

using Atlas::MakeFourCC;
using Links = TreeNode<FWChannelNode>;

std::vector<std::uint8_t> Bytes(const Atlas::Strm_MemoryStream& s) { return {s.Data(), s.Data() + s.Size()}; }

// The rows a test made or read, deleted children first.
struct Rows {
  ~Rows() {
    std::vector<FWChannelNode*> nodes;
    PreorderTraversal<FWChannelNode> walk(first, true);
    for (FWChannelNode* n = walk.First(); n; n = walk.Next()) nodes.push_back(n);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
  }
  FWChannelNode* first = nullptr;
};

FWChannelItem* Item(const char* name, std::int32_t key, bool ticked) {
  auto* item = new FWChannelItem;
  item->SetTextC(name);
  item->SetId(key);
  item->SetColor(FWColor::RGB(10, 20, 30));
  if (!ticked) item->SetChecked(false);
  return item;
}

// The 'pedt' body of a written record: after 'FORM', the size and 'pedt'.
int Read(Atlas::Strm_MemoryStream& written, FCurveView& view, Rows& rows) {
  Atlas::Strm_MemoryStream in;
  in.SetContents(written.Data() + 12, written.Size() - 12);
  std::int16_t doff = 0, focs = 0;
  return ReadPathEditorState(in, in.Size(), view, nullptr, &rows.first, &doff, &focs);
}

bool Holds(const Atlas::Strm_MemoryStream& s, const char (&id)[5]) {
  const std::uint32_t code = MakeFourCC(id);
  for (std::uint32_t i = 0; i + 4 <= s.Size(); ++i) {
    const std::uint8_t* p = s.Data() + i;
    if ((std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]) == code) return true;
  }
  return false;
}

TEST(PathEditorChunks, WriteReadWriteGivesTheSameBytes) {
  FCurveView view;
  view.timeScale = 48, view.valueOffset = -12.5, view.timeGridStep = 0.25, view.rulerDivisions = 5;
  view.colors[kColourKeys] = FWColor::RGB(1, 2, 3, 200);
  FCurveEntry& e = CurveSet_Entry(view.curveSet, 4);
  e.flags = 1, e.scale = 2.5, e.elementKind = 7, e.channelId = 2050, e.elementIndex = 2;
  view.curveSet.nextKey = 5;
  Rows made;
  FWChannelFolder* folder = new FWChannelFolder;
  folder->SetTextC("Legs");
  made.first = folder;
  folder->AddLastChild(Item("Knee", 4, true));
  FWChannelFolder* empty = new FWChannelFolder;
  empty->SetTextC("Empty");
  empty->LinkAfter(folder);
  Item("Hip", 9, false)->LinkAfter(empty);
  Atlas::Strm_MemoryStream first;
  WritePathEditorState(first, view, made.first, 3, 2);
  FCurveView back;
  Rows read;
  ASSERT_EQ(Read(first, back, read), 0);
  EXPECT_EQ(back.timeScale, 48);
  EXPECT_EQ(back.valueOffset, -12.5);
  EXPECT_EQ(back.rulerDivisions, 5);
  EXPECT_EQ(back.colors[kColourKeys].Word(), view.colors[kColourKeys].Word());
  ASSERT_EQ(back.curveSet.entries.size(), 1u);
  const FCurveEntry& r = back.curveSet.entries.at(4);
  EXPECT_EQ(r.scale, 2.5);
  EXPECT_EQ(r.channelId, 2050u);
  EXPECT_EQ(r.elementIndex, 2u);
  EXPECT_EQ(r.channel, nullptr) << "bound later by the window";
  ASSERT_NE(read.first, nullptr);
  EXPECT_STREQ(read.first->GetText().CString(), "Legs");
  ASSERT_NE(read.first->Links::FirstChild(), nullptr);
  EXPECT_EQ(static_cast<FWChannelItem*>(read.first->Links::FirstChild())->GetId(), 4);
  FWChannelNode* second = read.first->Links::NextPeer();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Links::FirstChild(), nullptr);
  auto* hip = dynamic_cast<FWChannelItem*>(second->Links::NextPeer());
  ASSERT_NE(hip, nullptr);
  EXPECT_FALSE(hip->IsChecked());
  Atlas::Strm_MemoryStream again;
  WritePathEditorState(again, back, read.first, 3, 2);
  EXPECT_EQ(Bytes(again), Bytes(first));
}

TEST(PathEditorChunks, AnEmptyMemberListWritesNoListAndAChildlessFolderCountsZero) {
  FCurveView view;
  Atlas::Strm_MemoryStream out;
  WritePathEditorState(out, view, nullptr, 0, 1);
  EXPECT_FALSE(Holds(out, "list"));
  EXPECT_FALSE(Holds(out, "hier"));
  Rows made;
  auto* folder = new FWChannelFolder;
  made.first = folder;
  Atlas::Strm_MemoryStream list;
  WriteChannelNodeList(list, folder);
  // Count 1, 'fold', its size, name length 0, the open flag, count 0.
  const std::vector<std::uint8_t> expected = {0, 0, 0, 1, 'f', 'o', 'l', 'd', 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(list), expected);
}

// A member list written at version 1000: no scale in the member records.
TEST(PathEditorChunks, Version1000MembersGetScaleOne) {
  Atlas::Strm_MemoryStream s;
  ChunkWriteHeader(s, MakeFourCC("vers"), 4);
  Atlas::Strm_Write32(s, 1000);
  {
    FormScope list(s, MakeFourCC("list"));
    ChunkWriteHeader(s, MakeFourCC("tota"), 4);
    Atlas::Strm_Write32(s, 1);
    ChunkWriteHeader(s, MakeFourCC("mem2"), 24);
    for (std::uint32_t v : {6u, 1u, 0xFF00FF00u, 7u, 2050u, 1u}) Atlas::Strm_Write32(s, v);
    list.Complete();
  }
  s.SetPosition(0);
  FCurveView view;
  ASSERT_EQ(ReadPathEditorState(s, s.Size(), view, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(view.curveSet.entries.count(6), 1u);
  EXPECT_EQ(view.curveSet.entries.at(6).scale, 1.0);
  EXPECT_EQ(view.curveSet.entries.at(6).channelId, 2050u);
}

// Folder inside folder, each chunk's size covering the rest.
std::vector<std::uint8_t> NestedFolders(int depth) {
  std::vector<std::uint8_t> bytes;
  auto u32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(v >> shift));
  };
  for (int n = 0; n < depth; ++n) {
    u32(1);
    u32(MakeFourCC("fold"));
    const std::uint32_t inner = std::uint32_t(depth - n - 1) * 17 + 9;
    u32(inner);
    u32(0);
    bytes.push_back(1);
  }
  u32(0);
  return bytes;
}

TEST(PathEditorChunks, DeepOrOverCountedNodeListsAreRefusedAndLeaveNoMembers) {
  for (int depth : {64, 65, 100000}) {
    SCOPED_TRACE(depth);
    const std::vector<std::uint8_t> nested = NestedFolders(depth);
    std::vector<std::uint8_t> record = {'F', 'O', 'R', 'M'};
    const std::uint32_t size = std::uint32_t(nested.size()) + 4;
    for (int shift = 24; shift >= 0; shift -= 8) record.push_back(std::uint8_t(size >> shift));
    record.insert(record.end(), {'h', 'i', 'e', 'r'});
    record.insert(record.end(), nested.begin(), nested.end());
    Atlas::Strm_MemoryStream s;
    s.SetContents(record.data(), std::uint32_t(record.size()));
    FCurveView view;
    CurveSet_Entry(view.curveSet, 1);
    Rows rows;
    const int answer = ReadPathEditorState(s, s.Size(), view, nullptr, &rows.first, nullptr, nullptr);
    if (depth <= kPathNodeNestingLimit) {
      EXPECT_EQ(answer, 0);
      EXPECT_NE(rows.first, nullptr);
    } else {
      EXPECT_EQ(answer, kPathReadRefused);
      EXPECT_EQ(rows.first, nullptr);
      EXPECT_TRUE(view.curveSet.entries.empty());
    }
  }
  // A count of a million nodes in a dozen bytes.
  Atlas::Strm_MemoryStream s;
  {
    FormScope hier(s, MakeFourCC("hier"));
    Atlas::Strm_Write32(s, 1000000);
    Atlas::Strm_Write32(s, 0);
    hier.Complete();
  }
  s.SetPosition(0);
  FCurveView view;
  EXPECT_EQ(ReadPathEditorState(s, s.Size(), view, nullptr, nullptr, nullptr, nullptr), kPathReadRefused);
}

TEST(PathEditorChunks, ZeroStepsAndDivisionsKeepTheViewsOwn) {
  FCurveView written;
  written.timeGridStep = 0, written.valueSnapStep = -1, written.rulerDivisions = 0;
  Atlas::Strm_MemoryStream out;
  WritePathEditorState(out, written, nullptr, 0, 0);
  FCurveView view;
  view.timeGridStep = 0.5;
  Rows rows;
  ASSERT_EQ(Read(out, view, rows), 0);
  EXPECT_EQ(view.timeGridStep, 0.5);
  EXPECT_EQ(view.valueSnapStep, FCurveView{}.valueSnapStep);
  EXPECT_EQ(view.rulerDivisions, 10);
}

}  // namespace

namespace {

TEST(PathEditorChunks, NumbersThatAreNotFiniteKeepTheViewsOwnAndAMembersScaleIsOne) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  FCurveView written;
  written.timeOffset = nan, written.valueOffset = inf;
  written.timeFrom = -inf, written.valueTo = nan;
  written.timeGridMinPixels = nan;
  FCurveEntry entry;
  entry.scale = nan;
  written.curveSet.entries[1] = entry;
  Atlas::Strm_MemoryStream out;
  WritePathEditorState(out, written, nullptr, 0, 0);
  FCurveView view;
  view.timeOffset = 12, view.valueOffset = 34, view.timeFrom = 1, view.valueTo = 5, view.timeGridMinPixels = 7;
  Rows rows;
  ASSERT_EQ(Read(out, view, rows), 0);
  EXPECT_EQ(view.timeOffset, 12);
  EXPECT_EQ(view.valueOffset, 34);
  EXPECT_EQ(view.timeFrom, 1);
  EXPECT_EQ(view.valueTo, 5);
  EXPECT_EQ(view.timeGridMinPixels, 7);
  EXPECT_EQ(view.timeTo, float(written.timeTo)) << "the finite half of a pair is read";
  ASSERT_EQ(view.curveSet.entries.count(1), 1u);
  EXPECT_EQ(view.curveSet.entries.at(1).scale, 1.0);
}

}  // namespace

namespace {

// A record with members and a folder of rows, cut at every length: read as
// the shorter record it is, or refused with no members and no rows; never
// read past its end.  Claimed at its whole size while cut short, it is
// refused.
TEST(PathEditorChunks, ARecordCutAtAnyLengthIsReadShortOrRefusedWhole) {
  FCurveView view;
  FCurveEntry& e = CurveSet_Entry(view.curveSet, 4);
  e.scale = 2.5, e.channelId = 2050;
  Rows made;
  FWChannelFolder* folder = new FWChannelFolder;
  folder->SetTextC("Legs");
  made.first = folder;
  folder->AddLastChild(Item("Knee", 4, true));
  Atlas::Strm_MemoryStream written;
  WritePathEditorState(written, view, made.first, 3, 2);
  const std::uint32_t whole = std::uint32_t(written.Size() - 12);
  for (std::uint32_t n = 0; n < whole; ++n) {
    for (bool claimWhole : {false, true}) {
      Atlas::Strm_MemoryStream in;
      in.SetContents(written.Data() + 12, n);
      FCurveView back;
      CurveSet_Entry(back.curveSet, 9);
      Rows rows;
      const int answer = ReadPathEditorState(in, claimWhole ? whole : n, back, nullptr, &rows.first, nullptr, nullptr);
      if (claimWhole) EXPECT_EQ(answer, kPathReadRefused) << n << " of " << whole << " bytes";
      if (answer == kPathReadRefused) {
        EXPECT_TRUE(back.curveSet.entries.empty()) << n;
        EXPECT_EQ(rows.first, nullptr) << n;
      } else {
        EXPECT_EQ(answer, 0) << n;
      }
    }
  }
}

}  // namespace
