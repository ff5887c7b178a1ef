// Writing and reading whole material files: surface, channels and maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "base/string_lists.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/material_files.h"
#include "animator/files/portable_channel_forms.h"
#include "animator/files/surface_optics_chunks.h"
#include "animator/files/surface_record.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/file_size_limit.h"
#include "animator/files/chunk_body.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"
#include "framework/program_clipboard.h"

using Atlas::ObjectNode;
using element_records_test::ElementRecordTest;
using namespace project_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The value is 0x80. A map given 0x80 | 0x10 keeps 0x90 in memory, while its stored copy must read
// back as 0x10.
constexpr std::uint32_t kKeepMark = 1u << 7;

// Reads raw bytes, with no skipping of white space. A file that cannot be opened gives an empty
// vector, which then fails the comparison in the calling test.
Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// An existing file is truncated first, so a shorter image leaves no tail of a longer one behind.
// The stream closes on return, and a read straight after it sees the new content.
void PutFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A FORM is listed by its form type and a plain chunk by its own id, so a surface FORM appears as
// "MATR" and not as "FORM".
std::vector<std::string> TopLevel(const Bytes& bytes) {
  Atlas::Strm_MemoryStream s;
  s.Write(bytes.data(), std::uint32_t(bytes.size()));
  std::vector<std::string> out;
  for (const TopChunk& c : TopChunks(s)) out.push_back(c.formType.empty() ? c.id : c.formType);
  return out;
}

// Lists the ids in the order of Channel_Next, folders and the channels under them in one flat
// sequence. A null head gives an empty vector.
std::vector<std::int32_t> Ids(const Channel* head) {
  std::vector<std::int32_t> ids;
  for (const Channel* c = head; c; c = Channel_Next(c)) ids.push_back(c->id);
  return ids;
}

// The cast holds just for lists of map records. The pointers are borrowed from the list and dangle
// once MapRecordListFree has run on it.
std::vector<MapRecord*> Maps(ObjectNode* head) {
  std::vector<MapRecord*> out;
  for (ObjectNode* n = head; n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// Holds two sets of data. The tests build record_, surfaceChannels_, maps_ and mapChannels_
// through MakeSurface, Add and AddMap; Write stores that set, and Read fills the second set, whose
// names begin with "read". Keeping them apart lets a test compare what it wrote with what came
// back, and both sets belong to the fixture.
class MaterialFileForms : public ElementRecordTest {
 protected:
  // Frees whatever the six list heads still hold. A test that frees one of these lists itself, or
  // hands its nodes to another list, must set the head to null or the nodes are freed twice here.
  void TearDown() override {
    Materials::Get()->MapRecordListFree(maps_);
    ChannelList_Free(surfaceChannels_);
    ChannelList_Free(mapChannels_);
    Materials::Get()->MapRecordListFree(readMaps_);
    ChannelList_Free(readSurface_);
    ChannelList_Free(readMapChannels_);
    ElementRecordTest::TearDown();
  }

  // Appends one channel and updates `head` in place, so it also starts an empty list. The list
  // owns the returned channel. A parent has to be added before its children, because the order of
  // the calls is the order of the list and a folder stands before its run.
  static Channel* Add(Channel*& head, std::int32_t id, std::int16_t kind = ChannelScalar, Channel* parent = nullptr) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.parent = parent;
    d.group = 2;
    d.nameIndex = 1;
    Channel* c = Channel_Create(d);
    head = ChannelList_Append(head, c, nullptr);
    Channel_ResetRefCounts(head);
    return c;
  }

  // Appends a map to maps_ and, for a nonzero `folder`, a channel folder with two children to
  // mapChannels_: 5000 gives 5000, 5001 and 5002. Callers space their folder ids so that these do
  // not collide. The opacity depends on the role, 0.5 for role 2, so maps of different roles can
  // be told apart after reading.
  MapRecord* AddMap(std::int16_t role, std::int32_t folder, std::uint32_t flags = 0) {
    auto* map = static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(nullptr));
    MapRecordCreate(*map, role);
    map->role = role;
    map->channelFolder = folder;
    map->mapFlags = flags;
    map->opacity = 0.25 * role;
    // Walks to the null link at the end of the list; for an empty list that is maps_ itself, so
    // the first map needs no case of its own.
    ObjectNode** end = &maps_;
    while (*end) end = &(*end)->next;
    *end = map;
    // Folder 0 makes a map with no channels, and mapChannels_ stays untouched.
    if (folder) {
      Channel* f = Add(mapChannels_, folder, ChannelFolder);
      Add(mapChannels_, folder + 1, ChannelScalar, f);
      Add(mapChannels_, folder + 2, ChannelThree, f);
    }
    return map;
  }

  // A gold surface with its folder 2000 and two channels under it.
  void MakeSurface() {
    // Fills the whole record with defaults first; the assignments below then replace a few fields.
    MaterialInit(&record_);
    // The four components differ, so a swapped order shows in the tests. These values and the two
    // below are exact binary fractions, which lets the tests compare with plain equality.
    record_.refc = {1.0f, 0.75f, 0.5f, 0.25f};
    record_.spcg = 12.5;
    record_.trsf = 0.125;
    record_.flgo = 0x1234;
    Channel* folder = Add(surfaceChannels_, 2000, ChannelFolder);
    Add(surfaceChannels_, 2001, ChannelColour, folder);
    Add(surfaceChannels_, 2020, ChannelScalar, folder);
  }

  // The gold surface and a texture map, each with a channel of weighted
  // Bezier keys; the weights of both keys' handles, the surface's first.
  std::pair<std::vector<double>, std::vector<double>> KeyedMaterial();
  // A material file made by hand: a surface FORM of the channels `surface`
  // writes, then a map FORM of the first map with those `map` writes.
  Bytes HandMade(const std::function<void(Atlas::Strm_Stream&)>& surface,
                 const std::function<void(Atlas::Strm_Stream&)>& map) {
    // The first map of maps_ is written, so a caller must have added one before calling this.
    Atlas::Strm_MemoryStream s;
    ChunkResetStack();
    {
      // This FORM is completed inside its own block before the next one begins, which makes the
      // two siblings at the top level instead of nesting the map in the surface.
      FormScope form(s, Atlas::MakeFourCC("MATR"));
      surface(s);
      form.Complete();
    }
    {
      FormScope form(s, Atlas::MakeFourCC("MAPP"));
      // The header declares 4 bytes, and the single 32-bit word after it fills them exactly.
      ChunkWriteHeader(s, Atlas::MakeFourCC("vers"), 4);
      Atlas::Strm_Write32(s, 4500);
      // The map's record goes before its channels. The callbacks differ just in which channel
      // FORMs they write, so the tests can compare the forms with everything around them equal.
      WriteMapRecord(s, Atlas::MakeFourCC("tmap"), *Maps(maps_)[0]);
      map(s);
      form.Complete();
    }
    // Copies the bytes out, since the stream and its buffer end with this function.
    return Bytes(s.Data(), s.Data() + s.Size());
  }

  // The name may hold a subfolder, as in "library/gold.mtr", provided the test has created it.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  Atlas::FS_Locator At(const std::string& name) const { return Atlas::FS_Locator(Path(name).c_str()); }

  // Stores the fixture's present state, so a test changes record_ between two calls to get two
  // different files.
  bool Write(const std::string& name, const ImageBuffer* preview = nullptr, MaterialWriteReport* report = nullptr) {
    return WriteMaterialFile(record_, At(name), surfaceChannels_, maps_, mapChannels_, preview, report);
  }
  // Reads into the fixture's second set. A test that reads again after a read that left something
  // in the lists must first free them and set them to null, or old and new content cannot be told
  // apart.
  MaterialReadResult Read(const std::string& name, const MaterialMapImageResolver& resolve = {}) {
    return ReadMaterialFile(&read_, At(name), &readSurface_, &readMaps_, &readMapChannels_, resolve);
  }

  MaterialRecord record_, read_;
  // A map is tied to its channels by number, not by pointer: channelFolder holds the id of a
  // folder in mapChannels_. Two maps in one test therefore need different folder ids.
  Channel* surfaceChannels_ = nullptr;
  Channel* mapChannels_ = nullptr;
  ObjectNode* maps_ = nullptr;
  Channel* readSurface_ = nullptr;
  Channel* readMapChannels_ = nullptr;
  ObjectNode* readMaps_ = nullptr;
};

