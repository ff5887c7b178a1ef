// Completing imported maps: the caches of one run, crops from fractions,
// images found again and merged with their alpha images, velocity keys and
// the conversion of LightWave-style maps.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/region.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_map_completion.h"
#include "animator/materials/maps/map_import_caches.h"
#include "animator/materials/maps/map_import_lightwave.h"
#include "animator/materials/maps/map_imports.h"
#include "animator/materials/tests/object_map_forms.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_resolve.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_registry.h"
#include "animator/plugin_host/shader_parameters.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_start.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_stored_path.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/tests/resource_test_files.h"
#include "base/tests/file_size_limit.h"
#include "base/tests/pipe_releaser.h"
#include "base/tests/scratch_folder.h"

#include "animator/materials/tests/surface_test_group.h"

namespace {

using Atlas::MakeFourCC;
using VideoImage::Vid_FileLocator;

// Tests hang a pending step on a map's importAdjust, run the completion with a set of search
// folders, and check the map's files, rectangles, sizes and channels and whether the step is still
// there. Stored path lookup, alpha merging, crop arithmetic and the LightWave blocks are also
// tested by themselves. The fixture's scratch folder is both the first search folder and the
// folder for merged images. A group holds the channels of its maps, so it is declared before them
// and outlives them. Tests that install process-wide services take them out again before they end.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

using surface_test::Group;

// A group whose bounds are centred on the origin.
Group NewGroup(double ex, double ey, double ez) {
  Group g = surface_test::NewGroup(false);
  // The extents are halved to either side: 4, 2, 1 gives -2 to 2, -1 to 1 and -0.5 to 0.5.
  RegionSetBox(&g->source.extent, -ex / 2, -ey / 2, -ez / 2, ex / 2, ey / 2, ez / 2);
  return g;
}

// With its channels.
Map NewMap(Element* owner, std::int16_t role, std::int16_t projection) {
  Map m(MapRecordCreate(owner, role, projection, 5, 3, nullptr));
  // Tests read sizes and positions back through projectionChannels and placementChannels, so the
  // channels must exist before a step is completed.
  MapRecordCreateChannels(*m, false);
  return m;
}

// A PNG of one grey level, or RGB when `grey` is off.
void WritePng(const std::string& path, int width, int height, bool grey = false, std::uint8_t level = 0x80) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = std::uint32_t(width);
  png.height = std::uint32_t(height);
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  // The buffer is sized from the format: 40 by 30 takes 3600 bytes as RGB and 1200 as grey. Each
  // byte has the same level, so an RGB image comes out grey too.
  const std::string pixels(std::size_t(PNG_IMAGE_SIZE(png)), char(level));
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// Sets the kind by hand, with the code that SetUp registers for the png extension, because the
// merge tests pass these locators straight to MergeAlphaIntoImage.
Vid_FileLocator Image(const ScratchFolder& folder, const std::string& name) {
  Atlas::FS_Locator l = folder.Locator(name);
  l.SetKind(MakeFourCC("PNGf"));
  return Vid_FileLocator(l);
}

// Counts the regular files directly in the folder. Subfolders are not entered, so images and pipes
// placed in them do not change the number the merge tests compare.
std::size_t FileCount(const ScratchFolder& folder) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) n += entry.is_regular_file();
  return n;
}

std::string Leaf(const Vid_FileLocator& file) {
  const FWDynamicString& leaf = file.Locator().Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

// The arguments come in another order than the stored fractions: CropStep(0.25, 0.75, 0, 0.5) is
// held as 0, 0.25, 0.75, 0.5.
std::unique_ptr<MapImportImageSize> CropStep(float left, float right, float top, float bottom) {
  auto step = std::make_unique<MapImportImageSize>();
  // Held as top, left, right, bottom.
  step->fractions[0] = top, step->fractions[1] = left, step->fractions[2] = right, step->fractions[3] = bottom;
  return step;
}

// The second search folder stays empty until a test sets it, so by default a file has to be found
// through the first. Each test has a scratch folder object of its own, on which the exact file
// counts rely.
class MapImportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  void SetUp() override {
    VideoImage::Vid_RegisterEngines();
    // Ties the extension to the kind, which is how a path found on disk gets its kind PNGf in the
    // lookup test.
    Atlas::FS_RegisterFileType(MakeFourCC("PNGf"), "png", MakeFourCC("????"));
    folders.first = folder.Locator();
    folders.merge = folder.Locator();
  }
  void TearDown() override { VideoImage::Vid_DisposeInventories(); }

  ScratchFolder folder;
  MapImportFolders folders;
};

// ---- caches ----

TEST_F(MapImportsTest, AStoredPathIsResolvedOnceAndPathsThatDifferAnywhereAreEntriesOfTheirOwn) {
  std::filesystem::create_directories(folder.Path("Textures"));
  // Width and height differ, so swapped halves of the size word would show.
  WritePng(folder.Path("Textures/wood.png"), 40, 30);
  WritePng(folder.Path("Textures/wooe.png"), 8, 4);
  LightWavePathCache cache;
  // 0x1F separates the parts of a stored path. The escape ends here because W is no hex digit; a
  // name starting with a to f would be read into it, and the literal would have to be split.
  const std::string wood = "textures\x1fWOOD.PNG";  // written on a system blind to case
  Atlas::FS_Locator found;
  std::int32_t size = 0;
  // The path goes in as data and length. The second folder is left empty, so the hit comes from
  // the first, where "textures" has to match the folder "Textures" on disk.
  ASSERT_TRUE(FindImageForLightWavePath(cache, wood.data(), wood.size(), folders.first, {}, &found, &size));
  EXPECT_EQ(found.PathString(), folder.Path("Textures/wood.png"));
  EXPECT_EQ(SizeWordHeight(size), 30);
  EXPECT_EQ(SizeWordWidth(size), 40);
  EXPECT_EQ(found.Kind(), MakeFourCC("PNGf")) << "the extension gives the kind";

  // Gone from the disk, the path is still known: it is not looked for again.
  std::filesystem::remove(folder.Path("Textures/wood.png"));
  Atlas::FS_Locator again;
  std::int32_t againSize = 0;
  ASSERT_TRUE(FindImageForLightWavePath(cache, wood.data(), wood.size(), folders.first, {}, &again, &againSize));
  EXPECT_TRUE(again.Equals(found));
  // The file can no longer be measured, so the size has to come from the entry of the first
  // lookup.
  EXPECT_EQ(againSize, size);
  EXPECT_EQ(cache.size(), 1u);

  // Same length, same first byte, another last byte: a lookup of its own.
  const std::string wooe = "textures\x1fWOOE.PNG";
  ASSERT_TRUE(FindImageForLightWavePath(cache, wooe.data(), wooe.size(), folders.first, {}, &found, &size));
  EXPECT_EQ(SizeWordWidth(size), 8);
  EXPECT_EQ(cache.size(), 2u);

  // Not found: false, nothing cached, the outputs untouched.
  const std::string none = "textures\x1fnone.png";
  Atlas::FS_Locator untouched("/kept");
  std::int32_t kept = 77;
  EXPECT_FALSE(FindImageForLightWavePath(cache, none.data(), none.size(), folders.first, {}, &untouched, &kept));
  EXPECT_EQ(untouched.PathString(), "/kept");
  EXPECT_EQ(kept, 77);
  // A miss adds no entry, so a path that could not be found is looked for again the next time.
  EXPECT_EQ(cache.size(), 2u);
}

