/*
 * Carries out the strength palette's button commands on a group's map: saving the weights, loading
 * a file into them and rendering the unfolded map as an image. These three first check that the
 * map has the geometry they need, then put their questions through the StrengthQuestions service,
 * and only then touch the map or write a file. Declining a question ends a command quietly, while
 * a failure shows an entry of the strength alert list. A load records undo and then announces the
 * change through StrengthMapChanged.
 */
#include "animator/palettes/strength/strength_commands.h"

#include <array>
#include <cmath>
#include <vector>

#include "animator/dialogs/image_window_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/strength_mesh.h"
#include "animator/groups/strength_paint.h"
#include "animator/groups/strength_unfold.h"
#include "animator/palettes/strength/strength_questions.h"
#include "animator/palettes/strength/strength_tool_dialogs.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/shell/app_services.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/check_box.h"

namespace {

constexpr std::int16_t kLoadPrompt = 26, kSaveTitle = 34, kUnfoldTitle = 35;
constexpr std::uint32_t kMapMask = 0x7fffff00;
// Item 6 occurs twice because it belongs to two dialogs: the radio set of the load options and the
// check box of the unfold dialog.
constexpr std::int32_t kCombineSet = 6, kMatchSet = 8, kOpenWhenWritten = 6;
constexpr std::int32_t kSaveButton = 15, kLoadButton = 16, kVertexColourButton = 21, kBlurButton = 17,
                       kContrastButton = 18, kMirrorButton = 19, kUnfoldButton = 20;

// The name a file is proposed under: the map's own.
FWStr<255> ProposedName(const GroupMapEntry* map) {
  // The map must not be null; the save and unfold commands have checked it before they call this.
  FWStr<255> name;
  name = map->name;
  return name;
}

// The load options: how the weights combine (radio set 6) and how file
// points find vertices (radio set 8).
class LoadOptionsDialog : public DFWModalBase {
 public:
  LoadOptionsDialog() : DFWModalBase(kLoadOptionsLayout) {
    FWDynamicString title("Load Strength Options");
    SetTitle(title, true);
  }
};

// Whether the points span an area: points that all lie on one line, in any
// direction, unfold into no pixel.
bool SpansArea(const std::vector<std::array<float, 2>>& points) {
  if (points.empty()) return false;
  // The line runs from the first point to the first one that differs from it. If none differs
  // there is no direction, and the length to divide by would be 0.
  const std::array<float, 2>& a = points.front();
  const std::array<float, 2>* b = nullptr;
  for (const auto& p : points)
    if (p != a) {
      b = &p;
      break;
    }
  if (!b) return false;
  const double dx = double((*b)[0]) - a[0], dy = double((*b)[1]) - a[1];
  const double length = std::hypot(dx, dy);
  for (const auto& p : points) {
    // The cross product divided by the length is the point's distance from the line. With a = (0,
    // 0), b = (2, 0) and p = (1, 0.5) it is 1 / 2 = 0.5, so the points span an area; p = (5, 0)
    // gives 0.
    const double cross = dx * (double(p[1]) - a[1]) - dy * (double(p[0]) - a[0]);
    if (std::fabs(cross) / length > 0.00001) return true;
  }
  return false;
}

}  // namespace

GroupElement* StrengthMapGroup(const GroupMapEntry* map) {
  auto* owner = map ? static_cast<Element*>(map->owner) : nullptr;
  // The kind is tested before Group_Record is called. A null map, a map without an owner and an
  // owner of another kind all give null.
  return owner && Atlas::ObjectNodeKind(owner) == kKindGroup ? Group_Record(owner) : nullptr;
}

bool StrengthMapHasMesh(const GroupMapEntry* map) {
  GroupElement* group = StrengthMapGroup(map);
  if (!group || !group->mesh) return false;
  VertexList* vertices = MeshGetVertices(group->mesh);
  // Vertices without polygons are not enough. True also means that the map itself is not null,
  // which the save and load commands rely on.
  return vertices && vertices->Count() > 0 && MeshPolygonCount(group->mesh) > 0;
}

void StrengthMapRefresh(GroupMapEntry* map) {
  auto* owner = map ? static_cast<Element*>(map->owner) : nullptr;
  // Without an owner or the deformer service this does nothing.
  if (owner)
    if (DeformersServices* deformers = Deformers::Get()) {
      deformers->Element_RefreshDeformedGeometry(owner);
      deformers->UpdateDeformedElement(owner);
    }
}

void StrengthMapChanged(GroupMapEntry* map) {
  // The deformed geometry is brought up to date before the change is posted. The post goes out
  // even when the map is null or has no owner.
  StrengthMapRefresh(map);
  Element_PostChange(1, map ? static_cast<Element*>(map->owner) : nullptr, kMapMask);
}

bool StrengthNote(std::int16_t entry) {
  ShowAlertFromList(kAlertNote, kStrengthAlertList, entry);
  // The constant false lets a bool function show a note and fail in one return statement; the
  // commands here ignore it.
  return false;
}

void StrengthMapSaveCommand(GroupMapEntry* map) {
  // Checked before the file question, so nobody picks a file for a map that cannot be saved.
  if (!StrengthMapHasMesh(map)) {
    StrengthNote(kStrengthNoModel);
    return;
  }
  StrengthQuestionServices* questions = StrengthQuestions::Get();
  Atlas::FS_Locator file;
  // A missing question service is treated like a cancelled dialog.
  if (!questions || !questions->AskSaveFile(kSaveTitle, kWeightMapFileType, ProposedName(map), file)) return;
  if (StrengthMesh::WriteFile(map, file) != 0) StrengthNote(kStrengthUnwritable);
}

