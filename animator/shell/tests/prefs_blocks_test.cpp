// The preferences file's chunks and blocks, written and read in memory.
#include "animator/shell/prefs_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "animator/shell/tests/prefs_test_support.h"
#include "animator/shell/tests/shell_test_support.h"

namespace {

using namespace prefs_test;

// Compares the preferences format with bytes spelled out by hand, so a layout is held against
// literals and not only against what the writer itself produced. Most tests take the bytes Written
// gives for a record, swap a block's body or patch single bytes, and let Read fill another record.
// Patches by offset rely on the container fixed in the first test: blocks start at byte 32, each
// with a four-letter id, a 32-bit body length and the body. The outcome shows in the record's
// fields, the skipped flag or the type of exception raised.
class PrefsBlocks : public shell_test::ShellTest {};

Bytes Version(std::uint8_t v, Bytes rest) {
  rest.insert(rest.begin(), v);
  return rest;
}

// Shifts take the bytes from the value and not from memory, so the high byte comes first on any
// host: 0x01000000 gives 1, 0, 0, 0.
Bytes Be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes Be16(std::uint16_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
// The double's bits are copied into an integer and sent out from the top byte down. In the IEEE
// 754 format 1.0 is 0x3FF0000000000000, so its bytes are 3F F0 and six zeros.
Bytes BeDouble(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  Bytes out;
  for (int i = 7; i >= 0; --i) out.push_back(std::uint8_t(bits >> (8 * i)));
  return out;
}
// Takes the same path as BeDouble in 32 bits: 7.0f is 0x40E00000 and gives 40 E0 00 00.
Bytes BeFloat(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return Be32(bits);
}
// An argument such as {4} is a list of one byte with the value 4, whereas Bytes(10, 0xEE) in
// parentheses is ten bytes. Mixing up the two forms changes a body's length.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(PrefsBlocks, TheDefaultFileHasItsThreeChunksAndTheBlocksInOrderWithTheirDefaultBodies) {
  const Bytes file = Written(PreferencesRecord{});
  // These 28 bytes are 'sgtr' with a length of 4 and the type 'pref', 'vers' with a length of 4
  // and the version 0x01000000 at byte 20, then the id 'pref' at byte 24. Later tests patch these
  // offsets directly.
  const Bytes head = {'s', 'g', 't', 'r', 0, 0, 0, 4, 'p', 'r', 'e', 'f', 'v', 'e', 'r', 's', 0, 0, 0, 4, 1, 0, 0, 0,
                      'p', 'r', 'e', 'f'};
  // The four extra bytes are the length word at 28; the assertion ends the test before anything
  // reads past the end.
  ASSERT_GE(file.size(), head.size() + 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + std::ptrdiff_t(head.size())), head);
  // The length counts only what follows it, so the 28 bytes of head and its own 4 are taken off.
  EXPECT_EQ(Get32(file, 28), file.size() - 32);

  // 'skin' stands here twice, so only its position tells one block from the other.
  const char* order[] = {"keyf", "hier", "grid", "rulr", "dtad", "mthd", "uind", "rtod", "colr", "fcht", "prvw", "rend",
                         "proj", "disp", "invk", "dynm", "entr", "objt", "lwav", "icon", "skin", "skin", "srch"};
  std::size_t at = 32;
  for (const char* id : order) {
    // All eight header bytes must be there before the id and the length are read from them.
    ASSERT_LE(at + 8, file.size());
    EXPECT_EQ(std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 4)), id);
    // Steps over header and body: the 58 bytes of 'keyf' move the position on by 66.
    at += 8 + Get32(file, at + 4);
  }
  // Landing exactly on the end shows that the lengths add up and that nothing follows 'srch'.
  EXPECT_EQ(at, file.size());

  // 'keyf': 04, double 0, double 0.0001, 01, then the ten words.
  const Bytes keys = Cat({{4}, BeDouble(0), BeDouble(0.0001), {1}, Be32(0xFFFFFFFF), Be32(0), Be32(0), Be32(1),
                          Be32(0), Be32(0), Be32(1), Be32(1), Be32(0), Be32(1)});
  EXPECT_EQ(Body(file, "keyf"), keys);
  // 1 + 8 + 8 + 1 + 10 * 4 = 58.
  EXPECT_EQ(keys.size(), 58u);
  EXPECT_EQ(Body(file, "grid").size(), 153u);
  // The grid colours come last: 3, 1, 2, each A R G B.
  const Bytes grid = Body(file, "grid");
  EXPECT_EQ(Bytes(grid.end() - 12, grid.end()), (Bytes{0, 119, 51, 58, 0, 140, 160, 204, 0, 175, 188, 198}));
  // The 16-bit 4 at offset 1 is the default number of decimals, the place the range test patches.
  EXPECT_EQ(Body(file, "mthd"), Cat({{1}, Be16(4), Be16(1), BeDouble(1)}));
  // A version byte and five one-byte values put the 32-bit undo depth, here 8, at offset 6.
  EXPECT_EQ(Body(file, "proj"), Cat({{2, 0, 0, 1, 0, 1}, Be32(8)}));
}