TEST_F(MapImportsTest, AStoredPathNeverClimbsOutOfTheFoldersItIsLookedFor) {
  std::filesystem::create_directories(folder.Path("project/maps"));
  // The file really exists one level above the project folder, so a refusal comes from the path
  // and not from a missing file.
  WritePng(folder.Path("secret.png"), 2, 2);
  WritePng(folder.Path("project/maps/wood.png"), 2, 2);
  const Atlas::FS_Locator project = folder.Locator("project");
  LightWavePathCache cache;
  // The second path first goes down into maps and then up twice, which ends one level above the
  // project: a look at the first part alone would let it through. The last two name no file at
  // all.
  const char* const refused[] = {"..\x1fsecret.png", "maps\x1f..\x1f..\x1fsecret.png", "..", "."};
  for (const char* path : refused) {
    Atlas::FS_Locator found;
    EXPECT_FALSE(FindImageForLightWavePath(cache, path, std::strlen(path), project, project, &found, nullptr))
        << path;
  }
  // Leading and doubled separators are skipped, as a cleaned absolute path gives them.
  const std::string cleaned = Atlas::FS_CleanStoredPath("C:\\maps\\wood.png");
  // The drive is dropped and each backslash becomes the 0x1F separator, which leaves a path
  // relative to the search folder.
  EXPECT_EQ(cleaned, "maps\x1fwood.png");
  Atlas::FS_Locator found;
  EXPECT_TRUE(FindImageForLightWavePath(cache, cleaned.data(), cleaned.size(), project, {}, &found, nullptr));
  const std::string rooted = "\x1f\x1fmaps\x1fwood.png";
  EXPECT_TRUE(FindImageForLightWavePath(cache, rooted.data(), rooted.size(), project, {}, &found, nullptr));
}

TEST_F(MapImportsTest, APipeNamedByAStoredImageOrAlphaPathIsNeverOpened) {
  std::filesystem::create_directories(folder.Path("pipes"));
  // A FIFO opened for reading blocks until a writer comes, so code that opened this path as an
  // image could hang the import.
  ASSERT_EQ(::mkfifo(folder.Path("pipes/plate.png").c_str(), 0600), 0);
  // Has the same name as the pipe, so the search by name in the first folder finds a real image to
  // take instead.
  WritePng(folder.Path("plate.png"), 8, 4);
  PipeReleaser releaser(folder.Path("pipes/plate.png"));
  Group group = NewGroup(2, 2, 2);

  // The image named by the file is a pipe: the one beside the object file is taken.
  Map image = NewMap(group.get(), 1, 1);
  image->imageFile.SetSource(folder.Locator("pipes/plate.png"), false);
  image->importAdjust = CropStep(0, 1, 0, 1);
  ASSERT_TRUE(MapImportCompleteForObject(image.get(), folders));
  EXPECT_EQ(image->imageFile.Locator().PathString(), folder.Path("plate.png"));

  // An alpha image that is a pipe is no alpha image: nothing is merged.
  const std::size_t files = FileCount(folder);
  Map alpha = NewMap(group.get(), 1, 1);
  alpha->imageFile.SetSource(folder.Locator("plate.png"), false);
  alpha->alphaFile.SetSource(folder.Locator("pipes/plate.png"), false);
  alpha->importAdjust = CropStep(0, 1, 0, 1);
  ASSERT_TRUE(MapImportCompleteForObject(alpha.get(), folders));
  EXPECT_EQ(alpha->imageFile.Locator().PathString(), folder.Path("plate.png"));
  // A merge would have written one more file into this folder, which is also the merge folder.
  EXPECT_EQ(FileCount(folder), files);
  // No release was needed, which shows that nothing was waiting on the pipe in either case.
  EXPECT_EQ(releaser.Releases(), 0);
}

// The import's search of files not where a map names them: a pipe of the
// name is not where the map names its image.
TEST_F(MapImportsTest, AMapWhoseImageNameIsAPipeHasItsImageLookedFor) {
  ASSERT_EQ(::mkfifo(folder.Path("pipe.png").c_str(), 0600), 0);
  WritePng(folder.Path("plate.png"), 8, 4);
  Group group = NewGroup(2, 2, 2);
  Map map = NewMap(group.get(), 1, 1);
  map->imageFile.SetSource(folder.Locator("pipe.png"), false);
  std::vector<std::string> asked;
  // The callback takes the place of the folder search: it notes the name it is asked for and
  // answers with the real image.
  ASSERT_TRUE(TextureMapResolve(*map, [&](const std::string& name, Atlas::FS_Locator& found) {
    asked.push_back(name);
    found = folder.Locator("plate.png");
    return true;
  }));
  // Comparing with a list of one proves two things: the search is asked once, and it gets the full
  // stored path rather than the file name.
  EXPECT_EQ(asked, std::vector<std::string>{folder.Path("pipe.png")});
  EXPECT_EQ(map->imageFile.Locator().PathString(), folder.Path("plate.png"));
}

TEST_F(MapImportsTest, MergingInTheImagesOwnFolderLeavesBothImagesAndWritesAFileOfItsOwn) {
  WritePng(folder.Path("wood.png"), 20, 10);
  // The two alpha images differ in level and in name, so each makes a pair of its own with
  // wood.png.
  WritePng(folder.Path("wood_a.png"), 20, 10, true, 0x40);
  WritePng(folder.Path("wood_b.png"), 20, 10, true, 0xC0);
  const std::string colourBytes = folder.ReadFile("wood.png"), alphaBytes = folder.ReadFile("wood_a.png");
  // Takes the first name the merge would choose, so the merge has to move on to a numbered one and
  // leave this file alone.
  folder.WriteFile("wood.alpha.twdi", "a file the user keeps");
  ImageMergeCache cache;
  Vid_FileLocator result;
  ASSERT_TRUE(
      MergeAlphaIntoImage(cache, Image(folder, "wood.png"), Image(folder, "wood_a.png"), folder.Locator(), result));
  EXPECT_EQ(folder.ReadFile("wood.png"), colourBytes);
  EXPECT_EQ(folder.ReadFile("wood_a.png"), alphaBytes);
  EXPECT_EQ(folder.ReadFile("wood.alpha.twdi"), "a file the user keeps");
  // The number goes before the extension and starts at 2, as the plain name counts as the first.
  EXPECT_EQ(Leaf(result), "wood.alpha 2.twdi");
  EXPECT_EQ(result.Kind(), MakeFourCC("TWDI"));
  FWPoint size;
  // Starts at 0 so that the check below proves the merged file reports an alpha channel.
  std::int16_t alphaDepth = 0;
  ASSERT_TRUE(VideoImage::Vid_GetLocatorInfo(result.Locator(), nullptr, &size, nullptr, &alphaDepth, nullptr, nullptr));
  EXPECT_EQ(size.h, 20);
  EXPECT_EQ(size.v, 10);
  EXPECT_NE(alphaDepth, 0);

  // The same pair again is the same file; another alpha image is another merge.
  const std::size_t files = FileCount(folder);
  Vid_FileLocator second;
  MergeAlphaIntoImage(cache, Image(folder, "wood.png"), Image(folder, "wood_a.png"), folder.Locator(), second);
  // The answer comes from the cache entry of the pair: the same locator is given back and the file
  // count stays as it was.
  EXPECT_TRUE(second == result);
  EXPECT_EQ(FileCount(folder), files);
  Vid_FileLocator third;
  MergeAlphaIntoImage(cache, Image(folder, "wood.png"), Image(folder, "wood_b.png"), folder.Locator(), third);
  EXPECT_EQ(Leaf(third), "wood.alpha 3.twdi");
  // Three calls, two pairs: wood with wood_a, and wood with wood_b.
  EXPECT_EQ(cache.size(), 2u);
}