void StrengthMapLoadCommand(GroupMapEntry* map) {
  if (!StrengthMapHasMesh(map)) {
    StrengthNote(kStrengthNoModel);
    return;
  }
  StrengthQuestionServices* questions = StrengthQuestions::Get();
  Atlas::FS_Locator file;
  if (!questions || !questions->AskOpenFile(kLoadPrompt, file)) return;
  std::int32_t combine = 0, match = 0;
  // Anything thrown while the dialog is built or run ends the load with the map untouched. Both
  // choices are copied out here because the dialog is gone after the block.
  try {
    LoadOptionsDialog options;
    if (!questions->RunDialog(options)) return;
    combine = FWGetRadioButtonSetValue(&options, kCombineSet);
    match = FWGetRadioButtonSetValue(&options, kMatchSet);
  } catch (...) {
    return;
  }
  StrengthMesh loaded;
  bool read = false;
  // A file that cannot be opened and one that cannot be read end in the same note.
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    read = loaded.ReadFile(stream);
  } catch (...) {
    read = false;
  }
  // The bytes are recorded only once the file is known to fit; a refused
  // file leaves the map and the undo list as they were.
  const std::vector<std::uint8_t> before = map->data;
  // The dialog's third choice is the loaded weight minus the current one,
  // 0 where the current is higher; the groups' own mode 2 would keep the
  // distance either way.  The file's weights land alone, then meet the map.
  const bool loadedMinusCurrent = combine == kStrengthDifference;
  // The weights are applied only after a successful read. For the difference choice they replace
  // the current ones at first, and the loop below then subtracts the bytes kept in `before`.
  if (!read || !StrengthMapApplyLoaded(map, loaded, match, loadedMinusCurrent ? kStrengthReplace : combine)) {
    StrengthNote(kStrengthUnreadable);
    return;
  }
  // At this point the map holds the loaded weights: 80 over an earlier 50 becomes 30, and 40 over
  // 50 becomes 0. Bytes past the earlier length keep what the load left there.
  if (loadedMinusCurrent)
    for (std::size_t i = 0; i < map->data.size() && i < before.size(); ++i)
      map->data[i] = map->data[i] > before[i] ? std::uint8_t(map->data[i] - before[i]) : 0;
  // Undo gets the bytes from before the load, since the map already holds the combined result.
  StrengthMapRecordUndo(map, before.data());
  StrengthMapChanged(map);
}

void StrengthUnfoldCommand(GroupMapEntry* map) {
  GroupElement* group = StrengthMapGroup(map);
  // Texture coordinates are required here, in the mesh's list 0, because the unfolding lays the
  // map out by them.
  if (!group || !group->mesh || !MeshGetUVList(group->mesh, 0)) {
    StrengthNote(kStrengthNoTextureCoordinates);
    return;
  }
  UnfoldImage unfold;
  // Written as a negated comparison so that an aspect that is NaN is refused too; a plain test for
  // more than 32000 would let it through. FromMap runs first, as the later tests use what it sets
  // up.
  if (!unfold.FromMap(map) || !(unfold.Aspect() <= 32000.0f) || unfold.Aspect() < 1.0f || !SpansArea(unfold.points)) {
    StrengthNote(kStrengthUnusableLayout);
    return;
  }
  StrengthQuestionServices* questions = StrengthQuestions::Get();
  Atlas::FS_Locator file;
  if (!questions || !questions->AskSaveFile(kUnfoldTitle, Atlas::MakeFourCC("TWDI"), ProposedName(map), file)) return;
  bool open = false;
  try {
    CUnfoldDialog dialog(unfold.Width(), unfold.Height());
    if (!questions->RunDialog(dialog) || !UnfoldDialogAccept(dialog)) return;
    open = FWGetCheckBoxValue(&dialog, kOpenWhenWritten);
  } catch (...) {
    return;
  }
  // Looked up after the dialog has been accepted, so the settings in force at that moment size the
  // image.
  const StrengthToolSettings& size = StrengthTools_Settings();
  StrengthMesh mesh;
  mesh.BuildFromGroup(map);
  // The pixels must be allocated before Unfold draws into them.
  if (!unfold.Allocate(size.unfoldWidth, size.unfoldHeight)) {
    StrengthNote(kStrengthNoGrid);
    return;
  }
  // A cancelled render ends quietly.
  if (!unfold.Unfold(mesh)) return;
  try {
    unfold.WriteFile(file);
  } catch (...) {
    StrengthNote(kStrengthImageUnwritable);
    return;
  }
  if (open)
    if (ImageWindowServices* windows = ImageWindows::Get()) {
      // Reached only after the image has been written. The type is set on a copy and matches the
      // one given to the save question.
      Atlas::FS_Locator written(file);
      written.SetKind(Atlas::MakeFourCC("TWDI"));
      windows->OpenImageWindow(VideoImage::Vid_FileLocator(written));
    }
}

void StrengthPaletteRunCommand(std::int32_t button, GroupMapEntry* map) {
  // The map is passed on unchecked. Save, load and unfold answer a null map with a note; an
  // unknown button number does nothing.
  switch (button) {
    case kSaveButton: StrengthMapSaveCommand(map); break;
    case kLoadButton: StrengthMapLoadCommand(map); break;
    case kBlurButton: StrengthBlurCommand(map); break;
    case kContrastButton: StrengthContrastCommand(map); break;
    case kMirrorButton: StrengthMirrorCommand(map); break;
    case kUnfoldButton: StrengthUnfoldCommand(map); break;
    case kVertexColourButton: StrengthVertexColorCommand(map); break;
    default: break;
  }
}