TEST_F(MaterialFileForms, AMaterialWithPreviewAndTwoMapsReadsBackEqualAndWritesTheSameBytes) {
  MakeSurface();
  MapRecord* kept = AddMap(1, 5000, kKeepMark | 0x10);
  AddMap(2, 5100);
  ImageBuffer preview(FWRect(0, 0, 64, 64), 32);
  // Gives each pixel its own value: x = 3, y = 5 becomes 0xff000305. The picture is compared below
  // as stored bytes and is not decoded.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) preview.Row32(y)[x] = 0xff000000u | std::uint32_t(x << 8 | y);

  MaterialWriteReport report;
  ASSERT_TRUE(Write("gold.mtr", &preview, &report));
  EXPECT_EQ(report.mapsLeftOut, 0);
  EXPECT_EQ(kept->mapFlags, kKeepMark | 0x10);  // the keep mark stays in memory
  const Bytes written = FileBytes(Path("gold.mtr"));
  // The order matters to the tests that index the chunks: the preview first, then the surface,
  // then one FORM for each map in list order.
  EXPECT_EQ(TopLevel(written), (std::vector<std::string>{"PRVW", "MATR", "MAPP", "MAPP"}));

  ASSERT_EQ(Read("gold.mtr"), MaterialReadResult::kRead);
  EXPECT_EQ(read_.refc.red, 0.75f);
  EXPECT_EQ(read_.refc.blue, 0.25f);
  EXPECT_EQ(read_.spcg, 12.5);
  EXPECT_EQ(read_.trsf, 0.125);
  EXPECT_EQ(read_.flgo, 0x1234);
  EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000, 2001, 2020}));
  ASSERT_NE(readSurface_, nullptr);
  // The folder's run is 2001 and 2020, so the count has to be rebuilt to 2 on reading.
  EXPECT_EQ(readSurface_->descendantCount, 2);
  // The channels of both maps arrive in one flat list, in the order of the maps.
  EXPECT_EQ(Ids(readMapChannels_), (std::vector<std::int32_t>{5000, 5001, 5002, 5100, 5101, 5102}));
  const std::vector<MapRecord*> maps = Maps(readMaps_);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->role, 1);
  EXPECT_EQ(maps[0]->mapFlags, 0x10u);  // stored without the keep mark
  EXPECT_EQ(maps[0]->channelFolder, 5000);
  EXPECT_EQ(maps[1]->role, 2);
  EXPECT_EQ(maps[1]->opacity, 0.5);

  // The preview, the surface and its channels, written again from what was
  // read, give the same bytes (the map reader derives some settings of its
  // own, so maps are compared by field above).
  ASSERT_TRUE(WriteMaterialFile(read_, At("again.mtr"), readSurface_, nullptr, nullptr, &preview));
  const Bytes again = FileBytes(Path("again.mtr"));
  Atlas::Strm_MemoryStream s;
  s.Write(written.data(), std::uint32_t(written.size()));
  // Index 0 is the preview and 1 the surface, so 2 is the first map. Its position is where its
  // header starts, and the bytes before that are exactly the part the second file should repeat.
  const std::uint32_t firstMap = TopChunks(s).at(2).position;
  EXPECT_EQ(again, Bytes(written.begin(), written.begin() + firstMap));
}