TEST_F(PrefsBlocks, AFileWrittenReadAndWrittenAgainIsTheSameAndEveryFieldComesBack) {
  // The values stay inside the ranges the reader enforces, such as 0 to 12 decimals and an undo
  // depth of 1 to 256; one outside would come back altered and break the equality. Key integer 5
  // is left alone because the reader does not keep it.
  PreferencesRecord changed;
  changed.keys.keyRealA = 2.5;
  changed.keys.keyOptionBits = 8;
  changed.grid.majorSpacing = {1, 2, 3};
  changed.grid.colour2 = {9, 8, 7, 6};
  changed.viewDisplay.optionH = true;
  changed.numbers.decimals = 7;
  changed.interfaceOptions.interfaceWord = 42;
  changed.colours[14] = {1, 2, 3, 4};
  changed.framework.colours[4] = {5, 6, 7, 8};
  changed.preview.value3 = 77;
  changed.render.optionBits = 5;
  changed.project.undoDepth = 33;
  changed.imageDisplay = {4, 3, false, true, 0x11223344u};
  changed.ik.solver = 2;
  // 'entr' holds floats: values a float holds exactly come back equal.
  changed.redraw = {0.25, 0.5, 0.125, 1.5, 0};
  changed.objects.choice3 = 4;
  changed.sceneImport.contentFolder = Atlas::FS_Locator("/scenes/content");
  changed.icons.groups[3] = {1, 2, 3, 4};
  changed.skinning.choice = 2;
  changed.paletteFolders.variants = {5, 0};
  changed.searchPaths.Entries(kSearchSounds).push_back({Atlas::FS_Locator("/snd"), kSearchBaseAbsolute, false, true});
  const Bytes file = Written(changed);
  PreferencesRecord read;
  EXPECT_FALSE(Read(file, read).skipped);
  EXPECT_TRUE(read == changed);
  EXPECT_EQ(Written(read), file);
}

