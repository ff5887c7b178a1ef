// The cloth tag in the host's instance data, checked against the stored
// layout by a reader and a writer of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"

namespace {

// ---------------------------------------------------------------- an independent layout

struct StoredItem {
  // An object takes 23 words, or 92 bytes. The tests look at word 1, the role, word 2, the file
  // number, and word 3, the mass as float bits.
  std::uint32_t words[23];
};
struct StoredTag {
  std::uint32_t signature = Atlas::MakeFourCC("VTAG");
  std::uint32_t version = 0x00010006;
  std::uint32_t flags = 0;
  std::string name = "abc";
  // Integers and floats are both kept as raw words, so comparisons are exact to the bit.
  std::uint32_t settings[8] = {};
  std::vector<StoredItem> items;
};

// Writes the high byte first: 0x00010006 becomes 00 01 00 06.
void PutBE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}
std::uint32_t FloatBits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

StoredTag DefaultStored() {
  StoredTag t;
  // A new tag must store exactly these eight words; InitWithoutABlockStoresTheDefaults compares
  // them one by one.
  const std::uint32_t settings[8] = {1, 0, 10, FloatBits(500), FloatBits(3), 1, 4, FloatBits(0.1f)};
  std::memcpy(t.settings, settings, sizeof settings);
  return t;
}

StoredItem Item(std::int32_t role, float mass) {
  StoredItem item{};
  const float f[] = {1, 250, 1};
  item.words[1] = std::uint32_t(role);
  // -1 stands for an object not yet tied to one in the scene; a refresh that reads the scene
  // replaces it with 1, 2 and so on.
  item.words[2] = std::uint32_t(-1);
  item.words[3] = FloatBits(mass);
  item.words[4] = FloatBits(f[1]);
  item.words[8] = 3;
  item.words[16] = 4;
  return item;
}

// The block: a serial word (garbage here, never an address), then the stored form.
std::vector<std::uint8_t> MakeBlock(const StoredTag& t, std::uint32_t serial = 0xDEADBEEF,
                                    std::int32_t countOverride = -2) {
  std::vector<std::uint8_t> out;
  PutBE(out, serial);
  PutBE(out, t.signature);
  PutBE(out, t.version);
  PutBE(out, t.flags);
  PutBE(out, std::uint32_t(t.name.size()));
  // The name has no padding and no terminator, so the fields after it move with its length. With
  // "abc" the settings start at byte 4 + 16 + 3 = 23.
  out.insert(out.end(), t.name.begin(), t.name.end());
  for (std::uint32_t s : t.settings) PutBE(out, s);
  // -2 means "use the real count". It cannot be -1, because a stored count of -1 is itself a test
  // case.
  PutBE(out, countOverride != -2 ? std::uint32_t(countOverride) : std::uint32_t(t.items.size()));
  for (const StoredItem& item : t.items)
    for (std::uint32_t w : item.words) PutBE(out, w);
  return out;
}

// Reads a block back as the stored table says.
StoredTag ReadBlock(const std::vector<std::uint8_t>& b) {
  StoredTag t;
  // Reading starts behind the serial word, which is not part of the stored form.
  std::size_t at = 4;
  const auto word = [&] {
    // at() is asked for the word's last byte and the pointer then steps back three, so a block
    // that ends inside a word throws instead of being read past its end.
    const std::uint32_t v = Atlas::LoadBE32(&b.at(at + 3) - 3);
    at += 4;
    return v;
  };
  t.signature = word();
  t.version = word();
  t.flags = word();
  const std::uint32_t n = word();
  t.name.assign(reinterpret_cast<const char*>(&b.at(at)), n);
  at += n;
  for (std::uint32_t& s : t.settings) s = word();
  const std::uint32_t count = word();
  for (std::uint32_t i = 0; i < count; ++i) {
    StoredItem item;
    for (std::uint32_t& w : item.words) w = word();
    t.items.push_back(item);
  }
  // The block must end right after the last object; leftover bytes from an earlier, longer block
  // would fail here.
  EXPECT_EQ(at, b.size());
  return t;
}