// Weighted Bezier keys on a surface channel and a map channel, the map
// channel under a name the user gave.
void KeyChannels(Channel* surface, Channel* map) {
  // Each channel gets keys at times 0, 4 and 9. The out weights run 0.25, 0.75, 1.25 and the in
  // weights are twice that, so the six numbers all differ and a lost, swapped or shifted weight
  // changes the result.
  for (Channel* c : {surface, map}) {
    for (auto [t, v] : {std::pair{0.0, 1.0}, {4.0, 3.0}, {9.0, -2.0}}) Channel_InsertKey(c, t, ValueTypeDouble, &v);
    Channel_SetInterpolation(c, CurveWeightedBezier);
    double w = 0.25;
    for (CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k), w += 0.5) {
      k->outWeight = w;
      k->inWeight = 2 * w;
      k->tangentFlags |= TangentByHandBit;
    }
  }
  // A negative index marks a name in the editable part of the table, while the fixture's other
  // channels use the positive index 1. The sign has to survive the file for the name to stay the
  // user's.
  map->nameIndex = std::int16_t(-ChannelNameTable().AddEditable(FWStr<32>("bump depth")));
}

// Gives two numbers a key, the out weight and then the in weight. A null channel gives an empty
// vector, so a channel that was not read fails a comparison instead of crashing the test.
std::vector<double> Weights(const Channel* c) {
  std::vector<double> out;
  for (const CurveKey* k = c ? Channel_GetMainCurve(c)->firstKey : nullptr; k; k = NextKey(k)) {
    out.push_back(k->outWeight);
    out.push_back(k->inWeight);
  }
  return out;
}

// The weights are taken from the channels after they are set, so the tests compare a file with
// what memory held and not with a second copy of the numbers. The one map it adds is the one
// HandMade writes.
std::pair<std::vector<double>, std::vector<double>> MaterialFileForms::KeyedMaterial() {
  MakeSurface();
  AddMap(1, 5000);
  KeyChannels(Channel_FindById(surfaceChannels_, 2020), Channel_FindById(mapChannels_, 5001));
  return {Weights(Channel_FindById(surfaceChannels_, 2020)), Weights(Channel_FindById(mapChannels_, 5001))};
}

// Material files store their channels as portable channel FORMs; files
// stored with the project's channel FORMs, as material files were before,
// read the same.
TEST_F(MaterialFileForms, ChannelsAreStoredPortableAndOlderFilesOfProjectChannelFormsReadTheSame) {
  const auto [surfaceWeights, mapWeights] = KeyedMaterial();
  // Three keys with two weights each. Without this check two empty vectors would compare equal
  // below and prove nothing.
  ASSERT_EQ(surfaceWeights.size(), 6u);

  ASSERT_TRUE(Write("portable.mtr"));
  const Bytes portable = FileBytes(Path("portable.mtr"));
  // Built from a range, the string keeps zero bytes, so find searches the whole file and does not
  // stop at the first zero.
  const std::string text(portable.begin(), portable.end());
  EXPECT_NE(text.find("head"), std::string::npos);
  EXPECT_EQ(text.find("hder"), std::string::npos) << "a project channel FORM in a material file";

  // The same material as older files hold it: the project's channel FORMs.
  PutFile(Path("project-form.mtr"),
          HandMade([&](Atlas::Strm_Stream& s) { WriteChannelRun(s, Channel_FindById(surfaceChannels_, 2000)); },
                   [&](Atlas::Strm_Stream& s) { WriteChannelRun(s, Channel_FindById(mapChannels_, 5000)); }));

  // Both files go through the same expectations. The lists are freed and set to null at the end of
  // each round, so the second read starts empty and TearDown does not free them again.
  for (const char* name : {"portable.mtr", "project-form.mtr"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Read(name), MaterialReadResult::kRead);
    EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000, 2001, 2020}));
    EXPECT_EQ(Ids(readMapChannels_), (std::vector<std::int32_t>{5000, 5001, 5002}));
    ASSERT_EQ(Maps(readMaps_).size(), 1u);
    // Equality is exact: the weights must pass through either form without rounding.
    EXPECT_EQ(Weights(Channel_FindById(readSurface_, 2020)), surfaceWeights);
    const Channel* bump = Channel_FindById(readMapChannels_, 5001);
    EXPECT_EQ(Weights(bump), mapWeights);
    ASSERT_NE(bump, nullptr);
    EXPECT_LT(bump->nameIndex, 0) << "the user's name stays editable";
    FWStr<255> given;
    ChannelNameTable().Get(bump->nameIndex, given);
    EXPECT_EQ(std::string(given.Data(), given.Length()), "bump depth");
    for (const Channel* c = readMapChannels_; c; c = Channel_Next(c)) EXPECT_EQ(c->element, nullptr);
    Materials::Get()->MapRecordListFree(readMaps_);
    ChannelList_Free(readSurface_);
    ChannelList_Free(readMapChannels_);
    readMaps_ = nullptr;
    readSurface_ = readMapChannels_ = nullptr;
  }
}

