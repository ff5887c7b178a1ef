// The material dialog against hostile input: text that holds no number typed
// into its fields, maps pasted from a clipboard cut at every byte, and saves
// to places that cannot take the file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/surface_record.h"
#include "animator/materials/material_drag_data.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/tests/material_dialog_fixture.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_dialog_edit.h"
#include "base/files/fs_locator.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/drag_drop.h"
#include "framework/program_clipboard.h"

namespace {

MaterialRecord Read(Element* e) {
  MaterialRecord r;
  MaterialInit(&r);
  Surface_ReadRecord(&r, e, 0);
  return r;
}

std::vector<MapRecord*> MapsOf(Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// The first `cut` bytes of a copy, as the clipboard would hand them over.
ClipboardSnapshot CutCopy(Atlas::FourCC type, const std::vector<std::uint8_t>& bytes, std::size_t cut) {
  ClipboardSnapshot s;
  s.type = type;
  s.length = std::uint32_t(cut);
  s.bytes = std::make_unique<std::uint8_t[]>(cut + 1);
  std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut), s.bytes.get());
  return s;
}

class MaterialDialogHostile : public MaterialDialogTest {};

// Text without a finite number in it, in every field (ranged and whole
// ones too: the text is refused before any range is asked): the element
// and the working record keep their values, no step is recorded, and the
// field shows the value held again.
TEST_F(MaterialDialogHostile, TextWithoutAFiniteNumberChangesNoFieldAndRecordsNoStep) {
  Element* m = Add(kKindMaterial);
  Open(m);
  MaterialRecord before = Read(m);
  const std::int32_t depth = Undo_Depth();
  for (const char* text : {"nan", "-nan", "inf", "-inf", "1e999", "-1e999", "1e400", "@/0"}) {
    for (const MaterialValueControl& v : MaterialValueControls()) {
      SCOPED_TRACE(std::to_string(v.field) + " '" + text + "'");
      Type(v.field, text);
      MaterialRecord held = Read(m);
      ExpectSameSurfaceFields(before, held);
      ExpectSameSurfaceFields(D()->Working(), held);
      EXPECT_TRUE(std::isfinite(Number(v.field))) << "the field shows a number again";
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(user.alerts.empty());
}

// A file where the library folder should be, and a folder where the file
// should be: nothing is saved, the folder and what it holds stay, and each
// failure is said.
TEST_F(MaterialDialogHostile, ASaveIntoAFileOrOverAFolderFailsAloudAndLeavesThemAlone) {
  Element* m = Add(kKindMaterial);
  AddMap(m, 1, 1)->imageFile = Atlas::FS_Locator((temp + "/wood.png").c_str());
  Open(m);
  { std::ofstream(temp + "/NotAFolder") << "kept"; }
  std::filesystem::create_directories(temp + "/Materials/Folder.mtr/inside");
  EXPECT_FALSE(SaveMaterialFileTo(D(), Atlas::FS_Locator((temp + "/NotAFolder/A.mtr").c_str())));
  EXPECT_FALSE(SaveMaterialFileTo(D(), Atlas::FS_Locator((temp + "/Materials/Folder.mtr").c_str())));
  EXPECT_EQ(user.alerts.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(temp + "/NotAFolder"), 4u);
  EXPECT_TRUE(std::filesystem::is_directory(temp + "/Materials/Folder.mtr/inside"));
}

// Drag data of the material type as another program could hand it over.
class RawMaterialScrap final : public FWDragScrap {
 public:
  explicit RawMaterialScrap(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  Atlas::FourCC GetType() const override { return kMaterialDragType; }
  void GetData(const void** bytes, std::uint32_t* length) const override {
    *bytes = bytes_.data();
    *length = std::uint32_t(bytes_.size());
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Dropped on the box: drag data too short to name a file is refused quietly;
// a name of nothing, a picture, a folder or a device is taken and said once.
// None changes the surface or the maps or records a step.
TEST_F(MaterialDialogHostile, DropsOfDamagedDataOrOfNoMaterialChangeNothing) {
  Element* m = Add(kKindMaterial);
  AddMap(m, 1, 7);
  Open(m);
  D()->Show();
  MaterialRecord before = Read(m);
  { std::ofstream(temp + "/pic.png") << "\x89PNG\r\n\x1a\n0000000000000000"; }
  const auto named = [](const std::string& path) {
    MaterialScrap scrap;
    scrap.SetLocation(Atlas::FS_Locator(path.c_str()));
    const void* bytes = nullptr;
    std::uint32_t length = 0;
    scrap.GetData(&bytes, &length);
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(b, b + length);
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool taken;
  };
  const Case cases[] = {
      {"no bytes", {}, false},
      {"three bytes", {1, 2, 3}, false},
      {"a name of nothing", std::vector<std::uint8_t>(12, 0), true},
      {"a picture", named(temp + "/pic.png"), true},
      {"a folder", named(temp), true},
      {"a device", named("/dev/zero"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    FWDragBundle bundle;
    bundle.AddScrap(new RawMaterialScrap(c.bytes));
    EXPECT_EQ(D()->LibraryDrop()->Drop(&bundle, D()->MaterialBox()), c.taken);
    EXPECT_EQ(user.alerts.size(), c.taken ? 1u : 0u);
    MaterialRecord held = Read(m);
    ExpectSameSurfaceFields(before, held);
    ExpectSameSurfaceFields(D()->Working(), held);
    ASSERT_EQ(MapsOf(m).size(), 1u);
    EXPECT_EQ(MapsOf(m)[0]->mapType, 7);
    EXPECT_EQ(Undo_Depth(), depth);
  }
}

class MaterialDialogHostilePaste : public MaterialDialogOverTextureLists {
 protected:
  ListBox* List(std::int32_t id) { return FWFindControl<ListBox>(D(), id); }
};

// Two maps copied from a slot, the copy cut at every byte and pasted into
// another slot: a cut inside a map pastes nothing, records no step and is
// said once; a cut between the maps pastes the first whole in one step,
// which undo takes back.  The slot lists what the element holds.
TEST_F(MaterialDialogHostilePaste, MapsCutAtEveryBytePasteWholeMapsOrNothing) {
  Element* m = Add(kKindMaterial);
  AddMap(m, 1, 5)->imageFile = Atlas::FS_Locator((temp + "/a.png").c_str());
  AddMap(m, 1, 5)->imageFile = Atlas::FS_Locator((temp + "/b.png").c_str());
  Open(m);
  ElementDialogEdit& edit = MaterialDialogEditTarget();
  D()->SelectSlotForControl(1096);
  for (int i = 0; i < 2; ++i) List(1096)->GetItem(i)->SetSelected(true);
  edit.DialogEdit_Copy();
  const ClipboardSnapshot copied = ClipboardData(Atlas::MakeFourCC("TWMP"));
  ASSERT_GT(copied.length, 0u);
  const std::vector<std::uint8_t> bytes(copied.bytes.get(), copied.bytes.get() + copied.length);

  Element* other = Add(kKindMaterial);
  MapRecord* own = AddMap(other, 1, 7);
  CloseMaterialDialog();
  Open(other);
  D()->SelectSlotForControl(1098);
  std::size_t whole = 0;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    edit.DialogEdit_Paste(CutCopy(Atlas::MakeFourCC("TWMP"), bytes, cut));
    const std::vector<MapRecord*> maps = MapsOf(other);
    EXPECT_EQ(List(1098)->Items().Count(), std::int32_t(maps.size()));
    if (maps.size() == 1) {
      EXPECT_EQ(Undo_Depth(), depth);
      EXPECT_EQ(user.alerts.size(), 1u);
    } else {
      ++whole;
      ASSERT_EQ(maps.size(), 2u);
      EXPECT_EQ(maps[1]->mapType, 7) << "the slot's type";
      EXPECT_EQ(Undo_Depth(), depth + 1);
      Undo_PerformStep();
      EXPECT_EQ(MapsOf(other), std::vector<MapRecord*>{own});
      D()->Notice_Refresh();  // as the program does after an undo
    }
    if (HasFailure()) break;
  }
  EXPECT_EQ(whole, 1u) << "only the cut between the two maps holds a whole one";
}

// A material copied from the box, cut at every byte and pasted onto another
// material: only a cut between its top-level forms pastes (in one step,
// which undo takes back whole); any other cut changes nothing and is said
// once.  The dialog shows what the element holds after each.
TEST_F(MaterialDialogHostilePaste, AMaterialCutAtEveryBytePastesOnlyAtItsFormBoundaries) {
  Element* m = Add(kKindMaterial);
  Surface_StoreFlgc(m, std::int32_t(1u << 31));
  AddMap(m, 1, 5);
  AddMap(m, 1, 1);
  Open(m);
  ElementDialogEdit& edit = MaterialDialogEditTarget();
  D()->SelectSlotForControl(kMaterialBoxItem);
  edit.DialogEdit_Copy();
  const ClipboardSnapshot copied = ClipboardData(Atlas::MakeFourCC("TWMA"));
  ASSERT_GT(copied.length, 0u);
  const std::vector<std::uint8_t> bytes(copied.bytes.get(), copied.bytes.get() + copied.length);
  std::vector<std::size_t> boundaries;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    at += 8 + (std::size_t(bytes[at + 4]) << 24 | std::size_t(bytes[at + 5]) << 16 | std::size_t(bytes[at + 6]) << 8 |
               bytes[at + 7]);
    if (at < bytes.size()) boundaries.push_back(at);
  }
  ASSERT_EQ(boundaries.size(), 2u) << "the surface and two maps";

  Element* other = Add(kKindMaterial);
  AddMap(other, 1, 7);
  CloseMaterialDialog();
  Open(other);
  MaterialRecord before = Read(other);
  std::vector<std::size_t> pasted;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    edit.DialogEdit_Paste(CutCopy(Atlas::MakeFourCC("TWMA"), bytes, cut));
    MaterialRecord held = Read(other);
    ExpectSameSurfaceFields(D()->Working(), held);
    if (Undo_Depth() != depth) {
      pasted.push_back(cut);
      EXPECT_EQ(Undo_Depth(), depth + 1);
      EXPECT_EQ(held.flgc, std::int32_t(1u << 31)) << "the copied surface";
      Undo_PerformStep();
      D()->Notice_Refresh();  // as the program does after an undo
    } else {
      EXPECT_EQ(user.alerts.size(), 1u);
    }
    MaterialRecord back = Read(other);
    ExpectSameSurfaceFields(before, back);
    ASSERT_EQ(MapsOf(other).size(), 1u);
    EXPECT_EQ(MapsOf(other)[0]->mapType, 7);
    if (HasFailure()) break;
  }
  EXPECT_EQ(pasted, boundaries);
}

}  // namespace