// A long name is cut to leave room for the suffix, between characters.
TEST_F(MapImportsTest, AMergedImageOfALongNameKeepsItsNameWholeCharacters) {
  // 1 + 125 * 2 = 251 bytes, and 4 more for ".png" make 255, the usual limit for one file name.
  // The longer suffix of a merged image therefore no longer fits behind the whole stem.
  std::string stem = "a";
  for (int i = 0; i < 125; ++i) stem += "\xC3\xA9";  // 251 bytes with U+00E9, a whole leaf with ".png"
  WritePng(folder.Path(stem + ".png"), 4, 4);
  WritePng(folder.Path("mask.png"), 4, 4, true);
  ImageMergeCache cache;
  Vid_FileLocator result;
  MergeAlphaIntoImage(cache, Image(folder, stem + ".png"), Image(folder, "mask.png"), folder.Locator(), result);
  const std::string leaf = Leaf(result);
  EXPECT_LE(leaf.size(), 255u);
  const std::string suffix = ".alpha.twdi";
  ASSERT_GT(leaf.size(), suffix.size());
  EXPECT_EQ(leaf.substr(leaf.size() - suffix.size()), suffix);
  // 1 + 99 * 2 = 199. A cut at 200 bytes would keep the first half of the next two-byte character
  // and leave a name that is not valid UTF-8.
  EXPECT_EQ(leaf.substr(0, leaf.size() - suffix.size()), stem.substr(0, 199)) << "a and 99 whole characters";
}

// A merge fails on an alpha image it cannot read, and on a write the file
// system refuses (a full disk): no file and no entry either way.
TEST_F(MapImportsTest, AFailedMergeLeavesNoFileAndNoEntry) {
  WritePng(folder.Path("wood.png"), 4, 4);
  folder.WriteFile("broken.png", "not an image");
  WritePng(folder.Path("wood_a.png"), 4, 4, true, 0x40);
  for (const char* alpha : {"broken.png", "wood_a.png"}) {
    SCOPED_TRACE(alpha);
    // A new cache for each pass, so that the check for emptiness speaks of this merge alone.
    ImageMergeCache cache;
    Vid_FileLocator result;
    {
      // The limit of 16 bytes applies to the readable alpha image, where the write has to fail;
      // the broken one runs without a limit and fails on reading. The inner block ends the limit's
      // life before the checks. The text is compared as a string because comparing two char
      // pointers would compare addresses.
      FileSizeLimit limit(std::string(alpha) == "wood_a.png" ? 16 : RLIM_INFINITY);
      EXPECT_ANY_THROW(
          MergeAlphaIntoImage(cache, Image(folder, "wood.png"), Image(folder, alpha), folder.Locator(), result));
    }
    // The first name must be free again, or a retry would be pushed to a numbered name by the
    // remains of a failure.
    EXPECT_FALSE(folder.Exists("wood.alpha.twdi"));
    EXPECT_TRUE(cache.empty());
  }
}

// A link of the result's name, even one that leads nowhere, is a name taken.
TEST_F(MapImportsTest, AMergeTakesANameOfItsOwnBesideALinkOfTheName) {
  WritePng(folder.Path("wood.png"), 4, 4);
  WritePng(folder.Path("wood_a.png"), 4, 4, true, 0x40);
  // The link leads nowhere, so a test for existence that follows links would call the name free,
  // and a write to it would go to the link's target.
  std::filesystem::create_symlink(folder.Path("nowhere/gone.twdi"), folder.Path("wood.alpha.twdi"));
  ImageMergeCache cache;
  Vid_FileLocator result;
  ASSERT_TRUE(
      MergeAlphaIntoImage(cache, Image(folder, "wood.png"), Image(folder, "wood_a.png"), folder.Locator(), result));
  EXPECT_EQ(Leaf(result), "wood.alpha 2.twdi");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("wood.alpha.twdi")));
  // Nothing was created at the far end of the link.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("nowhere")));
}

// ---- pending imports ----