TEST_F(MaterialFileForms, AMapOfARoleWithoutARecordIsLeftOutAndCounted) {
  MakeSurface();
  // The map without a record comes first in the list, so the writer has to skip it and go on; the
  // map of role 1 behind it must still be stored.
  AddMap(4, 6000);
  AddMap(1, 5000);
  MaterialWriteReport report;
  ASSERT_TRUE(Write("entry.mtr", nullptr, &report));
  EXPECT_EQ(report.mapsLeftOut, 1);
  EXPECT_EQ(TopLevel(FileBytes(Path("entry.mtr"))), (std::vector<std::string>{"MATR", "MAPP"}));

  ASSERT_EQ(Read("entry.mtr"), MaterialReadResult::kRead);
  ASSERT_EQ(Maps(readMaps_).size(), 1u);
  EXPECT_EQ(Maps(readMaps_)[0]->role, 1);
  // No orphan folder of the left-out map.
  EXPECT_EQ(Ids(readMapChannels_), (std::vector<std::int32_t>{5000, 5001, 5002}));

  // A map FORM written without a record, as older files hold them, reads
  // as nothing: no map and none of its channels.
  Atlas::Strm_MemoryStream s;
  {
    // The FORM has its version and a channel run but no record chunk between them. Channels alone
    // must not bring a map into being.
    FormScope form(s, Atlas::MakeFourCC("MAPP"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(s, 4500);
    WriteChannelRun(s, Channel_FindById(mapChannels_, 6000));
    form.Complete();
  }
  // Separate heads, because the fixture's lists still hold the result of the read above and would
  // hide whether anything was added.
  ObjectNode* maps = nullptr;
  Channel* channels = nullptr;
  EXPECT_EQ(MapsFromBytes(s.Data(), s.Size(), &maps, &channels), MaterialReadResult::kRead);
  EXPECT_EQ(maps, nullptr);
  EXPECT_EQ(channels, nullptr);
  ChannelList_Free(channels);
}

TEST_F(MaterialFileForms, MapsWhoseImagesAreNotFoundLeaveTheSurfaceOnly) {
  MakeSurface();
  AddMap(1, 5000);
  ASSERT_TRUE(Write("lost.mtr"));
  int calls = 0;
  ObjectNode* offered = nullptr;
  // The resolver receives the list of maps by reference after they are read; answering false tells
  // the reader that the images were not found.
  const MaterialReadResult result = Read("lost.mtr", [&](ObjectNode*& maps, const Atlas::FS_Locator&) {
    ++calls;
    offered = maps;
    return false;
  });
  EXPECT_EQ(result, MaterialReadResult::kSurfaceOnly);
  EXPECT_EQ(calls, 1);
  // The pointer is just compared with null. The read did not hand this list over, so the records
  // behind it must not be touched.
  EXPECT_NE(offered, nullptr);
  EXPECT_EQ(readMaps_, nullptr);
  // The surface's channels are dropped along with the maps; of the surface, just the record
  // remains.
  EXPECT_EQ(readSurface_, nullptr);
  EXPECT_EQ(readMapChannels_, nullptr);
  EXPECT_EQ(read_.spcg, 12.5);  // the surface record keeps what was read

  // The user removing every map drops them as a failed search does.
  EXPECT_EQ(Read("lost.mtr",
                 [](ObjectNode*& maps, const Atlas::FS_Locator&) {
                   // Storing the returned head back through the reference shows the reader an
                   // empty list. Although the resolver then answers true, the empty list alone
                   // gives kSurfaceOnly.
                   maps = Materials::Require("materials").MapRecordListFree(maps);
                   return true;
                 }),
            MaterialReadResult::kSurfaceOnly);
  EXPECT_EQ(readMaps_, nullptr);
  EXPECT_EQ(readMapChannels_, nullptr);

  // Answering true with the list untouched keeps the map, which shows that the two results above
  // came from the resolver and not from the file.
  ASSERT_EQ(Read("lost.mtr", [](ObjectNode*&, const Atlas::FS_Locator&) { return true; }), MaterialReadResult::kRead);
  EXPECT_EQ(Maps(readMaps_).size(), 1u);
}

// A file cut anywhere reads its complete top-level FORMs: the read succeeds
// exactly when the cut falls between two of them once the surface is read.
TEST_F(MaterialFileForms, ACutFileReadsWithAnErrorOrItsCompleteForms) {
  MakeSurface();
  AddMap(1, 5000);
  AddMap(3, 5100);
  ImageBuffer preview(FWRect(0, 0, 8, 8), 32);
  preview.Fill(FWColor{});
  ASSERT_TRUE(Write("whole.mtr", &preview));
  const Bytes whole = FileBytes(Path("whole.mtr"));
  Atlas::Strm_MemoryStream all;
  all.Write(whole.data(), std::uint32_t(whole.size()));
  // Offsets at which a cut leaves whole FORMs: 0, then the end of each one, its position plus 8
  // bytes of id and size plus its body. With a preview, a surface and two maps this gives five
  // entries, ends[0] to ends[4].
  std::vector<std::size_t> ends{0};
  for (const TopChunk& c : TopChunks(all)) ends.push_back(c.position + 8 + c.size);
  ASSERT_EQ(ends.back(), whole.size());

  std::vector<std::size_t> cuts;
  // Steps of 64 bytes sample the inside of the FORMs but would hit an exact end just by chance, so
  // the ends are added separately. The last of them is the uncut file.
  for (std::size_t cut = 0; cut < whole.size(); cut += 64) cuts.push_back(cut);
  cuts.insert(cuts.end(), ends.begin(), ends.end());
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    PutFile(Path("cut.mtr"), Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    // A failed read can leave maps and channels behind, so the lists are emptied before each cut;
    // otherwise the map counts below would add up over the rounds.
    Materials::Get()->MapRecordListFree(readMaps_);
    readMaps_ = nullptr;
    readSurface_ = ChannelList_Free(readSurface_);
    readMapChannels_ = ChannelList_Free(readMapChannels_);
    // ends[2] closes the surface FORM, which comes after the preview.
    const bool boundary = cut >= ends[2] && std::find(ends.begin(), ends.end(), cut) != ends.end();
    const MaterialReadResult result = Read("cut.mtr");
    EXPECT_EQ(result, boundary ? MaterialReadResult::kRead : MaterialReadResult::kFailed);
    // Counts the FORMs that end at or before the cut. For a cut at ends[3] it reaches 3, and
    // taking off the preview and the surface leaves one map. For a cut at ends[1] or earlier no
    // map is expected.
    std::size_t complete = 0;
    while (complete + 1 < ends.size() && ends[complete + 1] <= cut) ++complete;
    // FORMs wholly before the cut: preview, surface, then the maps.
    const std::size_t mapsComplete = complete > 2 ? complete - 2 : 0;
    // The map the cut runs through may or may not be in the list, so one more than the complete
    // ones is allowed, but not fewer.
    EXPECT_GE(Maps(readMaps_).size(), mapsComplete);
    EXPECT_LE(Maps(readMaps_).size(), mapsComplete + 1);
  }
}

// A file holding a second surface FORM (joined files, a damaged one) reads
// the first whole, record and channels together, and the second not at all.
TEST_F(MaterialFileForms, TheSurfaceIsTheFirstSurfaceFormOfTheFile) {
  MakeSurface();
  ASSERT_TRUE(Write("first.mtr"));
  // The second file differs from the first in this field, so the value read back tells which
  // surface was used.
  record_.spcg = 99;
  ASSERT_TRUE(Write("second.mtr"));
  Bytes joined = FileBytes(Path("first.mtr"));
  const Bytes second = FileBytes(Path("second.mtr"));
  joined.insert(joined.end(), second.begin(), second.end());
  PutFile(Path("joined.mtr"), joined);

  ASSERT_EQ(Read("joined.mtr"), MaterialReadResult::kRead);
  EXPECT_EQ(read_.spcg, 12.5);
  // A second run of the same ids here would mean that the later FORM's channels had been added to
  // the first one's.
  EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000, 2001, 2020}));
}

