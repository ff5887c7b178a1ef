#include "animator/materials/ibl/ibl_project_state.h"

#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/scene/ibl_light_set.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

namespace {

constexpr Atlas::FourCC kFormType = Atlas::MakeFourCC("env2");
constexpr std::uint32_t kVersion = 1;

}  // namespace

IBLProjectState& IBLState() {
  static IBLProjectState state;
  return state;
}

void WriteIBLProjectState(Atlas::Strm_Stream& s) {
  const IBLProjectState& state = IBLState();
  Atlas::Strm_Write32(s, kVersion);
  Atlas::Strm_Write32(s, std::uint32_t(IBLLightSetPosition()));
  Atlas::Strm_Write8(s, state.showEmptyCategories ? 1 : 0);
  Atlas::Strm_Write32(s, std::uint32_t(state.reserved));
  RememberedIBLHeader().WriteState(s);
}

void ReadIBLProjectState(Atlas::Strm_Stream& s) {
  Atlas::Strm_Read32(s);  // the version: every one so far has this body
  const auto position = std::int32_t(Atlas::Strm_Read32(s));
  const bool showEmpty = Atlas::Strm_Read8(s) != 0;
  const auto reserved = std::int32_t(Atlas::Strm_Read32(s));
  // Into a copy, so that a damaged header leaves the remembered one whole.
  CFileIBL header = RememberedIBLHeader();
  header.ReadState(s);
  RememberedIBLHeader() = std::move(header);
  IBLProjectState& state = IBLState();
  state.storedLightSetPosition = position;
  state.showEmptyCategories = showEmpty ? 1 : 0;
  state.reserved = reserved;
}

void ResolveIBLLightSet() {
  IBLProjectState& state = IBLState();
  const std::optional<std::int32_t> stored = state.storedLightSetPosition;
  state.storedLightSetPosition.reset();
  // A merge reads no 'env2': the scene keeps its set, which the merged
  // sets' positions say nothing about.  Nor does an open without the group
  // or a second run of the resolvers: the old scene's set went with its
  // selection sets.
  if (Project_State().merging || !stored) return;
  SetIBLLightSetByPosition(*stored);
}

void IBLProjectState_Register() {
  ProjectForms_Register(
      kFormType,
      [](Atlas::Strm_Stream& s) {
        FormScope form(s, kFormType);
        WriteIBLProjectState(s);
        form.Complete();
      },
      [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        // Projects of earlier versions hold the group empty: nothing stored.
        if (size > 0) ReadIBLProjectState(s);
      });
  ProjectResolvers_Register(kResolveLightSelectionSets, ResolveIBLLightSet);
}
