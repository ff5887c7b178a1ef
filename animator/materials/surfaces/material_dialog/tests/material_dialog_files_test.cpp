// Material files from and to the material dialog: the save through the safe
// save and its failure report, the drag files of their own, a file applied
// from the library onto another element, and a file whose map images are
// missing; pasted maps and the reflection choice.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/files/material_files.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_folders.h"
#include "animator/materials/material_drag_data.h"
#include "animator/palettes/materials_palette.h"
#include "animator/palettes/tw_palette.h"
#include "animator/plugin_host/shader_scrap.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/tests/material_dialog_fixture.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_locator.h"
#include "base/object_list.h"
#include "framework/drag_drop.h"
#include "framework/tests/file_size_limit.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The types of the file's top-level FORMs.
std::vector<std::string> TopForms(const std::string& path) {
  const std::vector<char> b = Bytes(path);
  std::vector<std::string> forms;
  for (std::size_t at = 0; at + 12 <= b.size();) {
    const std::uint32_t size = std::uint32_t(std::uint8_t(b[at + 4])) << 24 | std::uint32_t(std::uint8_t(b[at + 5])) << 16 |
                               std::uint32_t(std::uint8_t(b[at + 6])) << 8 | std::uint8_t(b[at + 7]);
    if (std::string(&b[at], 4) == "FORM") forms.emplace_back(&b[at + 8], 4);
    at += 8 + size;  // no pad byte
  }
  return forms;
}

std::vector<MapRecord*> MapsOf(Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
  return out;
}

void SetScalar(Element* e, std::int32_t id, double v) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  Channel_SetValue(c, ValueTypeDouble, &v, 5);
  Channel_ReevaluateForTimeMode(c);
}

MaterialRecord Read(Element* e) {
  MaterialRecord r;
  Surface_ReadRecord(&r, e, 0);
  return r;
}

class MaterialDialogFiles : public MaterialDialogTest {
 protected:
  Atlas::FS_Locator In(const std::string& name) { return Atlas::FS_Locator((temp + "/" + name).c_str()); }
};

TEST_F(MaterialDialogFiles, ASavedMaterialAppliedToAnotherGroupGivesTheSameSurfaceAndMaps) {
  Element* source = Add(kKindGroup);
  SetScalar(source, 2210, 0.5);
  SetScalar(source, 2090, 42);
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/wood.png").c_str());
  AddMap(source, 1, 5)->imageFile = Atlas::FS_Locator((temp + "/bump.png").c_str());
  Open(source);
  const Atlas::FS_Locator file = In("Materials/Wood.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), file));
  EXPECT_EQ(TopForms(file.PathString()), (std::vector<std::string>{"PRVW", "MATR", "MAPP", "MAPP"}));

  Element* target = Add(kKindGroup);
  Open(target);
  FWDragBundle bundle;
  auto* scrap = new MaterialScrap;
  scrap->SetLocation(file);
  bundle.AddScrap(scrap);
  ASSERT_TRUE(D()->LibraryDrop()->CanAccept(&bundle));
  // The drop on the box: the images stand where the file says.
  ApplyMaterialFile(file, D(), nullptr, [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; });
  MaterialRecord a = Read(source), b = Read(target);
  ExpectSameSurfaceFields(a, b);
  EXPECT_EQ(a.flgr, b.flgr);
  ExpectSameMaps(source, target);
}

// A material saved into the library shows in the materials palette open on
// that folder at its next idle pass; one whose save failed does not.
TEST_F(MaterialDialogFiles, ASavedMaterialShowsInTheMaterialsPaletteOfItsFolder) {
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("AMML"), "mtr", 0);
  TWPaletteMaterials* palette = MaterialsPaletteCreate();
  ASSERT_NE(palette, nullptr);
  palette->SetFolder(In("Materials"));
  palette->Show();
  palette->DoIdle();
  ASSERT_TRUE(palette->ListBuilt());
  ASSERT_EQ(palette->ItemCount(), 0);
  Element* m = Add(kKindMaterial);
  Open(m);
  EXPECT_FALSE(SaveMaterialFileTo(D(), In("Materials/Missing folder/Lost.mtr")));
  palette->DoIdle();
  EXPECT_EQ(palette->ItemCount(), 0);
  ASSERT_TRUE(SaveMaterialFileTo(D(), In("Materials/Saved.mtr")));
  palette->DoIdle();
  ASSERT_EQ(palette->ItemCount(), 1);
  EXPECT_STREQ(palette->Item(0).locator.Leaf().CString(), "Saved.mtr");
  PalettesDestroyAll();
}

