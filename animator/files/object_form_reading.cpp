/*
 * Turns the objects of a '3DFL' FORM into scene elements. ReadModelFile opens the file, finds the
 * FORM and hands its body to ReadObjectForm, which walks the object FORMs in file order, adds what
 * the readers make to the scene and hangs it by its child count. Cameras, lights and smoke go
 * straight to the installed reader services; a 'GRUP' goes through ReadGroupForm, which looks at
 * the geometry before the header. Failures travel as exceptions up to ReadModelFile, which turns
 * cancels, environment exceptions and logic errors into 0.
 */
#include "animator/files/object_form_reading.h"

#include <cstdint>
#include <stdexcept>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/group_record_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_header.h"
#include "animator/files/object_file_upkeep.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/model_file_element.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"

using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kReadFailed = 44;
constexpr std::int16_t kNotAnObjectFile = 52;
constexpr std::int16_t kMeshFailed = 31;
constexpr std::int16_t kStatusList = 25109;
constexpr std::int16_t kReadingFile = 33;
constexpr std::int16_t kPhaseTitles = 25107;
constexpr std::int16_t kReadingModels = 10;
constexpr std::int16_t kPhaseUnits = 25108;
constexpr std::int16_t kBytes = 1;
constexpr std::int32_t kProgressInterval = 60;

ObjectFormReaderServices& Readers() { return ObjectFormReaders::Require("object element readers"); }

FWDynamicString LeafOf(const Element* modelFile) {
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(modelFile, &file);
  FWDynamicString leaf;
  if (!file.IsEmpty()) file.GetLeaf(leaf);
  return leaf;
}

// Parameter 0 of the text becomes the leaf name only when a model file is given; ReadGroupForm
// passes null for a text that names no file.
void Alert(std::int16_t kind, std::int16_t item, const Element* modelFile) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, item);
  if (modelFile) text.SubstituteParam(LeafOf(modelFile), 0);
  feedback->ShowAlert(kind, text);
}

void NoteAlert(std::int16_t item, const Element* modelFile) { Alert(kAlertNote, item, modelFile); }

}  // namespace

ObjectReadResult ReadGroupForm(Strm_Stream& s, std::uint32_t size, Element* modelFile, std::int32_t n) {
  // The body is walked twice from this position: whether there are faces decides which reader gets
  // 'GHDR', yet the geometry chunks may stand after it.
  const std::uint32_t start = s.GetPosition();
  MeshSourceRecord sources;
  const bool faces = ReadGroupSources(s, size, &sources);
  s.SetPosition(start);
  ObjectReadResult result;
  std::uint32_t left = size;
  FactChunk c;
  while (NextFactChunk(s, left, c)) {
    if (!(c.IsForm() && c.formType == kGHDR)) {
      Atlas::StreamSkip(s, std::int32_t(c.size));
      continue;
    }
    // A second header replaces the element made from the first.
    if (result.element) Element_Delete(result.element);
    result = faces ? Readers().ReadObjectGroup(s, c.size, modelFile, n) : Readers().ReadObjectEffector(s, c.size, n);
  }
  // An effector has no display mesh, and a body without 'GHDR' made no element, so both leave
  // here.
  if (!faces || !result.element) return result;
  try {
    // Takes the sources by pointer, so it runs before GiveGroupMesh is handed them.
    UseReferenceColours(result.element, &sources);
    GiveGroupMesh(result.element, modelFile, sources);
  } catch (const User_KeyCancelX&) {
    // The group is not in the scene yet and the caller never gets its pointer, so it is deleted
    // here. A cancel passes on without an alert.
    Element_Delete(result.element);
    throw;
  } catch (...) {
    Element_Delete(result.element);
    Alert(kAlertCaution, kMeshFailed, nullptr);
    throw;
  }
  return result;
}