TEST_F(PrefsBlocks, OlderBlockVersionsReadTheirOwnLayouts) {
  const Bytes file = Written(PreferencesRecord{});
  // 'dtad' 1: the view minimum, option a as a 16-bit 1, the mode, ten bytes skipped.
  {
    PreferencesRecord r;
    // Both are set before the read because version 1 of 'dtad' gives them no value: they must keep
    // what the record held.
    r.viewDisplay.displayQuality = 3;
    r.viewDisplay.optionE = false;
    const Bytes body = Cat({{1}, BeDouble(0.75), Be16(1), Be16(5), Bytes(10, 0xEE)});
    EXPECT_FALSE(Read(WithBody(file, "dtad", body), r).skipped);
    EXPECT_EQ(r.viewDisplay.viewMinimum, 0.75);
    EXPECT_TRUE(r.viewDisplay.optionA);
    EXPECT_EQ(r.viewDisplay.displayMode, 5);
    EXPECT_EQ(r.viewDisplay.displayQuality, 3);  // kept
    EXPECT_FALSE(r.viewDisplay.optionE);
  }
  // 'keyf' 2: no option bits and no third choice; key integer 5 is never kept.
  {
    PreferencesRecord r;
    // Eight words follow here, where the default body has ten. The sixth, 99, is key integer 5; it
    // is read past, so the words after it still reach their own fields.
    const Bytes body = Cat({{2}, BeDouble(3), BeDouble(0.5), {0}, Be32(7), Be32(1), Be32(1), Be32(0), Be32(2),
                            Be32(99), Be32(2), Be32(2)});
    EXPECT_FALSE(Read(WithBody(file, "keyf", body), r).skipped);
    EXPECT_EQ(r.keys.keyRealA, 3);
    EXPECT_FALSE(r.keys.pathKeysShown);
    EXPECT_EQ(r.keys.keyInt1, 7);
    EXPECT_EQ(r.keys.keyCode, 2);
    EXPECT_EQ(r.keys.keyInt5, 0);
    EXPECT_EQ(r.keys.keyChoice2, 2);
    EXPECT_EQ(r.keys.keyChoice3, 1);
  }
  // Every version of 'keyf' leaves key integer 5 at 0.
  {
    PreferencesRecord r;
    Bytes body = Body(file, "keyf");
    // Offset 38 is the sixth word: the version, two doubles and a flag take 18 bytes, and five
    // words of four bytes come before it.
    Put32(body, 1 + 8 + 8 + 1 + 5 * 4, 12345);
    Read(WithBody(file, "keyf", body), r);
    EXPECT_EQ(r.keys.keyInt5, 0);
  }
  // 'disp' 2 with mode 0 gives mode 1; 'proj' 1 keeps the undo depth.
  {
    PreferencesRecord r;
    const Bytes disp = Cat({{2}, Be16(0), Be16(3), Be16(0), Be16(1), Be32(0xFF102030)});
    // Version 1 ends after its five one-byte options. With no depth in the block, the record's 8
    // stands.
    const Bytes proj = {1, 1, 1, 1, 1, 0};
    EXPECT_FALSE(Read(WithBody(WithBody(file, "disp", disp), "proj", proj), r).skipped);
    EXPECT_EQ(r.imageDisplay.mode, 1);
    EXPECT_EQ(r.imageDisplay.level, 3);
    EXPECT_FALSE(r.imageDisplay.optionA);
    EXPECT_TRUE(r.imageDisplay.optionB);
    EXPECT_EQ(r.imageDisplay.background, 0xFF102030u);
    EXPECT_TRUE(r.project.optionA);
    EXPECT_FALSE(r.project.optionD);
    EXPECT_EQ(r.project.undoDepth, 8);
  }
  // 'proj' 2 with an undo depth of 20.
  {
    PreferencesRecord r;
    Read(WithBody(file, "proj", Cat({{2, 0, 0, 1, 0, 1}, Be32(20)})), r);
    EXPECT_EQ(r.project.undoDepth, 20);
  }
  // 'icon' 1: group 1 is also the three manipulators' sizes.
  {
    PreferencesRecord r;
    Bytes body{1};
    // Each float is 10 * group + index, so a value tells where it came from: 21 is index 1 of
    // group 2.
    for (int g = 0; g < 5; ++g)
      for (int i = 0; i < 4; ++i) body = Cat({body, BeFloat(float(10 * g + i))});
    EXPECT_FALSE(Read(WithBody(file, "icon", body), r).skipped);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(r.icons.groups[std::size_t(g)], (PrefsIconGroup{0, 1, 2, 3})) << g;
    EXPECT_EQ(r.icons.groups[4], (PrefsIconGroup{10, 11, 12, 13}));
    EXPECT_EQ(r.icons.groups[5], (PrefsIconGroup{20, 21, 22, 23}));
    // Only the outer two values come from the file's group 3; its 31 and 32 are not taken, and 3
    // and 6 stand in their places.
    EXPECT_EQ(r.icons.groups[6], (PrefsIconGroup{30, 3, 6, 33}));
  }
}