// A save that cannot be completed leaves no file where there was none and
// the old file's bytes where there was one, and says so.
TEST_F(MaterialDialogFiles, ASaveThatFailsLeavesNoFileKeepsAnOldOneAndIsReported) {
  Element* m = Add(kKindMaterial);
  for (int i = 0; i < 6; ++i) AddMap(m, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/image.png").c_str());
  Open(m);
  const Atlas::FS_Locator fresh = In("Materials/New.mtr");
  const Atlas::FS_Locator old = In("Materials/Old.mtr");
  { std::ofstream(old.PathString(), std::ios::binary) << "the old material"; }
  {
    FileSizeLimit full(64);
    EXPECT_FALSE(SaveMaterialFileTo(D(), fresh));
    EXPECT_FALSE(SaveMaterialFileTo(D(), old));
  }
  EXPECT_FALSE(std::filesystem::exists(fresh.PathString()));
  const std::vector<char> kept = Bytes(old.PathString());
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old material");
  EXPECT_EQ(user.alerts.size(), 2u);
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(temp + "/Materials"))
    EXPECT_EQ(e.path().filename(), "Old.mtr") << "no partial file is left";
}

TEST_F(MaterialDialogFiles, TwoDragsInARowLeaveTwoReadableFilesUntilTheFirstIsDropped) {
  Element* m = Add(kKindMaterial);
  Open(m);
  Atlas::FS_Locator first, second, third;
  ASSERT_TRUE(WriteDragFile(D(), first));
  ASSERT_TRUE(WriteDragFile(D(), second));
  ASSERT_NE(first.PathString(), second.PathString());
  EXPECT_TRUE(IsMaterialFile(first));
  EXPECT_TRUE(IsMaterialFile(second));
  MaterialDragFileDone(first);
  ASSERT_TRUE(WriteDragFile(D(), third));
  EXPECT_FALSE(std::filesystem::exists(first.PathString())) << "the ended drag's file goes";
  EXPECT_TRUE(IsMaterialFile(second));
  EXPECT_TRUE(IsMaterialFile(third));
}

// A drag file left by an earlier session goes with the next drag; a fresh
// one (another drag may still be reading it) and other files stay.
TEST_F(MaterialDialogFiles, ADragRemovesOnlyTheStaleDragFilesOfEarlierSessions) {
  namespace fs = std::filesystem;
  Element* m = Add(kKindMaterial);
  Open(m);
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(kFolderProgramTemp, folder);
  const fs::path temp = folder.PathString();
  const auto place = [&](const char* leaf, std::chrono::hours age) {
    const fs::path file = temp / leaf;
    std::ofstream(file) << "a material";
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    return file;
  };
  const fs::path stale = place("Dragged material 1-1.mtr", std::chrono::hours(2));
  const fs::path fresh = place("Dragged material 2-2.mtr", std::chrono::hours(0));
  const fs::path other = place("Oak.mtr", std::chrono::hours(2));
  const fs::path notes = place("Dragged material notes.txt", std::chrono::hours(2));
  Atlas::FS_Locator file;
  ASSERT_TRUE(WriteDragFile(D(), file));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(notes));
  EXPECT_TRUE(IsMaterialFile(file));
}