// Generated folder names are lower-case hex, so this tells them from stored names such as "keep"
// or "Shared", which have letters outside the set. An empty name does not count as generated.
bool IsHex(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Opens an instance on a given block and closes it again. The destructor body runs before the host
// member is destroyed, so FINI still has a host to call.
struct Loaded {
  TestHost host;
  TestHost::Instance* instance;
  explicit Loaded(const std::vector<std::uint8_t>& block) {
    instance = &host.NewInstance();
    instance->data = block;
    instance->hasData = true;
    // A constructor cannot use ASSERT_EQ, which returns from the function, so a failed INIT is
    // recorded and the test goes on.
    EXPECT_EQ(host.Call(*instance, kPlugIn_INIT), 0);
  }
  ~Loaded() { host.Call(*instance, kPlugIn_FINI); }
  StoredTag Stored() const { return ReadBlock(instance->data); }
};

// ---------------------------------------------------------------- tests

TEST(ClothTagTest, InitWithoutABlockStoresTheDefaults) {
  TestHost host;
  auto& instance = host.NewInstance();
  ASSERT_EQ(host.Call(instance, kPlugIn_INIT), 0);
  const StoredTag t = ReadBlock(instance.data);
  // 4 bytes of serial, then 52 of fixed fields: four words (16), eight settings (32) and the
  // object count (4). The name adds its own length, and there are no objects.
  EXPECT_EQ(instance.data.size(), 4 + 52 + t.name.size());
  EXPECT_EQ(t.signature, Atlas::MakeFourCC("VTAG"));
  EXPECT_EQ(t.version, 0x00010006u);
  EXPECT_TRUE(IsHex(t.name)) << t.name;
  const StoredTag d = DefaultStored();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.settings[i], d.settings[i]) << i;
  EXPECT_TRUE(t.items.empty());
  EXPECT_EQ(host.Call(instance, kPlugIn_FINI), 0);
  // FINI clears the serial word, so the bytes left in the host no longer point to a tag. Zero
  // reads the same in either byte order.
  EXPECT_EQ(Atlas::LoadLE32(instance.data.data()), 0u);
}

TEST(ClothTagTest, TheCountingStreamMeasuresTheStoredForm) {
  CVeltrixTag tag(nullptr);
  tag.FolderName = PStrFrom("abc");
  // A plain CStream only adds up the bytes written to it. The sum is 55: signature, version, flags
  // and name length, three name bytes, the settings and the count.
  CStream counter;
  EXPECT_TRUE(tag.Write(counter));
  EXPECT_EQ(counter.count, 4 + 4 + 4 + 4 + 3 + 32 + 4);
}

TEST(ClothTagTest, AThreeCharacterNameMakesAFiftyNineByteBlock) {
  Loaded l(MakeBlock(DefaultStored()));
  // The 55 bytes of the stored form plus the serial word in front.
  EXPECT_EQ(l.instance->data.size(), 59u);
  EXPECT_EQ(l.Stored().name, "abc");
}

TEST(ClothTagTest, VersionsReadAsTheTableSays) {
  struct Case {
    std::uint32_t version;
    bool keeps;               // read (true) or defaults (false)
    std::uint32_t versionAfter;
    // The stored roles are 3, 4, 0 and 2. Version 0x00010005 numbers them differently, so 3
    // becomes 1 and 4 becomes 3; from 0x00010006 on they stay. In both, 0 becomes 1 and 2 stays 2.
    std::int32_t rolesAfter[4];
  } cases[] = {
      {0x00010005, true, 0x00010006, {1, 3, 1, 2}},
      {0x00010006, true, 0x00010006, {3, 4, 1, 2}},
      {0x00010007, true, 0x00010007, {3, 4, 1, 2}},
      {0x00010004, false, 0x00010006, {}},
      {0x00020000, false, 0x00010006, {}},
  };
  for (const Case& c : cases) {
    StoredTag t = DefaultStored();
    t.version = c.version;
    t.flags = 0x5;
    t.name = "keep";
    t.items = {Item(3, 2), Item(4, 3), Item(0, 4), Item(2, 5)};
    // Each of the eight differs from its default, so a setting that was dropped and defaulted
    // would show.
    const std::uint32_t settings[8] = {2, 1, 25, FloatBits(9.5f), FloatBits(2), 0, 3, FloatBits(0.25f)};
    std::memcpy(t.settings, settings, sizeof settings);
    Loaded l(MakeBlock(t));
    const StoredTag after = l.Stored();
    // A version that is not accepted has already been replaced by INIT: the block then holds a
    // current version, no objects and a generated name.
    if (!c.keeps) {
      EXPECT_EQ(after.version, c.versionAfter) << std::hex << c.version;
      EXPECT_TRUE(after.items.empty());
      EXPECT_TRUE(IsHex(after.name));
      continue;
    }
    // The block read keeps its bytes until something stores it: roles in
    // memory, then stored by a dialog's close ('INTF' stores the tag).
    EXPECT_EQ(after.name, "keep");
    l.host.ownGroup = 0;  // no scene: the objects stay as read
    ASSERT_EQ(l.host.Call(*l.instance, kPlugIn_INTF), 0);
    const StoredTag stored = l.Stored();
    ASSERT_EQ(stored.items.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::int32_t(stored.items[std::size_t(i)].words[1]), c.rolesAfter[i]) << i;
    EXPECT_EQ(stored.items[0].words[3], FloatBits(2));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(stored.settings[i], settings[i]) << i;
    EXPECT_EQ(stored.flags, t.flags);
    // 0x00010005 is brought up to 0x00010006, but the later 0x00010007 is written back under its
    // own number.
    EXPECT_EQ(stored.version, c.versionAfter) << std::hex << c.version;
  }
}