TEST_F(PrefsBlocks, ValuesOutsideTheDialogsRangesAreBroughtIntoThem) {
  const Bytes file = Written(PreferencesRecord{});
  PreferencesRecord r;
  Bytes mthd = Body(file, "mthd");
  Put16(mthd, 1, 32767);
  Bytes proj = Body(file, "proj");
  Put32(proj, 6, 0x7FFFFFFF);
  Bytes grid = Body(file, "grid");
  // The line count is at 139, after three bytes, fifteen doubles and 16 bytes more. Its two bytes
  // and the twelve of the colours complete the 153.
  Put16(grid, 3 + 15 * 8 + 16, 0);
  Bytes rulers = Body(file, "rulr");
  Put16(rulers, 4, 0);
  Put16(rulers, 6, 500);
  // NaN compares false with every number, so a test for too low or too high would let it through;
  // it has to come out as 0.
  Bytes entr = Cat({{2}, BeFloat(std::numeric_limits<float>::quiet_NaN()), BeFloat(1e9f), BeFloat(-3), BeFloat(5),
                    Be32(1)});
  Bytes objt = Body(file, "objt");
  // Replaces the version and the hue step, five bytes, and keeps the rest, so the length still
  // fits the layout.
  objt = Cat({{4}, BeFloat(7), Bytes(objt.begin() + 5, objt.end())});
  Bytes disp = Body(file, "disp");
  Put16(disp, 1, 40);
  Bytes f = file;
  // Each replacement starts from the previous result, so a single read meets all seven bodies.
  for (auto [id, body] : {std::pair<const char*, Bytes*>{"mthd", &mthd}, {"proj", &proj}, {"grid", &grid},
                          {"rulr", &rulers}, {"entr", &entr}, {"objt", &objt}, {"disp", &disp}})
    f = WithBody(f, id, *body);
  // A value out of range is no reason to skip a block: it moves to the nearer limit, as the
  // rulers' 0 becomes 1 and their 500 becomes 100.
  EXPECT_FALSE(Read(f, r).skipped);
  EXPECT_EQ(r.numbers.decimals, 12);
  EXPECT_EQ(r.project.undoDepth, 256);
  EXPECT_EQ(r.grid.lineCount, 1);
  EXPECT_EQ(r.rulers.value1, 1);
  EXPECT_EQ(r.rulers.value2, 100);
  EXPECT_EQ(r.redraw.redrawLimit, 0);
  EXPECT_EQ(r.redraw.noticeDelay, 86400);
  EXPECT_EQ(r.redraw.real3, 0);
  EXPECT_EQ(r.redraw.interruptTime, 5);
  EXPECT_EQ(r.objects.hueStep, 1.0f);
  EXPECT_EQ(r.imageDisplay.mode, 6);
}

TEST_F(PrefsBlocks, ANewerOrMisSizedBlockKeepsItsDefaultsAndTheRestIsRead) {
  PreferencesRecord source;
  source.numbers.decimals = 2;
  source.project.undoDepth = 30;
  source.grid.lineCount = 99;
  source.rulers.value1 = 55;
  const Bytes file = Written(source);
  const Bytes grid = Body(file, "grid");
  // The three lengths are 201 bytes under version 4, then 152 and 154 under a version whose layout
  // takes 153.
  struct Case {
    const char* what;
    Bytes body;
  } cases[] = {
      {"a newer grid with a longer body", Cat({{4}, Bytes(200, 1)})},
      {"a grid of its own version cut short", Bytes(grid.begin(), grid.end() - 1)},
      {"a grid of its own version with a byte more", Cat({grid, {0}})},
  };
  for (const Case& c : cases) {
    PreferencesRecord r;
    // The source has 99 lines, so a grid applied in part would show up as something other than 10.
    EXPECT_TRUE(Read(WithBody(file, "grid", c.body), r).skipped) << c.what;
    EXPECT_EQ(r.grid.lineCount, 10) << c.what;  // the default
    EXPECT_EQ(r.rulers.value1, 55) << c.what;   // the block after it
    EXPECT_EQ(r.numbers.decimals, 2) << c.what;
    EXPECT_EQ(r.project.undoDepth, 30) << c.what;
  }
  // A single-version block reads its layout whatever version it says.
  PreferencesRecord r;
  Bytes rulers = Body(file, "rulr");
  rulers[0] = 9;
  EXPECT_FALSE(Read(WithBody(file, "rulr", rulers), r).skipped);
  EXPECT_EQ(r.rulers.value1, 55);
}