// Answers true whenever it returns at all; a failure leaves as an exception, and elements added
// before it stay in the scene.
bool ReadObjectForm(Strm_Stream& s, std::uint32_t size, Element* modelFile) {
  ElementStack parents, counts;
  ElementStack_Init2(parents, counts);
  struct Free {
    // Frees both stacks on every way out, also when a reader throws.
    ElementStack &a, &b;
    ~Free() { ElementStack_Free2(a, b); }
  } free{parents, counts};
  // The writer's mark may stand after the objects; the groups need it first.
  if (modelFile && Atlas::ObjectNodeKind(modelFile) == kKindModelFile) {
    const std::uint32_t start = s.GetPosition();
    // ReadObjectGroup hands this code on with the material records, so a late value would miss the
    // groups already read.
    static_cast<ModelFileElement*>(modelFile)->sourceCode = ReadFormSourceCode(s, size);
    s.SetPosition(start);
  }
  std::int32_t open = 0;   // children still to come
  std::int32_t index = 0;  // of the object FORM
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const bool object = c.IsForm() && (c.formType == kCAMR || c.formType == kLITE || c.formType == kGRUP ||
                                       c.formType == kSMOK || c.formType == kFORC);
    if (c.IsForm() && c.formType == kFHDR) {
      ReadModelFileHeader(s, c.size, modelFile);
      continue;
    }
    if (!object || c.formType == kFORC) {
      // Forces are written, never read back; their FORM still takes an index.
      Atlas::StreamSkip(s, std::int32_t(c.size));
      if (object) ++index;
      continue;
    }
    // The stream stands behind the FORM's id, size and form type, four bytes each, so the FORM
    // itself begins 12 bytes earlier: a body at 512 gives 500.
    const std::int32_t position = std::int32_t(s.GetPosition()) - 12;
    ObjectReadResult r;
    if (c.formType == kCAMR) r = Readers().ReadObjectCamera(s, c.size, open);
    else if (c.formType == kLITE) r = Readers().ReadObjectLight(s, c.size, open);
    else if (c.formType == kSMOK) r = Readers().ReadObjectSmoke(s, c.size, open);
    else r = ReadGroupForm(s, c.size, modelFile, open);
    // Counted before the test for an element, so a FORM that yielded none still uses up its index
    // and later objects keep theirs.
    const std::int32_t objectIndex = index++;
    if (!r.element) continue;
    Element_AddToScene(r.element);
    if (r.hasBox) GroupRecords::Require("group records").ModelFileAddBox(modelFile, r.box);
    Element_AssignLinkValues(r.element, &modelFile, nullptr, &objectIndex, c.formType == kGRUP ? &position : nullptr);
    // A damaged file may claim any count: stop at the largest.
    if (r.childCount >= 1) open = r.childCount > INT32_MAX - open ? INT32_MAX : open + r.childCount;
    else if (open > 0) --open;
    // Relies on parents standing before their children in the file. The two stacks carry the state
    // from one object to the next, so elements must pass here in file order.
    Hierarchy_LinkFromPreorder(r.element, r.childCount, parents, counts);
    // A position from the start of the file, which fits the progress range: ReadModelFile sets
    // that to the whole file's size, not the FORM's.
    if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->User_SetProgress(std::int32_t(s.GetPosition()));
  }
  return true;
}

std::int32_t ReadModelFile(Element* modelFile) {
  // Cleared before the file is opened, so that a failed read does not leave the code of an earlier
  // one.
  if (modelFile && Atlas::ObjectNodeKind(modelFile) == kKindModelFile)
    static_cast<ModelFileElement*>(modelFile)->sourceCode = 0;
  try {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(modelFile, &file);
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    const FWDynamicString leaf = LeafOf(modelFile);
    StatusLineScope status({kStatusList, kReadingFile}, &leaf);
    ProgressScope progress({kPhaseTitles, kReadingModels}, {kPhaseUnits, kBytes}, std::int32_t(left),
                           kProgressInterval);
    BusyCursorScope cursor(kProgressInterval);
    if (GroupsServices* groups = Groups::Get())
      if (auto* m = static_cast<ModelFileElement*>(modelFile)) groups->RegionInit(&m->region, 0);
    FactChunk c;
    // Chunks ahead of the '3DFL' are skipped, and the first '3DFL' ends the search: nothing after
    // it is read.
    while (NextFactChunk(s, left, c)) {
      if (c.IsForm() && c.formType == k3DFL) return ReadObjectForm(s, c.size, modelFile) ? 1 : 0;
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
    // Any other file would become an empty model file: refuse it.
    NoteAlert(kNotAnObjectFile, modelFile);
    return 0;
  } catch (const User_KeyCancelX&) {
    // A cancel gives 0 as an error does, but shows no alert. Its handler stands first so that no
    // broader one below can take it.
    return 0;
  } catch (const Atlas::Env_ExceptionX&) {
    ModelFile_AlertReadFailed(modelFile);
    return 0;
  } catch (const std::logic_error&) {
    // A kind whose records this program cannot apply yet (a service not
    // installed): the read stops and the caller takes back what it made.
    ModelFile_AlertReadFailed(modelFile);
    return 0;
  }
}

void ModelFile_AlertReadFailed(const Element* modelFile) { NoteAlert(kReadFailed, modelFile); }