TEST(ClothTagTest, ALongNameRoundTripsWithLengthWord254) {
  StoredTag t = DefaultStored();
  t.name = std::string(254, 'n');
  Loaded l(MakeBlock(t));
  l.host.ownGroup = 0;
  ASSERT_EQ(l.host.Call(*l.instance, kPlugIn_INTF), 0);
  // The name length sits at byte 16, after the serial, signature, version and flags.
  EXPECT_EQ(Atlas::LoadBE32(l.instance->data.data() + 16), 254u);
  EXPECT_EQ(l.Stored().name, t.name);
}

TEST(ClothTagTest, EveryCutBlockReadsAsDefaults) {
  StoredTag t = DefaultStored();
  // One object makes the block 59 + 92 = 151 bytes, so the cuts also fall inside the object's
  // words and not just in the header, name and settings.
  t.items = {Item(3, 2)};
  const std::vector<std::uint8_t> whole = MakeBlock(t);
  // The shortest cut keeps the serial word alone and the longest lacks a single byte. Each of the
  // 147 blocks gets a fresh host.
  for (std::size_t cut = 4; cut < whole.size(); ++cut) {
    Loaded l(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    const StoredTag after = l.Stored();
    EXPECT_TRUE(after.items.empty()) << cut;
    EXPECT_TRUE(IsHex(after.name)) << cut;
  }
}

TEST(ClothTagTest, AnEnormousCountFailsBeforeAnyReservation) {
  StoredTag t = DefaultStored();
  std::vector<std::uint8_t> block = MakeBlock(t, 0, 0x7FFFFFFF);
  // Ten bytes follow the count, far fewer than the 92 of a single object, so the claimed number
  // cannot be there.
  block.resize(block.size() + 10, 0);
  Loaded l(block);
  // Room for 0x7FFFFFFF objects of 92 bytes would be about 197 GB. Staying under 1 MiB shows the
  // count is checked against the data before memory is asked for.
  EXPECT_LT(l.host.largestAllocation, 1 << 20);
  EXPECT_TRUE(l.Stored().items.empty());
  StoredTag negative = DefaultStored();
  // As an unsigned word this count is 0xFFFFFFFF; it must be refused like the huge one.
  Loaded n(MakeBlock(negative, 0, -1));
  EXPECT_TRUE(IsHex(n.Stored().name));
}

TEST(ClothTagTest, UnsafeFolderNamesAreReplacedAtLoad) {
  struct Case {
    // Names with a slash or a zero byte are replaced, as are "." and ".." as whole names. "..x" is
    // kept, since two leading dots alone do no harm. The name with the zero byte needs its
    // explicit length, or the literal would end after "a".
    std::string name;
    bool kept;
  } cases[] = {{"..", false}, {"../x", false}, {"a/b", false}, {".", false}, {std::string("a\0b", 3), false},
               {"My Cloth 1", true}, {"..x", true}};
  for (const Case& c : cases) {
    StoredTag t = DefaultStored();
    t.name = c.name;
    Loaded l(MakeBlock(t));
    const std::string name = l.Stored().name;
    if (c.kept)
      EXPECT_EQ(name, c.name);
    else
      EXPECT_TRUE(IsHex(name)) << c.name << " -> " << name;
  }
}

TEST(ClothTagTest, TwoTagsInOneTickGetDifferentFolders) {
  TestHost host;
  auto& a = host.NewInstance();
  auto& b = host.NewInstance();
  ASSERT_EQ(host.Call(a, kPlugIn_INIT), 0);
  ASSERT_EQ(host.Call(b, kPlugIn_INIT), 0);
  const std::string na = ReadBlock(a.data).name, nb = ReadBlock(b.data).name;
  EXPECT_TRUE(IsHex(na));
  EXPECT_TRUE(IsHex(nb));
  // Both tags are alive and were made back to back, so the generated name has to be unique among
  // open tags and not merely over time.
  EXPECT_NE(na, nb);
  host.Call(a, kPlugIn_FINI);
  host.Call(b, kPlugIn_FINI);
}

// A project saved, closed and opened again in the same session (or a
// deletion undone) gives back a block whose tag has ended: it keeps its
// folder, where its baked frames are.
TEST(ClothTagTest, ABlockGivenBackAfterItsTagEndedKeepsItsFolder) {
  TestHost host;
  auto& source = host.NewInstance();
  StoredTag t = DefaultStored();
  t.name = "Source";
  t.items = {Item(3, 7)};
  source.data = MakeBlock(t);
  source.hasData = true;
  ASSERT_EQ(host.Call(source, kPlugIn_INIT), 0);
  auto& reopened = host.NewInstance();
  // Copied while the source is still open, so the serial word is the one its tag was given. FINI
  // clears that word in the source's block only, not in this copy.
  reopened.data = source.data;
  reopened.hasData = true;
  // The source has to end before the first call on the copy. With the source still open the copy
  // would get a new folder, as ACopyOfALiveSourceLeavesTheSourceAlone shows.
  ASSERT_EQ(host.Call(source, kPlugIn_FINI), 0);
  host.ownGroup = 0;
  // There is no INIT for this instance: INTF finds no live tag for the serial and has to read one
  // from the block.
  ASSERT_EQ(host.Call(reopened, kPlugIn_INTF), 0);
  const StoredTag c = ReadBlock(reopened.data);
  EXPECT_EQ(c.name, "Source");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].words[3], FloatBits(7));
  // Later calls find its tag without making another.
  const int tags = LiveClothTagCount();
  ASSERT_EQ(host.Call(reopened, kPlugIn_INTF), 0);
  // An unchanged count means the first call left a serial in the block that leads the second call
  // to the same tag.
  EXPECT_EQ(LiveClothTagCount(), tags);
  EXPECT_EQ(ReadBlock(reopened.data).name, c.name);
  host.Call(reopened, kPlugIn_FINI);
}