TEST_F(PrefsBlocks, TheSearchPathsFallToTheirDefaultsWhenMissingOrWrong) {
  PreferencesRecord source;
  // Emptying one kind makes the source differ from the defaults. The records below start as copies
  // of it, so equality with the defaults proves that the reader put them there.
  source.searchPaths.Entries(kSearchObjects).clear();
  const Bytes file = Written(source);
  const SearchPaths defaults;
  // Missing: the file ends after the second 'skin'.
  {
    const BlockPlace srch = FindBlock(file, "srch");
    Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(srch.header));
    // The chunk's length is set to match the shorter file; otherwise this would be a damaged
    // container and not a missing block.
    Put32(cut, 28, std::uint32_t(cut.size() - 32));
    PreferencesRecord r = source;
    EXPECT_FALSE(Read(cut, r).skipped);
    EXPECT_TRUE(r.searchPaths == defaults);
  }
  // Six kinds, a current kind of 7, an entry count beyond the body.
  Bytes sixKinds = Body(file, "srch");
  // This body has no version byte: the number of kinds is at 0, the current kind at 4 and the
  // first entry count at 8.
  Put32(sixKinds, 0, 6);
  Bytes badCurrent = Body(file, "srch");
  Put32(badCurrent, 4, 7);
  Bytes hugeCount = Body(file, "srch");
  Put32(hugeCount, 8, 0x40000000);
  for (const Bytes* body : {&sixKinds, &badCurrent, &hugeCount}) {
    PreferencesRecord r = source;
    EXPECT_TRUE(Read(WithBody(file, "srch", *body), r).skipped);
    EXPECT_TRUE(r.searchPaths == defaults);
  }
}

TEST_F(PrefsBlocks, DamagedContainersRaiseAndKeepTheBlocksReadBeforeTheDamage) {
  PreferencesRecord source;
  // The three fields lie on both sides of the damage: 'keyf' and 'hier' come before 'grid', 'rulr'
  // after it.
  source.keys.keyChoice1 = 2;
  source.hierarchyBits = 6;
  source.rulers.value1 = 44;
  const Bytes file = Written(source);
  const BlockPlace grid = FindBlock(file, "grid");
  const Bytes cutInGrid(file.begin(), file.begin() + std::ptrdiff_t(grid.Body() + 20));
  Bytes notSgtr = file;
  notSgtr[0] = 'x';
  Bytes notPref = file;
  notPref[8] = 'q';
  Bytes oldVersion = file;
  // One less than 0x01000000, the version the writer puts there, is already refused.
  Put32(oldVersion, 20, 0x00FFFFFF);
  Bytes noPref = file;
  // Ids are compared with their case, so 'Pref' is not the preferences chunk.
  noPref[24] = 'P';
  // Version 0 raises, whereas a version that is too new only has its block skipped.
  Bytes zeroVersion = WithBody(file, "hier", Cat({{0}, Be32(1)}));

  PreferencesRecord r;
  // Read fills the caller's record as it goes, so blocks already read survive the exception.
  EXPECT_THROW(Read(cutInGrid, r), TW_PrefsBadBlockX);
  EXPECT_EQ(r.keys.keyChoice1, 2);
  EXPECT_EQ(r.hierarchyBits, 6u);
  EXPECT_EQ(r.rulers.value1, 10);  // after the cut: the default

  PreferencesRecord other;
  EXPECT_THROW(Read(notSgtr, other), TW_PrefsSignatureX);
  EXPECT_THROW(Read(notPref, other), TW_PrefsSignatureX);
  EXPECT_THROW(Read(oldVersion, other), TW_PrefsVersionX);
  EXPECT_THROW(Read(noPref, other), TW_PrefsX);
  EXPECT_THROW(Read(zeroVersion, other), TW_PrefsBadBlockX);
  // Empty input has no signature and counts as a wrong one.
  EXPECT_THROW(Read(Bytes{}, other), TW_PrefsSignatureX);

  // A newer file version is read.
  Bytes newer = file;
  Put32(newer, 20, 0x02000000);
  PreferencesRecord n;
  EXPECT_NO_THROW(Read(newer, n));
  EXPECT_EQ(n.rulers.value1, 44);
}