TEST_F(MaterialDialogFiles, AFileWhoseMapImagesAreMissingKeepsTheElementsMapsWithOneNote) {
  Element* source = Add(kKindMaterial);
  SetScalar(source, 2210, 0.25);
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator("/nowhere/missing.png");
  Open(source);
  const Atlas::FS_Locator file = In("Materials/Missing.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), file));

  Element* target = Add(kKindMaterial);
  MapRecord* own = AddMap(target, 1, 2);
  CloseMaterialDialog();
  Open(target);
  user.alerts.clear();
  ApplyMaterialFile(file, D(), nullptr, [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return false; });
  EXPECT_EQ(MapsOf(target), std::vector<MapRecord*>{own}) << "the element's own map stays";
  EXPECT_NEAR(Read(target).refm, 0.25, 1e-6) << "the surface is taken";
  EXPECT_EQ(user.alerts.size(), 1u);
}

// Files that cannot be read as a material change nothing and say so: a file
// cut short, one without a record, sizes that lie, a folder, a pipe (whose open would wait for a
// writer), a link to the pipe, a name where nothing is.
TEST_F(MaterialDialogFiles, AFileThatCannotBeReadChangesNothingAndIsReported) {
  Element* source = Add(kKindMaterial);
  SetScalar(source, 2210, 0.25);
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/wood.png").c_str());
  Open(source);
  const Atlas::FS_Locator good = In("Materials/Good.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), good));
  const std::vector<char> bytes = Bytes(good.PathString());
  // The file's top-level boundaries: a cut there is a shorter file, not a damaged one.
  std::vector<std::size_t> boundaries{0}, sizeFields;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    sizeFields.push_back(at + 4);
    at += 8 + (std::uint32_t(std::uint8_t(bytes[at + 4])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 5])) << 16 |
               std::uint32_t(std::uint8_t(bytes[at + 6])) << 8 | std::uint8_t(bytes[at + 7]));
    boundaries.push_back(at);
  }
  ASSERT_EQ(boundaries.back(), bytes.size());

  Element* target = Add(kKindMaterial);
  MapRecord* own = AddMap(target, 1, 2);
  CloseMaterialDialog();
  Open(target);
  const auto resolveAll = [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; };
  const auto expectUnchanged = [&](const std::string& what, const Atlas::FS_Locator& file) {
    SCOPED_TRACE(what);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    // Run apart, so that an open that waits fails the test instead of hanging it.
    auto applied = std::async(std::launch::async, [&] { ApplyMaterialFile(file, D(), nullptr, resolveAll); });
    if (applied.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the read waits";
      const int fd = ::open(file.PathString().c_str(), O_WRONLY | O_NONBLOCK);  // releases the waiting open
      if (fd >= 0) ::close(fd);
      applied.wait();
    }
    EXPECT_NEAR(Read(target).refm, 0, 1e-9);
    EXPECT_EQ(MapsOf(target), std::vector<MapRecord*>{own});
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(user.alerts.size(), 1u);
  };
  const Atlas::FS_Locator bad = In("Materials/Bad.mtr");
  const auto write = [&](const std::vector<char>& b) {
    std::ofstream(bad.PathString(), std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
  };
  SetScalar(target, 2210, 0);
  write({});
  expectUnchanged("an empty file", bad);
  write(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(boundaries[1])));
  expectUnchanged("the swatch alone", bad);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    // At a boundary past the record the file is a shorter material, not a damaged one.
    if (cut > boundaries[1] && std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end()) continue;
    // Inside the swatch every 61st byte: the reader walks past it alike.
    if (cut < boundaries[1] && cut % 61 != 0 && cut > 16) continue;
    write(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
    expectUnchanged("cut at " + std::to_string(cut), bad);
    if (HasFailure()) break;
  }
  for (std::size_t field : sizeFields) {
    for (std::uint32_t lie : {0x7fffffffu, 0x80000000u, 0xfffffff8u}) {
      std::vector<char> b = bytes;
      for (int i = 0; i < 4; ++i) b[field + i] = char(lie >> (24 - 8 * i));
      write(b);
      expectUnchanged("size at " + std::to_string(field) + " says " + std::to_string(lie), bad);
    }
  }
  std::filesystem::create_directory(temp + "/Materials/Folder.mtr");
  expectUnchanged("a folder", In("Materials/Folder.mtr"));
  ASSERT_EQ(::mkfifo((temp + "/Materials/Pipe.mtr").c_str(), 0600), 0);
  expectUnchanged("a pipe", In("Materials/Pipe.mtr"));
  std::filesystem::create_symlink(temp + "/Materials/Pipe.mtr", temp + "/Materials/Link.mtr");
  expectUnchanged("a link to the pipe", In("Materials/Link.mtr"));
  expectUnchanged("nothing there", In("Materials/Nowhere.mtr"));
  EXPECT_FALSE(IsMaterialFile(In("Materials/Pipe.mtr"))) << "the library's classing never waits on it";
}

