/*
 * Covers how one file name becomes a numbered sequence: splitting the name into prefix, digits and
 * suffix, collecting the matching files of the folder, and serving frames from them. A
 * Vid_FileLocator built with the sequence flag looks for its neighbours when it is first asked
 * about its name, mode or frames, and behaves as a single file if it finds no sequence. The frame
 * map is keyed by the number in the file name, while the locator counts frames from 0 at the first
 * file found. Files for these tests are tiny and live in one subfolder per case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/media/tests/media_fixture.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_minput.h"
#include "animator/media/vid_sequence.h"

namespace {

using namespace VideoImage;

TEST(SequencePattern, MatchesPrefixDigitsAndSuffix) {
  struct Case {
    const char* prefix;
    const char* suffix;
    std::string name;
    bool matches;
    std::int32_t number;
  };
  // The number column counts just for names that match; after a refusal the output number is not
  // looked at.
  const Case cases[] = {
      {"walk", ".tga", "walk0001.tga", true, 1},
      {"walk", ".tga", "walk.tga", true, 0},  // no digits: frame 0
      {"walk", ".tga", "walk0001.tga.bak", true, 1},  // what follows the suffix is not examined
      {"walk", ".tga", "walk12x.tga", false, 0},
      {"walk", ".tga", "Walk0001.tga", false, 0},  // byte-exact
      {"walk", ".tga", "walk0001.TGA", false, 0},
      {"walk", ".tga", "wal", false, 0},
      {"", "", "0042", true, 42},
      {"", "", "0042x", false, 0},  // without a suffix the name ends with the digits
      {"f", ".tga", "f" + std::string(254, '0') + "7.tga", true, 7},  // 255 digits
      {"f", ".tga", "f" + std::string(255, '0') + "7.tga", false, 0},  // 256 digits
      {"f", ".tga", "f2147483647.tga", true, 2147483647},
      {"f", ".tga", "f2147483648.tga", false, 0},  // past a 32-bit frame number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vid_SequencePattern pattern;
    pattern.prefix = c.prefix;
    pattern.suffix = c.suffix;
    // Starts at -1 so that the 0 reported for a name without digits must have been written by
    // Match.
    std::int32_t number = -1;
    // The longest name has 1 + 256 + 4 = 261 characters, so a 255-character string would cut it
    // short and hide the digit limit.
    FWStr<511> name(c.name.c_str());
    EXPECT_EQ(pattern.Match(name, number), c.matches);
    if (c.matches) {
      EXPECT_EQ(number, c.number);
    }
  }
}

TEST(SequencePattern, FrameFilesFillGapsWithTheFrameBefore) {
  Vid_FrameMap frames;
  frames[1] = "f1";
  frames[2] = "f2";
  frames[5] = "f5";
  // The answer is the file with the largest number not above the key, or the first file for keys
  // before it. Keys are 64 bits wide, so 9999999999 must not wrap around to a small number.
  const std::pair<std::int64_t, const char*> cases[] = {{-7, "f1"}, {1, "f1"}, {2, "f2"}, {3, "f2"},
                                                         {4, "f2"},  {5, "f5"}, {6, "f5"}, {9999999999, "f5"}};
  for (const auto& [key, name] : cases) EXPECT_EQ(*Vid_FrameFileFor(frames, key), name) << key;
  EXPECT_EQ(Vid_FrameFileFor(Vid_FrameMap(), 1), nullptr);
}

class SequenceTest : public MediaTest {
 protected:
  // Tiny files the last engine reads (as it reads these file types), in a
  // folder of their own; answers the locator of the first one.
  Atlas::FS_Locator Files(const std::string& sub, const std::vector<std::string>& names,
                          const char* magic = TinyFormat::kMOOV) {
    std::filesystem::create_directories(folder.Path(sub));
    for (const std::string& name : names) Solid(sub + "/" + name, magic, 2, 1, 0xFF000000u | name.size());
    // The first name listed becomes the source, so the order of a case's names matters even when
    // the files form the same sequence.
    return folder.Locator(sub + "/" + names.front());
  }
  static std::string Display(Vid_FileLocator& source) {
    FWDynamicString text;
    source.GetDisplayName(text);
    return text.CString();
  }
  // Here n counts from 0 at the first file, whatever number that file carries.
  static std::string FrameName(Vid_FileLocator& source, std::int32_t n) {
    FWDynamicString text;
    source.FrameFileName(n, text);
    return text.CString();
  }
};

TEST_F(SequenceTest, NumberedFilesAreRecognisedFromOneOfThem) {
  std::vector<std::string> walk;
  // Pads to four digits: walk0001 to walk0009, then walk0010.
  for (int i = 1; i <= 10; ++i) walk.push_back("walk" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".tga");
  struct Case {
    const char* sub;
    std::vector<std::string> names;  // the source is the first
    const char* display;
    std::int32_t count;
    const char* firstName;
    const char* magic = TinyFormat::kMOOV;
  };
  const Case cases[] = {
      {"walk", walk, "walk#.tga", 10, "walk0001.tga"},
      // Both splits match two files; the run nearest the end wins.
      {"shots", {"v2_shot01.tga", "v2_shot02.tga", "v3_shot01.tga"}, "v2_shot#.tga", 2, "v2_shot01.tga"},
      // Dots inside the name are kept, so these are a sequence.
      {"render", {"render.0001.exr", "render.0002.exr", "render.0003.exr"}, "render.#.exr", 3, "render.0001.exr",
       TinyFormat::kEXR},
      {"shot", {"shot.take.0002.tga", "shot.take.0003.tga"}, "shot.take.#.tga", 2, "shot.take.0002.tga"},
      // Counting from the first frame found, not from 0 or 1.
      {"late", {"a0107.tga", "a0105.tga", "a0106.tga"}, "a#.tga", 3, "a0105.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    Atlas::FS_Locator first = Files(c.sub, c.names, c.magic);
    // The source need not be the lowest frame. In the "late" case it is a0107.tga, yet frame 0 is
    // a0105.tga.
    Vid_FileLocator source(first, true);
    EXPECT_EQ(Display(source), c.display);
    EXPECT_EQ(source.GetMode(), Vid_FileLocator::kSequence);
    EXPECT_EQ(source.FrameCount(), c.count);
    EXPECT_EQ(FrameName(source, 0), c.firstName);
    Atlas::FS_Locator frame;
    source.FirstFrameLocator(frame);
    EXPECT_EQ(frame.Leaf(), c.firstName);
    // Frame locators carry the source's kind on, so a frame is opened as the type its source was
    // given.
    EXPECT_EQ(frame.Kind(), first.Kind());
  }
}

TEST_F(SequenceTest, GapsRepeatTheFrameBeforeAndCountInTheLength) {
  Vid_FileLocator source(Files("gaps", {"f1.tga", "f2.tga", "f5.tga"}), true);
  EXPECT_EQ(source.FrameCount(), 5);
  // Frame n stands for the file number 1 + n. For n = 3 that is 4, which is missing, so f2.tga
  // serves it; n = 4 is f5.tga itself.
  const std::pair<std::int32_t, const char*> cases[] = {{-1, "f1.tga"}, {0, "f1.tga"}, {1, "f2.tga"}, {2, "f2.tga"},
                                                         {3, "f2.tga"},  {4, "f5.tga"}, {9, "f5.tga"}};
  for (const auto& [n, name] : cases) EXPECT_EQ(FrameName(source, n), name) << n;
  Atlas::FS_Locator frame;
  source.FrameLocator(3, frame);
  EXPECT_EQ(frame.PathString(), folder.Path("gaps/f2.tga"));
  // The size adds up the three files on disk; the two repeated frames take no space.
  EXPECT_EQ(source.TotalSize(), 3 * std::int64_t(TinyFormat::Bytes("moov", 2, 1, {TinyFormat::Filled(2, 1, 0)}).size()));
}

TEST_F(SequenceTest, SourcesThatAreNoSequenceFallBackToASingleFile) {
  struct Case {
    const char* sub;
    std::vector<std::string> names;
    // Since 0 means leave the kind alone, 0xFFFFFFFF is the table's marker for setting it to 0.
    std::uint32_t kind;  // given to the source; 0 keeps the extension's
    const char* display;
  };
  const Case cases[] = {
      {"lone", {"walk0001.tga"}, 0, "walk0001.tga"},
      {"nodigits", {"walk.tga", "talk.tga"}, 0, "walk.tga"},
      {"nokind", {"k0001.tga", "k0002.tga"}, 0xFFFFFFFF, "k0001.tga"},
      {"unknown", {"u0001.tga", "u0002.tga"}, kVid_UnknownType, "u0001.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    Vid_FileLocator source(Files(c.sub, c.names), true);
    // The kind is changed before the first question is asked, so the search for neighbours already
    // sees it. Without a usable kind, two perfectly numbered files are still no sequence.
    if (c.kind == 0xFFFFFFFF) source.SetKind(0);
    else if (c.kind) source.SetKind(c.kind);
    EXPECT_EQ(Display(source), c.display);
    EXPECT_EQ(source.GetMode(), Vid_FileLocator::kSingleFile);
    EXPECT_EQ(source.FrameSet().size(), 0u);
  }
  // A source of no kind becomes a sequence once it has its kind from the content.
  Vid_FileLocator source(folder.Locator("nokind/k0001.tga"), true);
  source.SetKind(0);
  // The files are those of the "nokind" case above. With the kind restored the same path is
  // recognised, so the earlier fallback came from the kind alone.
  Vid_SetLocatorKindFromContent(source);
  EXPECT_EQ(source.Kind(), Atlas::MakeFourCC("TPIC"));
  EXPECT_EQ(Display(source), "k#.tga");
}

TEST_F(SequenceTest, ABackupCopyCountsAsItsFrame) {
  Atlas::FS_Locator first = Files("bak", {"walk0001.tga", "walk0002.tga", "walk0001.tga.bak"});
  Vid_SequencePattern pattern;
  pattern.prefix = "walk";
  pattern.suffix = ".tga";
  Vid_FrameMap frames;
  // The result counts matching files, 3, while the map has one entry per frame number.
  // walk0001.tga and its backup share number 1, and the later one replaces the earlier.
  EXPECT_EQ(Vid_CollectSequenceFiles(first, pattern, false, &frames), 3);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], "walk0001.tga.bak");  // visited last, in name order
  Vid_FileLocator source(first, true);
  EXPECT_EQ(source.FrameCount(), 2);
}

TEST_F(SequenceTest, FolderNamesHaveNoSpaces) {
  // The prefix "my walk" names the folder, with the space turned into an underscore and "_Folder"
  // added.
  Vid_FileLocator sequence(Files("spaces", {"my walk01.tga", "my walk02.tga"}), true);
  FWDynamicString text;
  sequence.GetFolderName(text);
  EXPECT_STREQ(text.CString(), "my_walk_Folder");
  // The names start with their digits, so the prefix is empty and the suffix is " take.tga", with
  // its leading space.
  Vid_FileLocator numbersFirst(Files("lead", {"01 take.tga", "02 take.tga"}), true);
  numbersFirst.GetFolderName(text);
  EXPECT_STREQ(text.CString(), "_take.tga_Folder");  // no prefix: the suffix names it
  // A single file gives its own name without the "_Folder" ending.
  Vid_FileLocator single(folder.Locator("spaces/my walk01.tga"));
  single.GetFolderName(text);
  EXPECT_STREQ(text.CString(), "my_walk01.tga");
  Vid_FileLocator empty;
  // The string still holds the previous answer, so this also shows that an empty source clears it.
  empty.GetFolderName(text);
  EXPECT_STREQ(text.CString(), "");
}

TEST_F(SequenceTest, AnotherPathDropsTheEarlierSequence) {
  Atlas::FS_Locator walk = Files("walk", {"walk01.tga", "walk02.tga", "walk03.tga"});
  // Two files against three in the other folder, so a count left over from the earlier sequence
  // would show.
  Atlas::FS_Locator run = Files("run", {"run01.tga", "run02.tga"});
  Vid_FileLocator source(walk, true);
  EXPECT_EQ(source.FrameCount(), 3);
  source.SetSource(run, true);
  EXPECT_EQ(Display(source), "run#.tga");
  EXPECT_EQ(source.FrameCount(), 2);
  Atlas::FS_Locator frame;
  source.FrameLocator(1, frame);
  EXPECT_EQ(frame.PathString(), folder.Path("run/run02.tga"));

  // The same path keeps what was found; a new leaf is another path.
  source.SetSource(run, true);
  // FirstFrame reports what a search found and does not start one. A 1 here means the result was
  // kept, and the 0 after SetLeaf means it was dropped.
  EXPECT_EQ(source.FirstFrame(), 1);
  source.SetLeaf(FWStr<31>("run02.tga"));
  EXPECT_EQ(source.FirstFrame(), 0);
  // Assigning a plain locator also clears the sequence flag, so the source is a single file until
  // the flag is set again.
  source = walk;
  EXPECT_EQ(source.GetMode(), Vid_FileLocator::kSingleFile);
  source.SetSequenceFlag(true);
  EXPECT_EQ(Display(source), "walk#.tga");
}

TEST_F(SequenceTest, EqualityIsPathAndFlag) {
  Atlas::FS_Locator walk = Files("eq", {"walk01.tga", "walk02.tga"});
  Vid_FileLocator a(walk, true), b(walk, true), c(walk, false);
  a.FrameCount();  // a scanned source still equals an unscanned one
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  // The kind takes no part in the comparison: same path and same flag are equal even when the
  // types differ.
  Atlas::FS_Locator otherKind = walk;
  otherKind.SetKind(Atlas::MakeFourCC("JPEG"));
  EXPECT_TRUE(Vid_FileLocator(otherKind, true) == b);
  EXPECT_EQ(Vid_FileLocator().GetMode(), Vid_FileLocator::kEmpty);
}

TEST_F(SequenceTest, SourcesOpenTheReaderOfTheirMode) {
  Atlas::FS_Locator walk = Files("open", {"walk01.tga", "walk02.tga"});
  Vid_FileLocator sequence(walk, true);
  std::unique_ptr<Vid_Input> reader = sequence.OpenInput();
  ASSERT_NE(reader, nullptr);
  // A sequence is read through Vid_MInput, which switches between the files; a single file gets a
  // reader of another class.
  EXPECT_NE(dynamic_cast<Vid_MInput*>(reader.get()), nullptr);
  EXPECT_EQ(reader->FrameCount(), 2);
  Vid_FileLocator single(walk);
  reader = single.OpenInput();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(dynamic_cast<Vid_MInput*>(reader.get()), nullptr);
  EXPECT_EQ(single.FrameCount(), 1);
  EXPECT_EQ(Vid_FileLocator().OpenInput(), nullptr);
  // A missing file is no exception here: opening gives null, and both the frame count and the size
  // are 0.
  Vid_FileLocator missing(folder.Locator("open/none.tga"));
  EXPECT_EQ(missing.OpenInput(), nullptr);
  EXPECT_EQ(missing.FrameCount(), 0);
  EXPECT_EQ(missing.TotalSize(), 0);
}

}  // namespace