TEST_F(MaterialFileForms, AMapClaimingMoreBytesThanTheFileHoldsFailsAndTheSurfaceReadStays) {
  MakeSurface();
  AddMap(1, 5000);
  ASSERT_TRUE(Write("big.mtr"));
  Bytes bytes = FileBytes(Path("big.mtr"));
  Atlas::Strm_MemoryStream s;
  s.Write(bytes.data(), std::uint32_t(bytes.size()));
  // Without a preview the surface is chunk 0 and the only map is chunk 1.
  const std::uint32_t map = TopChunks(s).at(1).position;
  // The size follows the four bytes of the id, highest byte first. The bytes become FF FF FF F0, a
  // claim of 4294967280 bytes, far beyond the end of the file.
  for (int i = 0; i < 4; ++i) bytes[map + 4 + i] = i == 3 ? 0xF0 : 0xFF;
  PutFile(Path("big.mtr"), bytes);

  EXPECT_EQ(Read("big.mtr"), MaterialReadResult::kFailed);
  EXPECT_EQ(readMaps_, nullptr);
  EXPECT_EQ(read_.spcg, 12.5);
  // The surface stands before the damaged map, so it was complete when the read failed, and
  // neither its record nor its channels are taken back.
  EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000, 2001, 2020}));
}

// The map channels' keys come through the same portable channel FORMs as
// the surface's: a key time or value of no number or an infinity in either
// fails the read.
TEST_F(MaterialFileForms, AKeyTimeOrValueOfNoNumberOrAnInfinityFailsTheRead) {
  MakeSurface();
  AddMap(1, 5000);
  // A failed ASSERT leaves just this lambda, not the test, though the test is still marked as
  // failed.
  const auto key = [](Channel* c, double t, double v) { ASSERT_TRUE(Channel_InsertKey(c, t, ValueTypeDouble, &v)); };
  Channel* surface = Channel_FindById(surfaceChannels_, 2020);
  Channel* map = Channel_FindById(mapChannels_, 5001);
  key(surface, 0, 0.8125);
  key(surface, 13, 0.3125);
  key(map, 0, 0.6875);
  key(map, 17, 0.1875);
  ASSERT_TRUE(Write("keyed.mtr"));
  const Bytes bytes = FileBytes(Path("keyed.mtr"));
  // Shifts the highest byte out first, the order in which the file stores its doubles: 0.3125
  // becomes 3F D4 followed by six zero bytes.
  const auto bigEndian = [](double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Bytes out(8);
    for (int i = 0; i < 8; ++i) out[i] = std::uint8_t(bits >> (56 - 8 * i));
    return out;
  };
  // Just the second key of each channel is patched. The first keys stand at time 0, whose eight
  // zero bytes could match in places that are no key time at all.
  const struct {
    const char* what;
    double stored;
  } fields[] = {{"surface key value", 0.3125}, {"surface key time", 13}, {"map key value", 0.1875}, {"map key time", 17}};
  // Each read into empty lists: a failed read leaves what it read there.
  const auto readAfresh = [&](const std::string& name) {
    Materials::Get()->MapRecordListFree(readMaps_);
    ChannelList_Free(readSurface_);
    ChannelList_Free(readMapChannels_);
    readMaps_ = nullptr;
    readSurface_ = readMapChannels_ = nullptr;
    return Read(name);
  };
  for (const auto& field : fields) {
    const Bytes pattern = bigEndian(field.stored);
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(found, bytes.end()) << field.what;
    // The pattern has to occur once. With a second match the patch might land in some other field,
    // and the failure would say nothing about keys.
    ASSERT_EQ(std::search(found + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end()) << field.what;
    for (double lie : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(testing::Message() << field.what << " made " << lie);
      Bytes patched = bytes;
      const Bytes lieBytes = bigEndian(lie);
      // `found` points into `bytes`, so it is turned into an offset before it is used on the copy.
      std::copy(lieBytes.begin(), lieBytes.end(), patched.begin() + (found - bytes.begin()));
      PutFile(Path("bad.mtr"), patched);
      EXPECT_EQ(readAfresh("bad.mtr"), MaterialReadResult::kFailed);
    }
  }
  // The unpatched file still reads, so the failures above come from the patched numbers and not
  // from the rest of the file.
  EXPECT_EQ(readAfresh("keyed.mtr"), MaterialReadResult::kRead);
  EXPECT_EQ(Channel_MainKeyCount(Channel_FindById(readMapChannels_, 5001)), 2);
}

// A surface FORM whose body is zeros (a file preallocated or overwritten)
// holds no chunks: the file is refused at its first such header, the
// surface left as it was, not walked 8 bytes at a time and read as the
// defaults.
TEST_F(MaterialFileForms, ASurfaceOfZeroedBytesIsRefusedAtItsFirstHeader) {
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, Atlas::MakeFourCC("MATR"));
    // Taken as chunks, 64 zero bytes would be eight empty headers of 8 bytes, each with id 0 and
    // size 0, and a reader that accepted them would reach the end without complaint.
    const Bytes zeros(64, 0);
    s.Write(zeros.data(), std::uint32_t(zeros.size()));
    form.Complete();
  }
  PutFile(Path("zeroed.mtr"), Bytes(s.Data(), s.Data() + s.Size()));
  EXPECT_EQ(Read("zeroed.mtr"), MaterialReadResult::kFailed);
  // The clipboard's images are read by the same walk.
  MaterialRecord record;
  Channel* channels = nullptr;
  ObjectNode* maps = nullptr;
  EXPECT_EQ(MaterialFromBytes(s.Data(), s.Size(), record, &channels, &maps), MaterialReadResult::kFailed);
}