TEST(ClothTagTest, ABlockStoredByAnotherSessionKeepsItsFolderWithoutInit) {
  TestHost host;
  StoredTag t = DefaultStored();
  t.name = "Stored";
  t.items = {Item(3, 7)};
  auto& instance = host.NewInstance();
  instance.data = MakeBlock(t, 0);  // no serial this session issued
  instance.hasData = true;
  host.ownGroup = 0;
  ASSERT_EQ(host.Call(instance, kPlugIn_INTF), 0);
  const StoredTag after = ReadBlock(instance.data);
  EXPECT_EQ(after.name, "Stored");
  ASSERT_EQ(after.items.size(), 1u);
  EXPECT_EQ(after.items[0].words[3], FloatBits(7));
  host.Call(instance, kPlugIn_FINI);
}

// The host running out of memory part way through reading a stored block
// leaves no half-read tag behind: the next call reads the block again, and
// nothing stores a tag that lost the block's objects.
TEST(ClothTagTest, AnAllocationRefusedWhileReadingLosesNoStoredObject) {
  StoredTag t = DefaultStored();
  t.name = "Stored";
  // Forty objects with masses 1 to 40 make the read need more than one allocation, and the last
  // mass shows whether the end of the list survived.
  for (int i = 0; i < 40; ++i) t.items.push_back(Item(3, float(i + 1)));
  const std::vector<std::uint8_t> block = MakeBlock(t, 0);
  for (std::int32_t at = 1; at <= 8; ++at) {
    SCOPED_TRACE(at);
    TestHost host;
    host.ownGroup = 0;
    auto& instance = host.NewInstance();
    instance.data = block;
    instance.hasData = true;
    host.calls.clear();
    // Each pass refuses a different allocation of the next call, from the first to the eighth, so
    // the failure strikes at another point of the read.
    host.refuseMmalAt = at;
    const std::int32_t refused = host.Call(instance, kPlugIn_INTF);
    host.refuseMmalAt = 0;
    if (refused != 0) {  // else the read needed fewer blocks
      // The failed call must leave the block as it was, serial word included, because it is the
      // only full copy of the objects.
      EXPECT_EQ(instance.data, block);
      EXPECT_EQ(host.Call(instance, kPlugIn_INTF), 0);
    }
    const StoredTag after = ReadBlock(instance.data);
    EXPECT_EQ(after.items.size(), 40u);
    // The size check above does not stop the test, and back() on an empty vector is undefined,
    // hence the guard.
    if (!after.items.empty()) EXPECT_EQ(after.items.back().words[3], FloatBits(40));
    host.Call(instance, kPlugIn_FINI);
    // Checked inside the loop, so a tag left behind is reported with the pass that left it.
    EXPECT_EQ(LiveClothTagCount(), 0);
  }
}

