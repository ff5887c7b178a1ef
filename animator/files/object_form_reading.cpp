#include "animator/files/object_form_reading.h"

#include "animator/files/display_mesh.h"
#include "animator/files/display_mesh_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/user_feedback_services.h"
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

ObjectFormReaderServices& Readers() { return ObjectFormReaders::Require("object element readers"); }

void NoteAlert(std::int16_t item, const Element* modelFile) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(modelFile, &file);
  FWDynamicString text, leaf;
  if (!file.IsEmpty()) file.GetLeaf(leaf);
  text.SetFromStringList(kAlertList, item);
  text.SubstituteParam(leaf, 0);
  feedback->ShowAlert(kAlertNote, text);
}

GroupDisplayMesh* NewMesh() {
  if (DisplayMeshServices* meshes = DisplayMeshes::Get()) return meshes->GroupDisplayMesh_New();
  return new GroupDisplayMesh;
}

}  // namespace

ObjectReadResult ReadGroupForm(Strm_Stream& s, std::uint32_t size, Element* modelFile, std::int32_t n) {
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
  if (!faces || !result.element) return result;
  try {
    GroupDisplayMesh* mesh = NewMesh();
    mesh->source = sources;
    MeshSourceSetOwner(&mesh->source, modelFile, 0);
    MeshListAdd(nullptr, mesh);
    Group_SetModel(result.element, mesh);
    if (DisplayMeshServices* meshes = DisplayMeshes::Get()) meshes->MeshSetUseCount(mesh, 1);
    else mesh->useCount = 1;
  } catch (...) {
    Element_Delete(result.element);
    throw;
  }
  return result;
}

bool ReadObjectForm(Strm_Stream& s, std::uint32_t size, Element* modelFile) {
  ElementStack parents, counts;
  ElementStack_Init2(parents, counts);
  struct Free {
    ElementStack &a, &b;
    ~Free() { ElementStack_Free2(a, b); }
  } free{parents, counts};
  std::int32_t open = 0;   // children still to come
  std::int32_t index = 0;  // of the object FORM
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const bool object = c.IsForm() && (c.formType == kCAMR || c.formType == kLITE || c.formType == kGRUP ||
                                       c.formType == kSMOK || c.formType == kFORC);
    if (!object || c.formType == kFORC) {
      // Forces are written, never read back; their FORM still takes an index.
      Atlas::StreamSkip(s, std::int32_t(c.size));
      if (object) ++index;
      continue;
    }
    const std::int32_t position = std::int32_t(s.GetPosition()) - 12;
    ObjectReadResult r;
    if (c.formType == kCAMR) r = Readers().ReadObjectCamera(s, c.size, open);
    else if (c.formType == kLITE) r = Readers().ReadObjectLight(s, c.size, open);
    else if (c.formType == kSMOK) r = Readers().ReadObjectSmoke(s, c.size, open);
    else r = ReadGroupForm(s, c.size, modelFile, open);
    const std::int32_t objectIndex = index++;
    if (!r.element) continue;
    Element_AddToScene(r.element);
    Element_AssignLinkValues(r.element, &modelFile, nullptr, &objectIndex, c.formType == kGRUP ? &position : nullptr);
    if (r.childCount >= 1) open += r.childCount;
    else if (open > 0) --open;
    Hierarchy_LinkFromPreorder(r.element, r.childCount, parents, counts);
  }
  return true;
}

std::int32_t ReadModelFile(Element* modelFile) {
  try {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(modelFile, &file);
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      if (c.IsForm() && c.formType == k3DFL) return ReadObjectForm(s, c.size, modelFile) ? 1 : 0;
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
    // Any other file would become an empty model file: refuse it.
    NoteAlert(kNotAnObjectFile, modelFile);
    return 0;
  } catch (const User_KeyCancelX&) {
    return 0;
  } catch (const Atlas::Env_ExceptionX&) {
    NoteAlert(kReadFailed, modelFile);
    return 0;
  }
}
