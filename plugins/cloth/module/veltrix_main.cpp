// The cloth plug-in's selector table and handlers.
#include <cstring>

#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/simulation_hook.h"
#include "plugins/cloth/substeps_channel.h"
#include "plugins/cloth/veltrix_dialog.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"
#include "plugins/kit/plugin_shell.h"

namespace {

void SetText(std::uint8_t* counted, const char* text) {
  const std::size_t n = std::strlen(text);
  counted[0] = std::uint8_t(n);
  std::memcpy(counted + 1, text, n);
}

std::int32_t CallError(PlugInCallContext& call) { return call.savedError; }

std::int32_t Init(PlugInCallContext& call) {
  GetClothTag(call);
  return CallError(call);
}

std::int32_t Fini(PlugInCallContext& call) {
  DestroyClothTag(call);
  return CallError(call);
}

std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("VLTX");
  record->version = 1;
  SetText(record->name, "Veltrix");
  SetText(record->rights, "Copyright the Veltrix developers. All rights reserved.");
  SetText(record->author, "The Veltrix developers");
  SetText(record->description, "Cloth Simulator");
  record->flags = 0x6000000F;
  return 0;
}

// Builds and discards the mesh of the plug-in's own group.
std::int32_t About(PlugInCallContext&) {
  ObjectMesh mesh;
  mesh.BuildObjectMesh(nullptr, nullptr, kSolverFacetOptions, nullptr);
  return 0;
}

std::int32_t Check(PlugInCallContext&) { return 0; }

// The settings command: the object list and meshes as the host has them
// now, the dialog, then the tag and its "SubSteps" channel stored, and the
// generated geometry made again.
std::int32_t Interface(PlugInCallContext& call) {
  CVeltrixTag* tag = GetClothTag(call);
  if (!tag) return CallError(call);
  InterruptRun(*tag);
  RefreshObjectSettings(*tag);
  LoadObjectMeshes(*tag);
  {
    CVeltrixDialog dialog(*tag);
    dialog.Run();
  }
  tag->Store();
  StoreSubStepsChannel(*tag);
  ResetGeneratedGeometry();
  return CallError(call);
}

// What the cloth shows follows the frame and the placement: the program
// generates it again (a run's next step, or the stored frame of the new
// time) only after a reset.  The renderer generates after every 'SETM'.
std::int32_t SetModel(PlugInCallContext& call) {
  ModelTransformState::Get().Set(*static_cast<const PlugInSetModelRecord*>(call.record));
  if (GetHostKind() != kHostKindRenderer) ResetGeneratedGeometry();
  return 0;
}

// Every evaluation drives the run or shows the stored frames.
std::int32_t Generate(PlugInCallContext& call) {
  if (CVeltrixTag* tag = GetClothTag(call)) EvaluateRun(*tag);
  return CallError(call);
}

std::int32_t DeclareChannels(PlugInCallContext& call) {
  if (CVeltrixTag* tag = GetClothTag(call)) RegisterSubStepsChannel(*tag);
  return CallError(call);
}

std::int32_t LoadChannels(PlugInCallContext& call) {
  if (CVeltrixTag* tag = GetClothTag(call)) LoadSubStepsChannel(*tag);
  return CallError(call);
}

std::int32_t Accepted(PlugInCallContext&) { return 0; }

std::int32_t ProjectInfo(PlugInCallContext& call) {
  CVeltrixTag* tag = GetClothTag(call);
  if (!tag) return CallError(call);
  try {
    tag->HandleNotification(*static_cast<const PlugInNoticeRecord*>(call.record));
  } catch (...) {
  }
  return 0;
}

constexpr std::uint32_t Size(std::size_t n) { return std::uint32_t(n); }
constexpr std::uint32_t kWithTwoWords = Size(sizeof(PlugInCallHeader) + 8);

const PlugInSelectorEntry kEntries[] = {
    {kPlugIn_INIT, Size(sizeof(PlugInPlainRecord)), Init},
    {kPlugIn_FINI, Size(sizeof(PlugInPlainRecord)), Fini},
    {kPlugIn_INFO, Size(sizeof(PlugInInfoRecord)), Info},
    {kPlugIn_ABOU, Size(sizeof(PlugInPlainRecord)), About},
    {kPlugIn_CHEK, Size(sizeof(PlugInCheckRecord)), Check},
    {kPlugIn_INTF, Size(sizeof(PlugInPlainRecord)), Interface},
    {kPlugIn_SETM, Size(sizeof(PlugInSetModelRecord)), SetModel},
    {kPlugIn_GENM, Size(sizeof(PlugInGenerateModelRecord)), Generate},
    {kPlugIn_ICHN, Size(sizeof(PlugInChannelsRecord)), DeclareChannels},
    {kPlugIn_LCHN, Size(sizeof(PlugInLoadChannelsRecord)), LoadChannels},
    {kPlugIn_UCHN, Size(sizeof(PlugInChannelsRecord)), Accepted},
    {kPlugIn_FCHN, Size(sizeof(PlugInPlainRecord)), Accepted},
    {kPlugIn_GINF, kWithTwoWords, Accepted},
    {kPlugIn_GATR, kWithTwoWords, Accepted},
    {kPlugIn_GBLR, kWithTwoWords, Accepted},
    {kPlugIn_TMAP, kWithTwoWords, Accepted},
    {kPlugIn_BMAP, kWithTwoWords, Accepted},
    {kPlugIn_RMAP, kWithTwoWords, Accepted},
    {kPlugIn_PINF, Size(sizeof(PlugInNoticeRecord)), ProjectInfo},
};

void Describe(std::int32_t code, std::uint8_t* counted) {
  PStr255 text;
  SharedErrorText(code, text);
  std::memcpy(counted, text.bytes, sizeof text.bytes);
}

// The renderer's copy only reads the stored frames: it has no resource file
// beside it and opens none, not even for 'INIT'.
bool NeedsResources(std::uint32_t selector) {
  if (selector != kPlugIn_INIT && selector != kPlugIn_INTF && selector != kPlugIn_GENM && selector != kPlugIn_SETM)
    return false;
  return GetHostKind() != kHostKindRenderer;
}

}  // namespace

const PlugInShellTable& PlugInShell_Table() {
  static const PlugInShellTable table{kEntries, sizeof kEntries / sizeof kEntries[0], Describe, "Veltrix",
                                      NeedsResources};
  return table;
}