TEST_F(PrefsBlocks, AFileCutAnywhereOrWithAnyByteChangedReadsOrRaisesAPreferencesError) {
  PreferencesRecord source;
  source.sceneImport.contentFolder = Atlas::FS_Locator("/scenes/content");
  const Bytes file = Written(source);
  // Only TW_Exception is caught; another type would leave the lambda and fail the test. The record
  // is new at each call, so the answer also covers defaults that remain after an early failure.
  const auto readsOrRaises = [](const Bytes& bytes) {
    PreferencesRecord r;
    try {
      Read(bytes, r);
    } catch (const TW_Exception&) {
    }
    // Whatever was read stays in the ranges the dialog allows.
    return r.project.undoDepth >= 1 && r.project.undoDepth <= 256 && r.numbers.decimals >= 0 &&
           r.numbers.decimals <= 12;
  };
  for (std::size_t n = 0; n < file.size(); ++n)
    EXPECT_TRUE(readsOrRaises(Bytes(file.begin(), file.begin() + std::ptrdiff_t(n)))) << "cut at " << n;
  // In the top byte of a 32-bit length, 7F gives a huge number that is still positive when signed,
  // while FF gives one that is negative when signed.
  for (std::size_t at = 0; at < file.size(); ++at)
    for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(0x7F)}) {
      Bytes changed = file;
      changed[at] = value;
      EXPECT_TRUE(readsOrRaises(changed)) << "byte " << at << " = " << int(value);
    }
}

}  // namespace

namespace {

// The reset of every setting brings the grid group back to its defaults:
// hidden snapping over a shown grid at the origin, spacings 100 and 500,
// ten lines over 1000 units and its three colours.
TEST_F(PrefsBlocks, ResettingEverySettingBringsTheGridGroupBackToItsDefaults) {
  PreferencesRecord record;
  PrefsGrid& grid = record.grid;
  // Every field gets a value unlike its default, so one that the reset passes over is seen below.
  grid.shown = false;
  grid.snapOn = true;
  grid.centre = grid.spacing = grid.majorSpacing = grid.snapOrigin = grid.snapSpacing = {7, 8, 9};
  grid.extent = 5;
  grid.lineCount = 3;
  grid.colour1 = grid.colour2 = grid.colour3 = {1, 2, 3, 4};
  Prefs_ResetRecordDefaults(record);
  EXPECT_FALSE(grid.snapOn);
  EXPECT_TRUE(grid.shown);
  EXPECT_EQ(grid.centre, (PrefsVector{0, 0, 0}));
  EXPECT_EQ(grid.snapOrigin, (PrefsVector{0, 0, 0}));
  EXPECT_EQ(grid.spacing, (PrefsVector{100, 100, 100}));
  EXPECT_EQ(grid.majorSpacing, (PrefsVector{500, 500, 500}));
  EXPECT_EQ(grid.snapSpacing, (PrefsVector{100, 100, 100}));
  EXPECT_EQ(grid.lineCount, 10);
  EXPECT_EQ(grid.extent, 1000.0);
  EXPECT_EQ(grid.colour1, (PrefsColor{0, 140, 160, 204}));
  EXPECT_EQ(grid.colour2, (PrefsColor{0, 175, 188, 198}));
  EXPECT_EQ(grid.colour3, (PrefsColor{0, 119, 51, 58}));
}

}  // namespace