// Saving over a material file that is a link writes the file it leads to;
// the link stays.
TEST_F(MaterialFileForms, SavingOverALinkedMaterialFileKeepsTheLink) {
  MakeSurface();
  std::filesystem::create_directories(Path("library"));
  ASSERT_TRUE(Write("library/gold.mtr"));
  // The target is relative, so it is resolved from the folder the link stands in, not from the
  // working directory of the test.
  std::filesystem::create_symlink("library/gold.mtr", Path("gold.mtr"));
  // The changed value shows which file the second write reached: it must be found through the
  // library path, not just through the link.
  record_.spcg = 40;
  ASSERT_TRUE(Write("gold.mtr"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("gold.mtr")));
  ASSERT_EQ(Read("library/gold.mtr"), MaterialReadResult::kRead);
  EXPECT_EQ(read_.spcg, 40);
}

// Every size, count and word of a material image in turn made a lie: the
// read answers, within the bytes it was given, with at most the maps written.
TEST_F(MaterialFileForms, AnyWordOfAMaterialImageMadeALieReadsWithinItsBytes) {
  MakeSurface();
  AddMap(1, 5000);
  AddMap(3, 5100);
  // A small preview keeps the file short, as the loops below read the image about twice for each
  // of its bytes.
  ImageBuffer preview(FWRect(0, 0, 4, 4), 32);
  preview.Fill(FWColor{});
  ASSERT_TRUE(Write("whole.mtr", &preview));
  const Bytes whole = FileBytes(Path("whole.mtr"));
  // The lies are a large positive number, the lowest negative one when read as signed, all bits
  // set, and zero, the sizes and counts at which sums and signed comparisons tend to go wrong.
  for (std::uint32_t lie : {0x7FFFFFF8u, 0x80000000u, 0xFFFFFFFFu, 0u}) {
    // A step of two bytes also hits fields that are not aligned to four, and makes words that
    // straddle two neighbouring fields.
    for (std::size_t at = 0; at + 4 <= whole.size(); at += 2) {
      Bytes bytes = whole;
      for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = std::uint8_t(lie >> (24 - 8 * k));
      MaterialRecord record;
      Channel* channels = nullptr;
      ObjectNode* maps = nullptr;
      const MaterialReadResult result = MaterialFromBytes(bytes.data(), bytes.size(), record, &channels, &maps);
      // No resolver is passed, so kSurfaceOnly is not an answer to expect here.
      EXPECT_TRUE(result == MaterialReadResult::kRead || result == MaterialReadResult::kFailed) << at;
      EXPECT_LE(Maps(maps).size(), 2u) << at;
      // The lists are freed whatever the result was, since a failed read may have filled them in
      // part.
      Materials::Get()->MapRecordListFree(maps);
      ChannelList_Free(channels);
    }
  }
}

// A directory is listed in no fixed order, so the names are sorted to make two listings
// comparable. Subfolders are not entered.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(MaterialFileForms, AFailedWriteAnswersFalseAndKeepsTheOldFileByteForByte) {
  MakeSurface();
  AddMap(1, 5000);
  ASSERT_TRUE(Write("old.mtr"));
  const Bytes old = FileBytes(Path("old.mtr"));
  const std::vector<std::string> before = Names(folder_);
  // The picture has 64 * 64 * 4 = 16384 bytes of pixels, against the limit of 4096 bytes set
  // below, which makes the write fail part of the way through.
  ImageBuffer preview(FWRect(0, 0, 64, 64), 32);
  preview.Fill(FWColor{});
  // With the record changed, a write that reached the old file would show in the comparison of its
  // bytes.
  record_.spcg = 99;
  struct Case {
    const char* name;
    bool exists;
  };
  // One case writes over a file that exists and one makes a new file: the first must keep its
  // bytes, the second must leave no entry in the folder.
  for (const Case& c : {Case{"old.mtr", true}, Case{"new.mtr", false}}) {
    SCOPED_TRACE(c.name);
    MaterialWriteReport report;
    bool written = true;
    {
      // The limit lasts for this block, so the checks after it run without it.
      FileSizeLimit limit(4096);
      written = Write(c.name, &preview, &report);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(report.error.empty());
    EXPECT_EQ(Names(folder_), before);  // no temporary file, no new file
    if (c.exists) {
      EXPECT_EQ(FileBytes(Path(c.name)), old);
    }
  }
}

TEST_F(MaterialFileForms, AMaterialImageCopiedPastesAnEqualSurfaceWithItsMapsIntoOneChannelList) {
  MakeSurface();
  AddMap(1, 5000, kKeepMark);
  AddMap(3, 5100);
  // The material's one list holds the surface and the maps' channels.
  Channel* all = ChannelList_Append(surfaceChannels_, mapChannels_, nullptr);
  Channel_ResetRefCounts(all);
  // The map channels now hang in the surface's list. With mapChannels_ left pointing at them,
  // TearDown would free them twice.
  surfaceChannels_ = all;
  mapChannels_ = nullptr;
  const std::optional<MaterialBytes> bytes = MaterialToBytes(record_, all, maps_);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(TopLevel(*bytes), (std::vector<std::string>{"MATR", "MAPP", "MAPP"}));  // no preview

  // A value the image does not hold, so the 12.5 found below can come just from the paste.
  read_.spcg = -1;
  ASSERT_EQ(MaterialFromBytes(bytes->data(), bytes->size(), read_, &readSurface_, &readMaps_),
            MaterialReadResult::kRead);
  EXPECT_EQ(read_.spcg, 12.5);
  EXPECT_EQ(read_.refc.green, 0.5f);
  // The pasted list has the surface's channels first and the maps' after them, in the same order
  // as the list that was copied.
  EXPECT_EQ(Ids(readSurface_), Ids(all));
  const std::vector<MapRecord*> maps = Maps(readMaps_);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->mapFlags & kKeepMark, 0u);
  EXPECT_EQ(maps[1]->role, 3);
}