TEST(MapImportCrop, FractionsBecomePixelsInsideTheImage) {
  // In the first row 0.25 and 0.75 of 200 are 50 and 150, and 0.5 of 100 is 50. In the third, 1.5
  // and -0.2 are held to 200 and 0 and then swapped. In the fourth both pairs are crossed: 0.875
  // and 0.125 of 80 give 70 and 10, 0.75 and 0.25 of 100 give 75 and 25. In the last, NAN and
  // INFINITY both count as 0, so the bottom is 0 and not the full 50.
  const struct {
    float top, left, right, bottom;
    int height, width;
    FWRect want;  // left, top, right, bottom
  } cases[] = {
      {0, 0.25f, 0.75f, 0.5f, 100, 200, FWRect(50, 0, 150, 50)},
      {0.339f, 0, 1, 1, 100, 100, FWRect(0, 33, 100, 100)},  // 33.9 pixels are 33
      // A damaged file: outside the image and crossed.
      {0, 1.5f, -0.2f, 2, 100, 200, FWRect(0, 0, 200, 100)},
      {0.75f, 0.875f, 0.125f, 0.25f, 100, 80, FWRect(10, 25, 70, 75)},
      {NAN, 0, 1, INFINITY, 50, 50, FWRect(0, 0, 50, 0)},
  };
  for (const auto& c : cases) {
    // The array has the stored order, top, left, right, bottom, which is neither the order of
    // FWRect nor that of CropStep.
    const float fractions[4] = {c.top, c.left, c.right, c.bottom};
    const FWRect r = MapImportCropOf(fractions, c.height, c.width);
    EXPECT_EQ(r, c.want) << c.top << " " << c.left << " " << c.right << " " << c.bottom;
    // Whatever the fractions, the edges come out in order, so later code may subtract them without
    // getting a negative size.
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
}

TEST_F(MapImportsTest, ACropCompletesOnceTheImageIsFoundAndScalesAFlatMapByItsPixels) {
  std::filesystem::create_directories(folder.Path("maps"));
  WritePng(folder.Path("maps/plate.png"), 400, 300);
  Group group = NewGroup(2, 2, 2);
  Map flat = NewMap(group.get(), 1, 1), sphere = NewMap(group.get(), 1, 3);
  for (MapRecord* m : {flat.get(), sphere.get()}) {
    // Stored on another machine: only the folders know where it is now.
    m->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/maps/plate.png"), false);
    m->importAdjust = CropStep(0.25f, 0.75f, 0, 0.5f);
  }
  // The sizes are divided by the image's width, height and width: 400 / 400, 300 / 300 and 400 /
  // 400 all give 1. They are chosen this way so that a swap of width and height would show.
  flat->params.doubles[0] = 400, flat->params.doubles[1] = 300, flat->params.doubles[2] = 400;
  for (int i = 0; i < 4; ++i) sphere->params.doubles[i] = 10 + i;

  // The image does lie under this folder, in maps, but the first folder is tried with the file
  // name alone, so it is not reached from there.
  EXPECT_FALSE(MapImportCompleteForObject(flat.get(), folders)) << "not under the first folder";
  folders.second = folder.Locator("maps");  // where a file of the same name is
  ASSERT_TRUE(MapImportCompleteForObject(flat.get(), folders));
  // The step is used up on success. Completing the map again would otherwise divide its sizes a
  // second time.
  EXPECT_EQ(flat->importAdjust, nullptr);
  EXPECT_EQ(flat->imageFile.Locator().PathString(), folder.Path("maps/plate.png"));
  EXPECT_EQ(flat->imageRect, FWRect(0, 0, 400, 300));
  // 0.25 and 0.75 of 400 give 100 and 300; 0 and 0.5 of 300 give 0 and 150.
  EXPECT_EQ(flat->cropRect, FWRect(100, 0, 300, 150));
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(flat->params.doubles[i], 1.0) << i;
  double size = 0;
  // The sizes live both in params and in the channels, so both have to change together.
  ASSERT_TRUE(MapChannelScalar(*flat, flat->projectionChannels[0], MapTime(), &size));
  EXPECT_DOUBLE_EQ(size, 1.0) << "the channels hold the new sizes";

  ASSERT_TRUE(MapImportCompleteForObject(sphere.get(), folders));
  // A sphere's values are not sizes in pixels, so the same crop leaves 10, 11, 12 and 13 as they
  // are.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(sphere->params.doubles[i], 10 + i);

  // Last, the whole stored path under the project path preference.
  struct ProjectPath : MapImportPathServices {
    Atlas::FS_Locator ProjectPathPreference() override { return where; }
    Atlas::FS_Locator where;
  } project;
  project.where = folder.Locator("project");
  // Repeats the whole stored path below the project folder. The two search folders hold no
  // wall.png, so a hit can come from the preference alone.
  std::filesystem::create_directories(folder.Path("project/elsewhere/maps"));
  WritePng(folder.Path("project/elsewhere/maps/wall.png"), 10, 10);
  MapImportPaths::Install(&project);
  Map wall = NewMap(group.get(), 1, 3);
  wall->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/maps/wall.png"), false);
  wall->importAdjust = CropStep(0, 1, 0, 1);
  const bool completed = MapImportCompleteForObject(wall.get(), folders);
  // Taken out before the result is asserted: a failed ASSERT returns from the test, and the
  // installed pointer would then outlive the local it leads to. That is why the result is held in
  // a variable first.
  MapImportPaths::Install(nullptr);
  ASSERT_TRUE(completed);
  EXPECT_EQ(wall->imageFile.Locator().PathString(), folder.Path("project/elsewhere/maps/wall.png"));
}

TEST_F(MapImportsTest, AMissingImageOrAProjectionWithoutImageSizeLeavesTheStepPending) {
  WritePng(folder.Path("plate.png"), 8, 8);
  Group group = NewGroup(2, 2, 2);
  // The image exists for each of these projections, so the refusal is due to the projection.
  for (std::int16_t projection : {6, 1000, 12}) {
    Map m = NewMap(group.get(), 1, projection);
    m->imageFile.SetSource(folder.Locator("plate.png"), false);
    m->importAdjust = CropStep(0, 1, 0, 1);
    EXPECT_FALSE(MapImportCompleteForObject(m.get(), folders)) << projection;
    EXPECT_NE(m->importAdjust, nullptr);
  }
  Map missing = NewMap(group.get(), 1, 1);
  missing->imageFile.SetSource(folder.Locator("gone.png"), false);
  missing->importAdjust = CropStep(0, 1, 0, 1);
  // A value that the division by the image's size would change, to show that a failed step leaves
  // the map's sizes alone.
  missing->params.doubles[0] = 7;
  EXPECT_FALSE(MapImportCompleteForObject(missing.get(), folders));
  EXPECT_NE(missing->importAdjust, nullptr);
  EXPECT_EQ(missing->imageFile.Locator().PathString(), folder.Path("gone.png"));
  EXPECT_EQ(missing->params.doubles[0], 7);
  // A step of an unknown kind, and no step at all, count as done.
  EXPECT_TRUE(MapImportCompleteForObject(nullptr, folders));
}

TEST_F(MapImportsTest, AVelocityBecomesAPositionKeyAtTheEndEvenWhileTheStepIsPending) {
  Group group = NewGroup(2, 2, 2);
  Map m = NewMap(group.get(), 1, 1);
  m->imageFile.SetSource(folder.Locator("gone.png"), false);
  m->importAdjust = CropStep(0, 1, 0, 1);
  // One unit per frame over 300 frames puts the position key at 300 on the first axis. The image
  // is missing on purpose, so that the key is made although the step stays pending.
  m->velocity[0] = 1;
  // Without an offset channel there would be nowhere to put the key, and the vector read below
  // would say little.
  ASSERT_NE(m->placementChannels[MapChannels::kOffset], 0);
  const std::int32_t frames = Time_FrameCount();
  EXPECT_FALSE(MapImportCompleteForObject(m.get(), folders));
  double at[3] = {-1, -1, -1};
  ASSERT_TRUE(MapChannelVector(*m, m->placementChannels[MapChannels::kOffset], MapTime(gProjectTime.endTime), at));
  EXPECT_DOUBLE_EQ(at[0], frames);
  EXPECT_EQ(frames, 300);
  EXPECT_DOUBLE_EQ(at[1], 0);
  EXPECT_DOUBLE_EQ(at[2], 0);
  // The velocity is cleared once it is a key. A pending map is completed again in a later pass,
  // which must not add the same motion twice.
  for (double v : m->velocity) EXPECT_EQ(v, 0);
}

TEST_F(MapImportsTest, AnImageWithASeparateAlphaImageIsMergedOncePerPairInARun) {
  WritePng(folder.Path("skin.png"), 16, 8);
  WritePng(folder.Path("skin_a.png"), 16, 8, true, 0x20);
  Group group = NewGroup(2, 2, 2);
  // Declared outside the loop: sharing the cache is what makes the second map take the first one's
  // merged file.
  ImageMergeCache merges;
  std::string first;
  for (int i = 0; i < 2; ++i) {
    Map m = NewMap(group.get(), 1, 1);
    m->imageFile.SetSource(folder.Locator("skin.png"), false);
    m->alphaFile.SetSource(folder.Locator("skin_a.png"), false);
    m->importAdjust = CropStep(0, 1, 0, 1);
    ASSERT_TRUE(MapImportCompleteWithMergeCache(m.get(), merges, folders));
    // The alpha now lies inside the merged image. A separate alpha file left on the map would ask
    // for another merge.
    EXPECT_EQ(m->alphaFile.GetMode(), Vid_FileLocator::kEmpty);
    EXPECT_EQ(m->imageFile.Kind(), MakeFourCC("TWDI"));
    EXPECT_NE(m->mapFlags & (1u << 5), 0u) << "channel use 3 and an image with alpha";
    if (i == 0) first = m->imageFile.Locator().PathString();
    else EXPECT_EQ(m->imageFile.Locator().PathString(), first);
  }
  EXPECT_EQ(FileCount(folder), 3u) << "the two images and one merged file";
}

TEST_F(MapImportsTest, AWholeImageCompletionKeepsAMirroredFlatMapMirrored) {
  WritePng(folder.Path("plate.png"), 40, 20);
  Group group = NewGroup(4, 2, 1);
  Map m = NewMap(group.get(), 1, 1);
  m->imageFile.SetSource(Image(folder, "plate.png").Locator(), false);
  m->importAdjust = std::make_unique<MapImportImageApply>();
  // A negative width is how a mirrored flat map is held. The fit to the group computes the sizes
  // anew and has to carry the sign over, in the value and in its channel.
  m->params.doubles[0] = -1, m->params.doubles[1] = 1, m->params.doubles[2] = 1;
  ASSERT_TRUE(MapImportCompleteForObject(m.get(), folders));
  EXPECT_EQ(m->imageRect, FWRect(0, 0, 40, 20));
  EXPECT_LT(m->params.doubles[0], 0);
  EXPECT_GT(m->params.doubles[1], 0);
  double channel = 0;
  ASSERT_TRUE(MapChannelScalar(*m, m->projectionChannels[0], MapTime(), &channel));
  EXPECT_DOUBLE_EQ(channel, m->params.doubles[0]);

  Map gone = NewMap(group.get(), 1, 1);
  gone->imageFile.SetSource(folder.Locator("gone.png"), false);
  gone->importAdjust = std::make_unique<MapImportImageApply>();
  EXPECT_FALSE(MapImportCompleteForObject(gone.get(), folders));
}

TEST_F(MapImportsTest, TheObjectImportsSecondPassRemovesTheMapsThatStillFail) {
  WritePng(folder.Path("plate.png"), 8, 8);
  MapImports_Install();
  ObjectMapCompletionServices* completion = ObjectMapCompletion::Get();
  ASSERT_NE(completion, nullptr);
  Group group = NewGroup(2, 2, 2);
  // The pointer is released because the group's list takes the map over below; a smart pointer
  // would free it a second time.
  MapRecord* found = NewMap(group.get(), 1, 1).release();
  found->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/plate.png"), false);
  found->importAdjust = CropStep(0, 1, 0, 1);
  MapRecord* missing = NewMap(group.get(), 1, 1).release();
  missing->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/gone.png"), false);
  missing->importAdjust = CropStep(0, 1, 0, 1);
  AppendTextureMap(group.get(), found);
  AppendTextureMap(group.get(), missing);
  // Read while the map still exists, since the removing pass takes the map away and its folder id
  // is still needed for the last checks.
  const std::int32_t missingFolder = missing->channelFolder;
  ASSERT_NE(Channel_FindById(Element_GetChannels(group.get()), missingFolder), nullptr);

  const Atlas::FS_Locator there = folder.Locator();
  // The last argument picks the pass: false keeps the maps that fail, true removes them. The three
  // folders are the same here, so a single search decides.
  completion->CompleteElementMaps(group.get(), there, there, there, false);
  EXPECT_EQ(Element_GetTextureMaps(group.get()), found);
  EXPECT_EQ(Atlas::ObjectNodeNext(found), missing) << "the first pass keeps what fails";
  EXPECT_EQ(found->importAdjust, nullptr);
  EXPECT_EQ(found->imageFile.Locator().PathString(), folder.Path("plate.png"));

  completion->CompleteElementMaps(group.get(), there, there, there, true);
  EXPECT_EQ(Element_GetTextureMaps(group.get()), found);
  EXPECT_EQ(Atlas::ObjectNodeNext(found), nullptr);
  // Removing a map has to take its channel folder along, or the group would keep channels that
  // belong to no map. The folder of the map that stays is checked next.
  EXPECT_EQ(Channel_FindById(Element_GetChannels(group.get()), missingFolder), nullptr);
  EXPECT_NE(Channel_FindById(Element_GetChannels(group.get()), found->channelFolder), nullptr);
  // The list is freed by hand and then unset, so that the group is not left with a pointer to
  // freed maps.
  MapRecordListFree(Element_GetTextureMaps(group.get()));
  Element_SetTextureMaps(group.get(), nullptr);
  ObjectMapCompletion::Install(nullptr);
}

// A scene import keeps one merge cache for all its models and removes the
// maps that fail itself, after noting their images: while it runs, the
// object import's removing pass keeps them.
TEST_F(MapImportsTest, WhileASceneImportRunsTheObjectImportKeepsItsFailuresAndMergesEachPairOnce) {
  WritePng(folder.Path("skin.png"), 16, 8);
  WritePng(folder.Path("skin_a.png"), 16, 8, true, 0x20);
  MapImports_Install();
  ObjectMapCompletionServices* completion = ObjectMapCompletion::Get();
  ASSERT_NE(completion, nullptr);
  Group first = NewGroup(2, 2, 2), second = NewGroup(2, 2, 2);
  // Makes a pending map with the shared alpha image and hands it to the group's list, which owns
  // it from then on. The raw pointer returned is for looking at the map later.
  const auto add = [&](Element* group, const char* image) {
    MapRecord* m = NewMap(group, 1, 1).release();
    m->imageFile.SetSource(folder.Locator(image), false);
    m->alphaFile.SetSource(folder.Locator("skin_a.png"), false);
    m->importAdjust = CropStep(0, 1, 0, 1);
    AppendTextureMap(group, m);
    return m;
  };
  MapRecord* a = add(first.get(), "skin.png");
  MapRecord* missing = add(first.get(), "gone.png");
  MapRecord* b = add(second.get(), "skin.png");
  const Atlas::FS_Locator there = folder.Locator();
  // Lives outside the block, as the shared run works on it by reference and its size is checked
  // after the run has ended.
  ImageMergeCache merges;
  {
    // The run lasts as long as this object. Within its block the calls with removeFailures set
    // still keep the missing map, and both groups merge through the one cache.
    const MapImportSharedRun run(merges);
    for (Element* group : {static_cast<Element*>(first.get()), static_cast<Element*>(second.get())})
      for (bool removeFailures : {false, true}) completion->CompleteElementMaps(group, there, there, there, removeFailures);
  }
  ASSERT_EQ(Atlas::ObjectNodeNext(a), missing) << "kept for the scene import to report";
  EXPECT_NE(missing->importAdjust, nullptr);
  EXPECT_EQ(merges.size(), 1u);
  // a and b belong to different groups but name the same pair, so they end up on the same merged
  // file.
  EXPECT_EQ(a->imageFile.Locator().PathString(), b->imageFile.Locator().PathString());
  EXPECT_EQ(FileCount(folder), 3u) << "the two images and one merged file for both models";

  // Once the scene import is over, the object import removes again.
  completion->CompleteElementMaps(first.get(), there, there, there, true);
  EXPECT_EQ(Atlas::ObjectNodeNext(a), nullptr);
  for (Element* group : {static_cast<Element*>(first.get()), static_cast<Element*>(second.get())}) {
    MapRecordListFree(Element_GetTextureMaps(group));
    Element_SetTextureMaps(group, nullptr);
  }
  ObjectMapCompletion::Install(nullptr);
}

// A 'cro2' map's image moved with the object file: it is found in the
// folders, takes the image's bounds and is fitted to its group.
TEST_F(MapImportsTest, AWholeImageIsLookedForInTheFoldersAndTheMapFittedToItsGroup) {
  WritePng(folder.Path("plate.png"), 40, 20);
  Group group = NewGroup(4, 2, 1);
  Map m = NewMap(group.get(), 1, 3);
  m->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/plate.png"), false);
  m->importAdjust = std::make_unique<MapImportImageApply>();
  folders.second = folder.Locator();  // the file name alone is looked for there
  ASSERT_TRUE(MapImportCompleteForObject(m.get(), folders));
  EXPECT_EQ(m->imageFile.Locator().PathString(), folder.Path("plate.png"));
  EXPECT_EQ(m->imageRect, FWRect(0, 0, 40, 20));
  RegionBox bounds;
  // The expected radius is computed from the group's own bounds, so the check holds for other
  // extents than 4, 2 and 1.
  Group_GetBoundsRecord(group.get(), &bounds);
  EXPECT_DOUBLE_EQ(m->params.doubles[0], RegionGetRadius(bounds)) << "the sphere fitted to the group";

  Map gone = NewMap(group.get(), 1, 3);
  gone->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/gone.png"), false);
  gone->importAdjust = std::make_unique<MapImportImageApply>();
  EXPECT_FALSE(MapImportCompleteForObject(gone.get(), folders));
  EXPECT_EQ(gone->imageFile.Locator().PathString(), "/elsewhere/gone.png") << "unchanged while pending";
}

// The object import looks in the object file's folder first and in the
// project's second: images lying beside the object file are found by their
// names whatever folders the maps named on the machine that wrote it.
TEST_F(MapImportsTest, ImagesBesideTheObjectFileAreFoundByNameWhereverTheMapsNamedThem) {
  WritePng(folder.Path("wood.png"), 20, 10);
  WritePng(folder.Path("lw.png"), 10, 5);
  std::filesystem::create_directories(folder.Path("project"));
  folders.second = folder.Locator("project");
  Group group = NewGroup(4, 2, 1);
  Map crop = NewMap(group.get(), 1, 1);
  // The stored folder does not exist here, so only the name wood.png can lead to the file.
  crop->imageFile.SetSource(Atlas::FS_Locator("/elsewhere/maps/wood.png"), false);
  crop->importAdjust = CropStep(0, 1, 0, 1);
  ASSERT_TRUE(MapImportCompleteForObject(crop.get(), folders));
  EXPECT_EQ(crop->imageFile.Locator().PathString(), folder.Path("wood.png"));

  LightWaveSurfaceBlock planar;
  planar.textureType = 1;
  auto step = std::make_unique<MapImportLightWave>(MakeFourCC("LWMC"));
  step->surface = LightWaveEncode(planar);
  // Neither the drive nor the Textures folder exists here. The path is cut down to its file name
  // for the search beside the object file.
  const std::string stored = "C:\\Textures\\lw.png";
  // The block is made from data and length, so the stored name needs no terminator.
  step->imageName = Atlas::ByteBlock(stored.data(), std::int32_t(stored.size()));
  Map lightWave = NewMap(group.get(), 1, 1);
  lightWave->importAdjust = std::move(step);
  ASSERT_TRUE(MapImportCompleteForObject(lightWave.get(), folders));
  EXPECT_EQ(lightWave->imageFile.Locator().PathString(), folder.Path("lw.png"));
}

// ---- LightWave-style maps ----

std::unique_ptr<MapImportLightWave> LightWave(const char (&code)[5], const std::string& image,
                                              const LightWaveSurfaceBlock* surface,
                                              const LightWaveProceduralBlock* procedural = nullptr,
                                              const std::string& alpha = "") {
  auto step = std::make_unique<MapImportLightWave>(MakeFourCC(code));
  // A null surface leaves the step without surface bytes, which a later test uses to show that
  // such a step fails.
  if (surface) step->surface = LightWaveEncode(*surface);
  if (procedural) step->procedural = LightWaveEncode(*procedural);
  step->imageName = Atlas::ByteBlock(image.data(), std::int32_t(image.size()));
  if (!alpha.empty()) step->alphaName = Atlas::ByteBlock(alpha.data(), std::int32_t(alpha.size()));
  return step;
}

TEST(LightWaveBlocks, BlocksRoundTripAndAParameterCountIsKeptToTwenty) {
  // The chosen values differ from the defaults, such as 1 for a size and 2 for a wrap, so a field
  // that is skipped on the way shows up.
  LightWaveSurfaceBlock surface;
  surface.size[1] = 4;
  surface.colour[3] = 9;
  surface.wrap[0] = 3;
  surface.sequenceLimit = -5;
  LightWaveSurfaceBlock back;
  ASSERT_TRUE(LightWaveDecode(LightWaveEncode(surface), &back));
  EXPECT_EQ(back.size[1], 4);
  EXPECT_EQ(back.colour[3], 9);
  EXPECT_EQ(back.wrap[0], 3);
  EXPECT_EQ(back.sequenceLimit, -5);
  EXPECT_FALSE(LightWaveDecode({}, &back)) << "no bytes, no block";

  LightWaveProceduralBlock procedural;
  // The count is held to 0 to 20, the number of slots: 1000 becomes 20 and -4 becomes 0.
  // Unchecked, it would send a reader past the end of the arrays.
  procedural.count = 1000;  // as a damaged file gives it
  for (int i = 0; i < 20; ++i) procedural.types[i] = 1, procedural.values[i] = std::uint32_t(i);
  LightWaveProceduralBlock read;
  ASSERT_TRUE(LightWaveDecode(LightWaveEncode(procedural), &read));
  EXPECT_EQ(read.count, 20);
  EXPECT_EQ(read.values[19], 19u);
  procedural.count = -4;
  ASSERT_TRUE(LightWaveDecode(LightWaveEncode(procedural), &read));
  EXPECT_EQ(read.count, 0);

  // Values that are no numbers keep the defaults: they would reach the
  // map's sizes and channels.
  LightWaveSurfaceBlock odd;
  odd.size[0] = std::numeric_limits<float>::quiet_NaN();
  odd.falloff[2] = std::numeric_limits<float>::infinity();
  odd.opacity = -std::numeric_limits<float>::infinity();
  // An ordinary value among the bad ones: a bad field falls back to its default by itself and does
  // not spoil the rest of the block.
  odd.value = 0.25f;
  ASSERT_TRUE(LightWaveDecode(LightWaveEncode(odd), &back));
  EXPECT_EQ(back.size[0], 1);
  EXPECT_EQ(back.falloff[2], 0);
  EXPECT_EQ(back.opacity, 1);
  EXPECT_EQ(back.value, 0.25f);
  LightWaveReflectionBlock seam;
  seam.seamAngle = std::numeric_limits<float>::quiet_NaN();
  LightWaveReflectionBlock seamBack;
  ASSERT_TRUE(LightWaveDecode(LightWaveEncode(seam), &seamBack));
  EXPECT_EQ(seamBack.seamAngle, 0);

  // A short block keeps the defaults of what it lacks.
  std::vector<std::uint8_t> bytes = LightWaveEncode(surface);
  // Twelve bytes still reach size[1], which keeps its 4. Opacity and wrap lie beyond the cut, so
  // the wrap comes back as the default 2 and not as the 3 that was encoded.
  bytes.resize(12);
  ASSERT_TRUE(LightWaveDecode(bytes, &back));
  EXPECT_EQ(back.size[1], 4);
  EXPECT_EQ(back.opacity, 1.0f);
  EXPECT_EQ(back.wrap[0], 2);
}

TEST_F(MapImportsTest, ALightWaveMapWithoutImageOrWithDefaultsChangesOnlyWhatItMust) {
  WritePng(folder.Path("wood.png"), 100, 50);
  Group group = NewGroup(4, 6, 10);
  const LightWaveSurfaceBlock defaults;
  Map none = NewMap(group.get(), 1, 1);
  // The name "(none)" means a map without an image: the step counts as done, and projection and
  // sizes stay as they were.
  none->importAdjust = LightWave("LWMC", "(none)", &defaults);
  none->params.doubles[0] = 7;
  ASSERT_TRUE(MapImportCompleteForObject(none.get(), folders));
  EXPECT_EQ(none->importAdjust, nullptr);
  EXPECT_EQ(none->projection, 1);
  EXPECT_EQ(none->params.doubles[0], 7);

  Map plain = NewMap(group.get(), 1, 1);
  plain->importAdjust = LightWave("LWMC", "wood.png", &defaults);
  // Set so that the check can tell whether the block's centre was written over it.
  plain->offset[0] = 5;
  ASSERT_TRUE(MapImportCompleteForObject(plain.get(), folders));
  // The map was made flat; with texture type 0 it ends as a sphere, projection 3, though its
  // placement is left alone.
  EXPECT_EQ(plain->projection, 3);
  EXPECT_EQ(plain->offset[0], 5) << "type 0 places nothing";
  EXPECT_EQ(plain->mapType, 5);
  EXPECT_EQ(plain->channelUse, 1);
  EXPECT_EQ(plain->imageFile.Locator().PathString(), folder.Path("wood.png"));
  EXPECT_EQ(plain->cropRect, FWRect(0, 0, 100, 50));

  // A type above 5 is no image texture; a step without blocks is no step.
  LightWaveSurfaceBlock odd;
  odd.textureType = 7;
  Map bad = NewMap(group.get(), 1, 1);
  // The image exists and is found for the map above, so the texture type is what fails here.
  bad->importAdjust = LightWave("LWMC", "wood.png", &odd);
  EXPECT_FALSE(MapImportCompleteForObject(bad.get(), folders));
  bad->importAdjust = LightWave("LWMC", "wood.png", nullptr);
  EXPECT_FALSE(MapImportCompleteForObject(bad.get(), folders));
}

TEST_F(MapImportsTest, LightWavePlacementBecomesTheMapsSizesRotationAndWraps) {
  WritePng(folder.Path("wood.png"), 100, 50);
  Group group = NewGroup(4, 6, 10);

  LightWaveSurfaceBlock planar;
  planar.textureType = 1;
  planar.textureFlags = 1u << 1;  // y axis
  // For the y axis the image lies across x and z, so the sizes become 2 / 100 = 0.02 for the
  // width, 6 / 50 = 0.12 for the height and 4 / 100 = 0.04 for the depth. The block's second and
  // third sizes trade places.
  planar.size[0] = 2, planar.size[1] = 4, planar.size[2] = 6;
  planar.wrap[0] = 3;  // mirror: not one of the map's modes
  planar.wrap[1] = 1;
  planar.falloff[0] = 4;
  Map flat = NewMap(group.get(), 1, 1);
  // A value of its own, so that the mirror wrap, which has no match among the map's modes, can be
  // seen to leave it alone, while the vertical wrap 1 is taken over.
  flat->repeatH = 2;
  flat->importAdjust = LightWave("LWMC", "wood.png", &planar);
  ASSERT_TRUE(MapImportCompleteForObject(flat.get(), folders));
  EXPECT_EQ(flat->projection, 1);
  EXPECT_NEAR(flat->params.doubles[0], 0.02, 1e-7);
  EXPECT_NEAR(flat->params.doubles[1], 0.12, 1e-7);
  EXPECT_NEAR(flat->params.doubles[2], 0.04, 1e-7);
  EXPECT_EQ(flat->rotation[0], -90);
  EXPECT_EQ(flat->repeatH, 2);
  EXPECT_EQ(flat->repeatV, 1);
  // A falloff is turned into its reciprocal, 1 / 4 = 0.25. One of 0 stays 0 instead of becoming a
  // division by zero.
  EXPECT_DOUBLE_EQ(flat->falloff[0], 0.25);
  EXPECT_EQ(flat->falloff[1], 0);

  // Around the z axis the radius is half the diagonal of the other two extents: sqrt(4 * 4 + 6 *
  // 6) / 2 = sqrt(52) / 2, about 3.6, and the length is the z extent, 10. The empty group must
  // give zeros.
  const struct {
    double extents[3];
    double radius, length;
  } cylinders[] = {{{4, 6, 10}, std::sqrt(52.0) / 2, 10}, {{0, 0, 0}, 0, 0}};
  for (const auto& c : cylinders) {
    Group owner = NewGroup(c.extents[0], c.extents[1], c.extents[2]);
    LightWaveSurfaceBlock cylinder;
    cylinder.textureType = 2;
    cylinder.textureFlags = 1u << 2;  // z axis
    Map m = NewMap(owner.get(), 1, 1);
    m->importAdjust = LightWave("LWMC", "wood.png", &cylinder);
    ASSERT_TRUE(MapImportCompleteForObject(m.get(), folders));
    EXPECT_EQ(m->projection, 2);
    EXPECT_NEAR(m->params.doubles[0], c.radius, 1e-6);
    EXPECT_DOUBLE_EQ(m->params.doubles[1], 360);
    EXPECT_NEAR(m->params.doubles[3], c.length, 1e-6);
    EXPECT_EQ(m->params.shortValue, 3);
    // An empty group must not bring an infinity or a NaN into the sizes, from where it would reach
    // the channels.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(m->params.doubles[i])) << i;
    EXPECT_EQ(m->rotation[0], -90);
  }
}

TEST_F(MapImportsTest, TwoLightWaveMapsOnOneImageAndAlphaImageMakeOneMergedFile) {
  WritePng(folder.Path("skin.png"), 16, 8);
  WritePng(folder.Path("skin_a.png"), 16, 8, true, 0x20);
  Group group = NewGroup(2, 2, 2);
  LightWaveSurfaceBlock planar;
  planar.textureType = 1;
  ImageMergeCache merges;
  std::string merged;
  // The two codes share the image names and the cache, so the merged file does not depend on what
  // the map is used for.
  for (const std::uint32_t code : {MakeFourCC("LWMC"), MakeFourCC("LWMR")}) {
    Map m = NewMap(group.get(), 1, 1);
    auto step = std::make_unique<MapImportLightWave>(code);
    step->surface = LightWaveEncode(planar);
    // The lengths are counted by hand, 8 and 10 characters. The alpha name is in capitals while
    // the file on disk is not, so the lookup has to disregard case.
    step->imageName = Atlas::ByteBlock("skin.png", 8);
    step->alphaName = Atlas::ByteBlock("SKIN_A.PNG", 10);
    m->importAdjust = std::move(step);
    ASSERT_TRUE(MapImportCompleteWithMergeCache(m.get(), merges, folders)) << Atlas::FourCCText(code);
    EXPECT_EQ(m->channelUse, 3);
    EXPECT_NE(m->mapFlags & (1u << 5), 0u);
    EXPECT_EQ(m->alphaFile.GetMode(), Vid_FileLocator::kEmpty);
    // The first pass notes the merged path, and the second compares with it.
    if (merged.empty()) merged = m->imageFile.Locator().PathString();
    EXPECT_EQ(m->imageFile.Locator().PathString(), merged);
    // The map was made with role 1 and projection 1. This code turns it into an environment map of
    // role 2 and overrides the planar type of the block.
    if (code == MakeFourCC("LWMR")) {
      EXPECT_EQ(m->role, 2);
      EXPECT_EQ(m->projection, 3) << "a reflection is always a sphere";
      EXPECT_EQ(m->mapType, 12);
    }
  }
  EXPECT_EQ(FileCount(folder), 3u);
}

TEST_F(MapImportsTest, AVelocityOfALightWaveMapKeysItsPosition) {
  WritePng(folder.Path("wood.png"), 10, 10);
  Group group = NewGroup(2, 2, 2);
  LightWaveSurfaceBlock moving;
  moving.textureType = 1;
  // The centre and the velocity lie on different axes, so the key at the end shows both: 0.5 a
  // frame along the first, and the still offset 2 on the second.
  moving.centre[1] = 2;
  moving.velocity[0] = 0.5f;
  Map m = NewMap(group.get(), 1, 1);
  m->importAdjust = LightWave("LWMC", "wood.png", &moving);
  ASSERT_TRUE(MapImportCompleteForObject(m.get(), folders));
  double at[3] = {};
  ASSERT_TRUE(MapChannelVector(*m, m->placementChannels[MapChannels::kOffset], MapTime(gProjectTime.endTime), at));
  EXPECT_DOUBLE_EQ(at[0], 0.5 * Time_FrameCount());
  EXPECT_DOUBLE_EQ(at[1], 2);
}

// Answers with a fixed parameter set for a file that exists, whatever the file holds, and keeps a
// list of the paths it was asked for.
class Templates : public ShaderTemplateServices {
 public:
  bool ReadShaderTemplate(const Atlas::FS_Locator& file, ShaderParameterSet* out) override {
    // Noted before the test for existence, so a request shows up in the list even when it fails.
    read.push_back(file.PathString());
    if (!Atlas::FS_FileExists(file)) return false;
    *out = set;
    return true;
  }
  ShaderParameterSet set{0x4C575348, 1, {}};
  std::vector<std::string> read;
};

TEST_F(MapImportsTest, AProceduralTextureBecomesAShaderMapAndAShaderMapFindsItsShaderAgain) {
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  std::filesystem::create_directories(folder.Path("shaders"));
  // An empty file is enough, because the parameters come from the Templates object below.
  folder.WriteFile("shaders/Fractal Noise.so", "");
  Atlas::FS_CreateFolderRegistry();
  // The conversion finds shaders through the folder registered as 1001 and not through the import
  // folders.
  Atlas::FS_RegisterFolder(1001, folder.Locator("shaders"));
  Templates templates;
  templates.set.entries = {ShaderParameterOf(MakeFourCC("ARGB"), "colour"),
                           ShaderParameterOf(MakeFourCC("REAL"), "scale")};
  // The installed pointer leads to a local, so it is taken out at the end of the test.
  ShaderTemplates::Install(&templates);
  Group group = NewGroup(2, 2, 2);

  LightWaveSurfaceBlock surface;
  surface.value = 0.25f;
  const float scale = 1.5f;
  LightWaveProceduralBlock procedural = object_map_forms::OneRealParameter(scale);
  Map m = NewMap(group.get(), 1, 1);
  m->importAdjust = LightWave("LWMT", "FractalNoise", &surface, &procedural);
  // The name lacks the space of the file's name, and a near match is not accepted.
  EXPECT_FALSE(MapImportCompleteForObject(m.get(), folders)) << "no such shader";
  m->importAdjust = LightWave("LWMT", "Fractal Noise", &surface, &procedural);
  ASSERT_TRUE(MapImportCompleteForObject(m.get(), folders));
  EXPECT_EQ(m->projection, kProjectionShaderMap);
  EXPECT_EQ(m->role, 1);
  EXPECT_EQ(m->mapType, 8);
  EXPECT_EQ(m->imageFile.Locator().PathString(), folder.Path("shaders/Fractal Noise.so"));
  ASSERT_NE(m->params.shaderValues, nullptr);
  ASSERT_EQ(m->params.shaderValues->values.size(), 2u);
  // The colour is the inverse of the surface's value: (1 - 0.25) * 255 = 191.25, cut to 191, which
  // is 0xBF, with a full first byte.
  EXPECT_EQ(m->params.shaderValues->values[0].value, 0xFFBFBFBFu) << "255, 191, 191, 191";
  std::uint32_t bits;
  // A REAL is held as the float's bit pattern in a 32-bit word. Copying the bytes gives that
  // pattern, where a cast would turn 1.5 into 1.
  std::memcpy(&bits, &scale, 4);
  EXPECT_EQ(m->params.shaderValues->values[1].value, bits);

  // A value the declaration does not take fails the conversion.
  procedural.types[0] = 1;
  Map refused = NewMap(group.get(), 1, 1);
  refused->importAdjust = LightWave("LWMT", "Fractal Noise", &surface, &procedural);
  EXPECT_FALSE(MapImportCompleteForObject(refused.get(), folders));
  // The failed step stays on the map, so the import can try again or remove the map.
  EXPECT_NE(refused->importAdjust, nullptr);

  // A shader map of a project finds its shader again by name in the shader folder.
  Map shader = NewMap(group.get(), 1, kProjectionShaderMap);
  Atlas::FS_Locator old("/old machine/Fractal Noise.so");
  old.SetKind(MakeFourCC("shlb"));
  shader->imageFile.SetSource(old, false);
  // A leftover alpha file has no meaning for a shader map, and completion has to clear it.
  shader->alphaFile.SetSource(folder.Locator("stray.png"), false);
  shader->importAdjust = std::make_unique<MapImportShader>();
  ASSERT_TRUE(MapImportCompleteForObject(shader.get(), folders));
  EXPECT_EQ(shader->imageFile.Locator().PathString(), folder.Path("shaders/Fractal Noise.so"));
  EXPECT_EQ(shader->imageFile.Kind(), MakeFourCC("shlb"));
  EXPECT_EQ(shader->alphaFile.GetMode(), Vid_FileLocator::kEmpty);
  ASSERT_NE(shader->params.shaderValues, nullptr);
  EXPECT_EQ(shader->params.shaderValues->values.size(), 2u);
  // Not there: nothing to load, and nothing lost.
  Map lost = NewMap(group.get(), 1, kProjectionShaderMap);
  lost->imageFile.SetSource(Atlas::FS_Locator("/old machine/Gone.so"), false);
  lost->importAdjust = std::make_unique<MapImportShader>();
  // A shader that cannot be found counts as done, unlike a missing image, so a removing pass would
  // not take this map away.
  EXPECT_TRUE(MapImportCompleteForObject(lost.get(), folders));
  EXPECT_EQ(lost->imageFile.Locator().PathString(), "/old machine/Gone.so");

  // A pipe of the shader's name is no shader: its template is never read.
  ASSERT_EQ(::mkfifo(folder.Path("shaders/Pipe.so").c_str(), 0600), 0);
  // Forgets the shaders read above, so that the empty list at the end speaks of the pipe alone.
  templates.read.clear();
  Map piped = NewMap(group.get(), 1, 1);
  piped->importAdjust = LightWave("LWMT", "Pipe", &surface, &procedural);
  // The two kinds of step differ here: the procedural conversion fails without its shader, while
  // the stored shader map below completes and keeps its old path.
  EXPECT_FALSE(MapImportCompleteForObject(piped.get(), folders));
  Map pipedShader = NewMap(group.get(), 1, kProjectionShaderMap);
  pipedShader->imageFile.SetSource(Atlas::FS_Locator("/old machine/Pipe.so"), false);
  pipedShader->importAdjust = std::make_unique<MapImportShader>();
  EXPECT_TRUE(MapImportCompleteForObject(pipedShader.get(), folders));
  EXPECT_EQ(pipedShader->imageFile.Locator().PathString(), "/old machine/Pipe.so");
  EXPECT_EQ(templates.read, std::vector<std::string>{});

  // The template service, the folder registry and the resource file are shared by the whole
  // process, so each is put back before the next test.
  ShaderTemplates::Install(nullptr);
  Atlas::FS_ClearFolderRegistry();
  CloseResourceFile(resources);
}

}  // namespace