// A key of no number or an infinity in a saved file: the apply is refused
// with the reader's alert and the element keeps its surface, channel and
// maps; the same file unpatched applies with its keys.
TEST_F(MaterialDialogFiles, AFileWithAKeyOfNoNumberOrAnInfinityChangesNothingAndIsReported) {
  Element* source = Add(kKindMaterial);
  Channel* keyed = Channel_FindById(Element_GetChannels(source), 2210);
  constexpr double kFirst = 0.8125, kSecond = 0.3125;
  ASSERT_TRUE(Channel_InsertKey(keyed, 0, ValueTypeDouble, &kFirst));
  ASSERT_TRUE(Channel_InsertKey(keyed, 30, ValueTypeDouble, &kSecond));
  Channel_ReevaluateForTimeMode(keyed);
  Open(source);
  const Atlas::FS_Locator good = In("Materials/Keyed.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), good));
  const std::vector<char> bytes = Bytes(good.PathString());
  // The second key's value, stored big-endian: the one place it is written.
  std::uint64_t bits;
  std::memcpy(&bits, &kSecond, 8);
  std::vector<char> pattern(8);
  for (int i = 0; i < 8; ++i) pattern[i] = char(bits >> (56 - 8 * i));
  const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  ASSERT_NE(found, bytes.end());
  ASSERT_EQ(std::search(found + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end());
  const std::size_t at = std::size_t(found - bytes.begin());

  Element* target = Add(kKindMaterial);
  MapRecord* own = AddMap(target, 1, 2);
  CloseMaterialDialog();
  Open(target);
  const auto resolveAll = [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; };
  const auto keysOf = [](Element* e) {
    const Channel* c = Channel_FindById(Element_GetChannels(e), 2210);
    return c ? Channel_MainKeyCount(c) : -1;
  };
  const std::int32_t ownKeys = keysOf(target);
  const double ownRefm = Read(target).refm;
  ASSERT_NE(ownRefm, kFirst);
  const Atlas::FS_Locator bad = In("Materials/Bad.mtr");
  for (const double lie : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(lie);
    std::vector<char> b = bytes;
    std::memcpy(&bits, &lie, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = char(bits >> (56 - 8 * i));
    std::ofstream(bad.PathString(), std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    ApplyMaterialFile(bad, D(), nullptr, resolveAll);
    EXPECT_EQ(Read(target).refm, ownRefm);
    EXPECT_EQ(keysOf(target), ownKeys);
    EXPECT_EQ(MapsOf(target), std::vector<MapRecord*>{own});
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(user.alerts.size(), 1u);
  }

  user.alerts.clear();
  ApplyMaterialFile(good, D(), nullptr, resolveAll);
  EXPECT_TRUE(user.alerts.empty());
  EXPECT_NEAR(Read(target).refm, kFirst, 1e-6);
  EXPECT_EQ(keysOf(target), 2);
}

// A file applied over an element with several maps of its own replaces them
// all, and undo brings back its maps in their order and its switches and
// choices; applied again it replaces the maps the first apply made.
TEST_F(MaterialDialogFiles, AFileAppliedTwiceReplacesEveryUnmarkedMapAndUndoGivesTheElementBack) {
  Element* source = Add(kKindMaterial);
  MaterialRecord chosen = Read(source);
  chosen.ttpe = 2, chosen.tmat = 1, chosen.flgr |= 1 << 3, chosen.rddo = 0.5;
  Surface_WriteRecord(chosen, source, nullptr, 0);  // the direct fields only
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/wood.png").c_str());
  AddMap(source, 1, 5)->imageFile = Atlas::FS_Locator((temp + "/bump.png").c_str());
  Open(source);
  const Atlas::FS_Locator file = In("Materials/Two.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), file));
  Element* target = Add(kKindMaterial);
  const MaterialRecord before = Read(target);
  const std::vector<std::string> own{temp + "/a.png", temp + "/b.png", temp + "/c.png"};
  for (const std::string& image : own) AddMap(target, 1, 2)->imageFile = Atlas::FS_Locator(image.c_str());
  CloseMaterialDialog();
  Open(target);
  const auto resolveAll = [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; };
  const auto images = [&] {
    std::vector<std::string> out;
    for (MapRecord* m : MapsOf(target)) out.push_back(m->imageFile.Locator().PathString());
    return out;
  };
  const std::vector<std::string> fromFile{temp + "/wood.png", temp + "/bump.png"};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ApplyMaterialFile(file, D(), nullptr, resolveAll);
    EXPECT_EQ(images(), fromFile);
    EXPECT_EQ(Read(target).ttpe, 2);
  }
  Undo_PerformStep();
  EXPECT_EQ(images(), fromFile) << "the first apply's maps";
  Undo_PerformStep();
  EXPECT_EQ(images(), own);
  const MaterialRecord after = Read(target);
  EXPECT_EQ(after.ttpe, before.ttpe);
  EXPECT_EQ(after.tmat, before.tmat);
  EXPECT_EQ(after.flgr, before.flgr);
  EXPECT_EQ(after.rddo, before.rddo);
  EXPECT_TRUE(user.alerts.empty());
}

// The largest negative word written at every 2-byte offset of the surface
// record's first kilobyte and the first map's header (where the sizes and
// counts stand): each apply ends (on its own thread, so a read that loops
// fails the test), and the dialog shows what the element holds.
TEST_F(MaterialDialogFiles, ANegativeWordAnywhereInTheRecordsEndsEachApplyAndKeepsDialogAndElementAgreeing) {
  Element* source = Add(kKindMaterial);
  SetScalar(source, 2210, 0.25);
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/wood.png").c_str());
  AddMap(source, 1, 5)->imageFile = Atlas::FS_Locator((temp + "/bump.png").c_str());
  Open(source);
  const Atlas::FS_Locator good = In("Materials/Good.mtr");
  ASSERT_TRUE(SaveMaterialFileTo(D(), good));
  const std::vector<char> bytes = Bytes(good.PathString());
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    starts.push_back(at);
    at += 8 + (std::uint32_t(std::uint8_t(bytes[at + 4])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 5])) << 16 |
               std::uint32_t(std::uint8_t(bytes[at + 6])) << 8 | std::uint8_t(bytes[at + 7]));
  }
  ASSERT_GE(starts.size(), 4u) << "the swatch, the record and two maps";
  Element* target = Add(kKindMaterial);
  CloseMaterialDialog();
  Open(target);
  const Atlas::FS_Locator bad = In("Materials/Bad.mtr");
  const auto resolveAll = [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; };
  std::vector<std::size_t> offsets;
  for (std::size_t at = starts[1]; at + 4 <= std::min(starts[2], starts[1] + 1024); at += 2) offsets.push_back(at);
  for (std::size_t at = starts[2]; at + 4 <= std::min(starts[3], starts[2] + 128); at += 2) offsets.push_back(at);
  for (std::size_t at : offsets) {
    std::vector<char> b = bytes;
    b[at] = char(0x80), b[at + 1] = b[at + 2] = b[at + 3] = 0;
    std::ofstream(bad.PathString(), std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
    std::packaged_task<void()> apply([&] { ApplyMaterialFile(bad, D(), nullptr, resolveAll); });
    std::future<void> done = apply.get_future();
    std::thread(std::move(apply)).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the apply with the word at " << at << " does not end";
      std::_Exit(1);  // the thread still holds the dialog
    }
    MaterialRecord shown = D()->Working(), held = Read(target);
    SCOPED_TRACE(at);
    ExpectSameSurfaceFields(shown, held);
    if (HasFailure()) break;
    user.alerts.clear();
  }
}

TEST_F(MaterialDialogFiles, PasteModeTwoKeepsMarkedMapsAndASecondScreenReflectionIsNotAdded) {
  Element* source = Add(kKindMaterial);
  AddMap(source, 1, 1);
  AddMap(source, 2, 0, 5);
  Element* target = Add(kKindMaterial);
  MapRecord* kept = AddMap(target, 1, 2);
  kept->mapFlags |= 1u << 7;
  MapRecord* gone = AddMap(target, 1, 5);
  MapRecord* screen = AddMap(target, 2, 0, 5);
  screen->mapFlags |= 1u << 7;
  Open(target);
  AddPastedMaps(2, D(), target, Element_GetTextureMaps(source), Element_GetChannels(source));
  const std::vector<MapRecord*> maps = MapsOf(target);
  EXPECT_NE(std::find(maps.begin(), maps.end(), kept), maps.end());
  EXPECT_EQ(std::find(maps.begin(), maps.end(), gone), maps.end());
  std::size_t screens = 0;
  for (MapRecord* m : maps) screens += m->role == 2 && m->projection == 5;
  EXPECT_EQ(screens, 1u);
  EXPECT_EQ(maps.size(), 3u) << "the kept map, the screen map and the pasted colour map";
}

}  // namespace