TEST(ClothTagTest, ACopyOfALiveSourceLeavesTheSourceAlone) {
  TestHost host;
  auto& source = host.NewInstance();
  ASSERT_EQ(host.Call(source, kPlugIn_INIT), 0);
  const std::string sourceName = ReadBlock(source.data).name;
  auto& copy = host.NewInstance();
  // The copy carries the serial of a tag that is still open. Taking that serial at its word would
  // make both instances share one tag and one folder.
  copy.data = source.data;
  copy.hasData = true;
  host.ownGroup = 0;
  ASSERT_EQ(host.Call(copy, kPlugIn_INTF), 0);
  EXPECT_NE(ReadBlock(copy.data).name, sourceName);
  // The source is called after the copy has made its own tag, to show that its block still leads
  // to its own tag and name.
  ASSERT_EQ(host.Call(source, kPlugIn_INTF), 0);
  EXPECT_EQ(ReadBlock(source.data).name, sourceName);
  host.Call(source, kPlugIn_FINI);
  host.Call(copy, kPlugIn_FINI);
}

TEST(ClothTagTest, AnInstanceStartedFromAnOpenInstancesBlockGetsItsOwnFolder) {
  TestHost host;
  StoredTag t = DefaultStored();
  t.name = "Shared";
  auto& first = host.NewInstance();
  first.data = MakeBlock(t);
  first.hasData = true;
  ASSERT_EQ(host.Call(first, kPlugIn_INIT), 0);
  auto& second = host.NewInstance();
  // This block is built from the same stored form and not copied from the first instance, so the
  // clash to detect is the folder name "Shared" in use by an open tag.
  second.data = MakeBlock(t);
  second.hasData = true;
  ASSERT_EQ(host.Call(second, kPlugIn_INIT), 0);
  EXPECT_EQ(ReadBlock(first.data).name, "Shared");
  EXPECT_TRUE(IsHex(ReadBlock(second.data).name));
  host.Call(first, kPlugIn_FINI);
  // Once the first is gone the name is free again for a reopened block.
  auto& third = host.NewInstance();
  third.data = MakeBlock(t);
  third.hasData = true;
  // The second instance is still open here, but under its generated name, so it does not hold
  // "Shared".
  ASSERT_EQ(host.Call(third, kPlugIn_INIT), 0);
  EXPECT_EQ(ReadBlock(third.data).name, "Shared");
  host.Call(second, kPlugIn_FINI);
  host.Call(third, kPlugIn_FINI);
}

TEST(ClothTagTest, ARefusedResizeKeepsTheBlockAndAnswersTheHostsError) {
  TestHost host;
  auto& instance = host.NewInstance();
  // The impossible count makes the block unreadable, so INIT turns to storing defaults and needs
  // the host to resize the data.
  const std::vector<std::uint8_t> block = MakeBlock(DefaultStored(), 0, 0x7FFFFFFF);
  instance.data = block;
  instance.hasData = true;
  host.refuseAloc = true;
  EXPECT_EQ(host.Call(instance, kPlugIn_INIT), -108);
  // With the resize refused, the old bytes must stay whole; a partly written block would lose what
  // the host still holds.
  EXPECT_EQ(instance.data, block);
  host.refuseAloc = false;
  host.Call(instance, kPlugIn_FINI);
}