TEST_F(MaterialFileForms, APasteWhoseMapImagesAreMissingKeepsTheTargetsMapsAndChannels) {
  MakeSurface();
  AddMap(1, 5000);
  // The channel list given here holds the map's channels and no surface folder, so the folder 2000
  // found in the target later is the target's own.
  const std::optional<MaterialBytes> bytes = MaterialToBytes(record_, mapChannels_, maps_);
  ASSERT_TRUE(bytes);
  // The target already has two maps and a channel of its own.
  std::swap(readMaps_, maps_);
  // AddMap appends to maps_, so the two heads are swapped while the target's list is built and
  // swapped back afterwards. Folder 0 leaves mapChannels_ alone.
  AddMap(2, 0);
  AddMap(1, 0);
  std::swap(readMaps_, maps_);
  Add(readSurface_, 2000, ChannelFolder);
  const std::vector<MapRecord*> before = Maps(readMaps_);
  ASSERT_EQ(before.size(), 2u);

  EXPECT_EQ(MaterialFromBytes(bytes->data(), bytes->size(), read_, &readSurface_, &readMaps_,
                              [](ObjectNode*&, const Atlas::FS_Locator&) { return false; }),
            MaterialReadResult::kSurfaceOnly);
  // Compares pointers: the target must keep its very records in their order, not equal copies of
  // them.
  EXPECT_EQ(Maps(readMaps_), before);
  EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000}));
  // The surface record is pasted even though the maps and channels are held back.
  EXPECT_EQ(read_.spcg, 12.5);
}

TEST_F(MaterialFileForms, MapImagesCarryTheSelectedMapsThatHaveARecord) {
  AddMap(1, 5000)->listMarks = kMapListMark;
  AddMap(2, 5100);                              // not selected
  AddMap(4, 5200)->listMarks = kMapListMark;    // selected, no record
  AddMap(3, 5300)->listMarks = kMapListMark;
  // Starts at a value no count can have, which shows that the call sets it.
  std::int32_t leftOut = -1;
  const std::optional<MaterialBytes> bytes = MapsToBytes(maps_, mapChannels_, &leftOut);
  ASSERT_TRUE(bytes);
  // Counts the selected map of role 4. The unselected map of role 2 is not stored either, but it
  // does not count as left out.
  EXPECT_EQ(leftOut, 1);
  EXPECT_EQ(TopLevel(*bytes), (std::vector<std::string>{"MAPP", "MAPP"}));

  ASSERT_EQ(MapsFromBytes(bytes->data(), bytes->size(), &readMaps_, &readMapChannels_), MaterialReadResult::kRead);
  const std::vector<MapRecord*> maps = Maps(readMaps_);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->role, 1);
  EXPECT_EQ(maps[1]->role, 3);
  // The channels follow their maps: the folders 5100 and 5200, whose maps were not stored, are
  // absent.
  EXPECT_EQ(Ids(readMapChannels_), (std::vector<std::int32_t>{5000, 5001, 5002, 5300, 5301, 5302}));
}

// A rotoscope image: one FORM 'ROTO' holding a layer and its channel.
MaterialBytes RotoImage() {
  Atlas::Strm_MemoryStream s;
  RotoscopeLayer* layer = RotoscopeLayerCreate(nullptr, 2);
  layer->opacity = 0.5;
  Channel* channels = nullptr;
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = 7000;
  d.nameIndex = 1;
  channels = Channel_Create(d);
  {
    FormScope form(s, Atlas::MakeFourCC("ROTO"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(s, 4500);
    WriteImageLayer(s, *layer, Atlas::MakeFourCC("roto"));
    WriteChannelRun(s, channels);
    form.Complete();
  }
  // The layer and the channel are already written into the stream, so they can be freed before its
  // bytes are copied out.
  RotoscopeLayerFree(layer);
  ChannelList_Free(channels);
  return MaterialBytes(s.Data(), s.Data() + s.Size());
}

TEST_F(MaterialFileForms, ARotoscopeImageReadsItsLayersAndACutOneAnswersFalse) {
  const MaterialBytes whole = RotoImage();
  struct Case {
    std::size_t size;
    bool read;
  };
  // The cuts take off the last byte, half of the image, and all but 6 bytes, which is less than
  // one 8-byte chunk header.
  for (const Case& c : {Case{whole.size(), true}, Case{whole.size() - 1, false}, Case{whole.size() / 2, false},
                        Case{6, false}}) {
    SCOPED_TRACE(c.size);
    RotoscopeLayer* layers = nullptr;
    Channel* channels = nullptr;
    EXPECT_EQ(RotoFromBytes(whole.data(), c.size, &layers, &channels), c.read);
    if (c.read) {
      ASSERT_NE(layers, nullptr);
      EXPECT_EQ(layers->opacity, 0.5);
      EXPECT_EQ(layers->Next(), nullptr);
      EXPECT_EQ(Ids(channels), (std::vector<std::int32_t>{7000}));
    }
    // The lists are freed for the cut images too, as a failed read may have left something in
    // them.
    RotoscopeLayerFreeList(layers);
    ChannelList_Free(channels);
  }
}

TEST_F(MaterialFileForms, TheClipboardCarriesEachImageUnderItsOwnKind) {
  MakeSurface();
  AddMap(1, 5000)->listMarks = kMapListMark;
  ASSERT_TRUE(MaterialCopyToClipboard(record_, surfaceChannels_, maps_));
  EXPECT_TRUE(ClipboardHasType(kMaterialClipType));
  // These two heads first show that a paste of the wrong kind brings nothing, and later receive
  // the maps, so they must still be null at that point.
  ObjectNode* none = nullptr;
  Channel* noChannels = nullptr;
  EXPECT_EQ(MapsPasteFromClipboard(&none, &noChannels), MaterialReadResult::kFailed);  // another kind
  EXPECT_EQ(none, nullptr);
  ASSERT_EQ(MaterialPasteFromClipboard(read_, &readSurface_, &readMaps_), MaterialReadResult::kRead);
  EXPECT_EQ(read_.trsf, 0.125);
  EXPECT_EQ(Maps(readMaps_).size(), 1u);

  // Copying the maps replaces the material on the clipboard, and the material paste that succeeded
  // before must now fail.
  ASSERT_TRUE(MapsCopyToClipboard(maps_, mapChannels_));
  EXPECT_EQ(MaterialPasteFromClipboard(read_, &noChannels, &none), MaterialReadResult::kFailed);
  ASSERT_EQ(MapsPasteFromClipboard(&none, &noChannels), MaterialReadResult::kRead);
  EXPECT_EQ(Maps(none).size(), 1u);
  EXPECT_EQ(Ids(noChannels), (std::vector<std::int32_t>{5000, 5001, 5002}));
  Materials::Get()->MapRecordListFree(none);
  ChannelList_Free(noChannels);
  // The clipboard belongs to the program and not to the fixture, so it is emptied for the tests
  // that follow.
  ClearClipboard();
}

// Every channel's folder stands before it with the channels between them in
// its run, and each folder's count is the length of its run.
void ExpectWholeRuns(Channel* head) {
  std::vector<Channel*> list;
  for (Channel* c = head; c; c = Channel_Next(c)) list.push_back(c);
  // For the channel at i, counts those after it that have it among their ancestors and stops at
  // the first that does not. For 2000, 2001, 2020 the counts are 2, 0 and 0. A descendant behind a
  // stranger is not reached, so a split run shows as a wrong count.
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::size_t run = 0;
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      const Channel* up = list[j]->parent;
      while (up && up != list[i]) up = up->parent;
      if (!up) break;
      ++run;
    }
    EXPECT_EQ(std::int32_t(run), list[i]->descendantCount) << "channel " << list[i]->id;
    if (Channel* p = list[i]->parent) {
      const auto at = std::find(list.begin(), list.end(), p);
      // Ends just this helper when it fails; the calling test goes on.
      ASSERT_NE(at, list.end()) << "channel " << list[i]->id << " names a folder outside the list";
      EXPECT_LT(std::size_t(at - list.begin()), i);
    }
  }
}