TEST(ClothTagTest, SettingsFollowTheirObjectsAcrossSaveAndReopen) {
  TestHost host;
  host.children = {GridGroup(2001, 3), GridGroup(2002, 3)};
  host.objects = {{1000, Atlas::MakeFourCC("PLUG"), "Cloth", 0, 0},
                  {2001, Atlas::MakeFourCC("GRUP"), "Sheet", 1000, 0},
                  {2002, Atlas::MakeFourCC("GRUP"), "Floor", 1000, 0},
                  {2003, Atlas::MakeFourCC("CAMR"), "Camera", 1000, 0}};
  auto& instance = host.NewInstance();
  ASSERT_EQ(host.Call(instance, kPlugIn_INIT), 0);
  PlugInNoticeRecord notice{};
  ASSERT_EQ(host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice), 0);
  ASSERT_EQ(host.Call(instance, kPlugIn_INTF), 0);
  // Read back from the host's data and not from the tag, so this is what a project file would
  // hold.
  StoredTag saved = ReadBlock(instance.data);
  ASSERT_EQ(saved.items.size(), 2u);  // the camera is no group
  EXPECT_EQ(saved.items[0].words[2], 1u);  // file numbers from the child order
  EXPECT_EQ(saved.items[1].words[2], 2u);
  // The user makes the second a deflector (as the dialog would) and saves.
  saved.items[1].words[1] = 2;
  // Built before FINI from the parsed form, with a garbage serial, so the reopened instance cannot
  // find the old tag and must rely on the stored fields.
  const std::vector<std::uint8_t> file = MakeBlock(saved);
  host.Call(instance, kPlugIn_FINI);

  auto& reopened = host.NewInstance();
  reopened.data = file;
  reopened.hasData = true;
  ASSERT_EQ(host.Call(reopened, kPlugIn_INIT), 0);
  host.CallRecord(reopened, kPlugIn_PINF, &notice, sizeof notice);
  ASSERT_EQ(host.Call(reopened, kPlugIn_INTF), 0);
  const StoredTag after = ReadBlock(reopened.data);
  ASSERT_EQ(after.items.size(), 2u);
  EXPECT_EQ(after.items[0].words[1], 1u);
  // Only the second object was changed to 2, so finding 1 and 2 in this order shows that the roles
  // were neither reset nor swapped when the scene was read again.
  EXPECT_EQ(after.items[1].words[1], 2u);
  host.Call(reopened, kPlugIn_FINI);
  EXPECT_EQ(host.liveBlocks(), 0);
}

// A reopened project played (or its settings opened) before any notice of
// the host read the scene: the refresh reads it then, and the stored roles
// stay with their objects.
TEST(ClothTagTest, ARefreshBeforeAnyNoticeReadsTheSceneAndKeepsTheStoredSettings) {
  TestHost host;
  host.children = {GridGroup(2001, 3), GridGroup(2002, 3)};
  host.objects = {{1000, Atlas::MakeFourCC("PLUG"), "Cloth", 0, 0},
                  {2001, Atlas::MakeFourCC("GRUP"), "Sheet", 1000, 0},
                  {2002, Atlas::MakeFourCC("GRUP"), "Floor", 1000, 0}};
  StoredTag t = DefaultStored();
  // Roles and masses differ between the two, and both start with file number -1, so a mix-up
  // between Sheet and Floor would show.
  t.items = {Item(3, 7), Item(2, 9)};
  auto& reopened = host.NewInstance();
  reopened.data = MakeBlock(t, 0);
  reopened.hasData = true;
  ASSERT_EQ(host.Call(reopened, kPlugIn_INIT), 0);
  // No PINF was sent, so the scene has not been read when this call starts.
  ASSERT_EQ(host.Call(reopened, kPlugIn_INTF), 0);
  const StoredTag after = ReadBlock(reopened.data);
  // Two and not four: the stored objects are tied to the scene's groups in order, taking file
  // numbers 1 and 2, instead of new ones being added beside them.
  ASSERT_EQ(after.items.size(), 2u);
  EXPECT_EQ(after.items[0].words[1], 3u);
  EXPECT_EQ(after.items[0].words[2], 1u);
  EXPECT_EQ(after.items[0].words[3], FloatBits(7));
  EXPECT_EQ(after.items[1].words[1], 2u);
  EXPECT_EQ(after.items[1].words[2], 2u);
  host.Call(reopened, kPlugIn_FINI);
}

}  // namespace