// A file edited by hand, or joined from older and newer ones, can hold both
// channel FORMs side by side, even within one folder's run; it reads as
// either alone does.  Cut at any byte or with any word a lie it reads or
// fails, and every run read stays whole.
TEST_F(MaterialFileForms, OlderAndPortableChannelFormsMixedInOneFileReadAsEitherAlone) {
  // The surface has a portable folder with one child of each form, and the map has a project
  // folder with one child of each, so a folder of either form has to take in children of both.
  const auto [surfaceWeights, mapWeights] = KeyedMaterial();
  const Bytes whole = HandMade(
      [&](Atlas::Strm_Stream& s) {
        WritePortableChannel(s, Channel_FindById(surfaceChannels_, 2000));
        WriteChannelForm(s, Channel_FindById(surfaceChannels_, 2001));
        WritePortableChannel(s, Channel_FindById(surfaceChannels_, 2020));
      },
      [&](Atlas::Strm_Stream& s) {
        WriteChannelForm(s, Channel_FindById(mapChannels_, 5000));
        WritePortableChannel(s, Channel_FindById(mapChannels_, 5001));
        WriteChannelForm(s, Channel_FindById(mapChannels_, 5002));
      });
  PutFile(Path("mixed.mtr"), whole);
  ASSERT_EQ(Read("mixed.mtr"), MaterialReadResult::kRead);
  EXPECT_EQ(Ids(readSurface_), (std::vector<std::int32_t>{2000, 2001, 2020}));
  EXPECT_EQ(Ids(readMapChannels_), (std::vector<std::int32_t>{5000, 5001, 5002}));
  ExpectWholeRuns(readSurface_);
  ExpectWholeRuns(readMapChannels_);
  EXPECT_EQ(Weights(Channel_FindById(readSurface_, 2020)), surfaceWeights);
  EXPECT_EQ(Weights(Channel_FindById(readMapChannels_, 5001)), mapWeights);
  ASSERT_EQ(Maps(readMaps_).size(), 1u);

  // Reads straight from a stream into emptied lists. The result is ignored because both success
  // and failure are allowed; what counts is the shape of the lists afterwards.
  const auto readBytes = [&](const Bytes& bytes) {
    Materials::Get()->MapRecordListFree(readMaps_);
    readMaps_ = nullptr;
    readSurface_ = ChannelList_Free(readSurface_);
    readMapChannels_ = ChannelList_Free(readMapChannels_);
    Atlas::Strm_MemoryStream in;
    // The cut at 0 gives an empty vector, whose data pointer may be null, so nothing is written
    // for it.
    if (!bytes.empty()) in.Write(bytes.data(), std::uint32_t(bytes.size()));
    // Writing left the position at the end of the stream; without this step the reader would find
    // nothing there.
    in.SetPosition(0);
    MaterialRecord record;
    MaterialInit(&record);
    ReadMaterialForms(&record, in, &readSurface_, &readMaps_, &readMapChannels_);
    ExpectWholeRuns(readSurface_);
    ExpectWholeRuns(readMapChannels_);
    for (const Channel* c = readMapChannels_; c; c = Channel_Next(c)) EXPECT_EQ(c->element, nullptr);
  };
  // Stops one byte short of the full size, as the uncut file is read above.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    readBytes(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
  }
  for (std::size_t at = 0; at + 4 <= whole.size(); ++at)
    for (std::uint32_t lie : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu, 2000u, 5000u}) {
      // The lies 2000 and 5000 are the ids of folders in the file, so a channel can come to repeat
      // a folder's id, or a reference can come to name the wrong one. Stored highest byte first,
      // 2000 is 00 00 07 D0.
      SCOPED_TRACE(testing::Message() << "word at " << at << " = " << lie);
      Bytes bytes = whole;
      for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(lie >> (24 - 8 * i));
      readBytes(bytes);
    }
}

}  // namespace
