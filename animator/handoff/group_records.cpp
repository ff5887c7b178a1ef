/*
 * Writes the groups of a scene into the renderer's control stream, one record per group that takes
 * part in the pass. PrepareGroupsForJob has to run first: it clears the job's state and notes
 * which groups are live. WriteGroupList then filters the elements, writes their count and calls
 * WriteGroupRecord for each, which puts out the model reference, the plug-in block and a series of
 * tagged chunks in a fixed order, closed by a zero word. GroupState carries file indices and pool
 * references from one frame to the next, so that unchanged data can be referred to instead of
 * repeated.
 */
#include "animator/handoff/group_records.h"

#include <algorithm>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/fact_record_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/control_words.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/light_records.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/map_records.h"
#include "animator/handoff/radiosity_render_services.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/render_layer_output.h"
#include "animator/handoff/scene_tests.h"
#include "animator/handoff/temporary_names.h"
#include "animator/plugin_host/plugin_render_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_services.h"
#include "animator/shell/group_render_services.h"
#include "animator/rigging/world_element.h"
#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/fourcc.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

using Atlas::MakeFourCC;

constexpr std::uint32_t Bit(int n) { return 1u << n; }
constexpr std::uint32_t kEmptyObjectBytes = 24;
// 'cflg' bit 1.
constexpr std::uint32_t kNotSeenByCamera = 1u << 1;
constexpr int kNameEmptyObjectFile = 4;

// Used without a null check by the callers, unlike the services fetched with Get, whose absence
// each writer handles by itself.
GroupRenderServices& Groups() { return GroupRender::Require("group records"); }
FactRecordServices& Writers() { return FactRecords::Require("FACT record writers"); }

void Word(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }

// A channel counts as animated when it has several keys. This decides whether a record may be
// pooled over frames; a null element counts as not animated.
bool ChannelAnimated(const Element* element, std::int32_t id) {
  return element && Channel_HasSeveralKeys(Channel_FindById(Element_GetChannels(element), id));
}

// The group the per-object records are taken from: a replicating parent.
const Element* SourceGroup(const Element* group) {
  // Only the direct parent is looked at. A child of a replicating group takes its material,
  // outline, blur and deformation from that parent, while its job state and model reference remain
  // its own.
  const Element* parent = Element_GetParent(group);
  if (parent && Atlas::ObjectNodeKind(parent) == kKindGroup && Groups().GroupReplicatesChildren(parent))
    return parent;
  return group;
}

// Each FORM's length counts what follows the length word: 16 is the 24 bytes less the first 8, and
// the inner 4 covers just the 'GRUP' code. The words are big-endian whatever the machine.
void EmptyObjectBytes(std::uint8_t (&b)[kEmptyObjectBytes]) {
  Atlas::StoreBE32(b + 0, MakeFourCC("FORM"));
  Atlas::StoreBE32(b + 4, 16);
  Atlas::StoreBE32(b + 8, MakeFourCC("3DFL"));
  Atlas::StoreBE32(b + 12, MakeFourCC("FORM"));
  Atlas::StoreBE32(b + 16, 4);
  Atlas::StoreBE32(b + 20, MakeFourCC("GRUP"));
}

// Tells whether the file already has exactly these bytes. A missing or unreadable file gives false
// instead of an error, which makes EnsureEmptyObjectFile write it.
bool HoldsEmptyObject(const Atlas::FS_Locator& file) {
  std::uint8_t expected[kEmptyObjectBytes], found[kEmptyObjectBytes];
  EmptyObjectBytes(expected);
  try {
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    // Checked before reading, so a shorter file is not read past its end and a longer one does not
    // pass on its first 24 bytes.
    if (in.GetSize() != kEmptyObjectBytes) return false;
    in.Read(found, kEmptyObjectBytes);
  } catch (const std::exception&) {
    return false;
  }
  return std::memcmp(expected, found, kEmptyObjectBytes) == 0;
}

// Tries the sources in order of precedence: plug-in, radiosity solution, the group's own model
// file, then the empty object. Each branch writes exactly two words, a position or number and a
// file table index, so the stream has the same layout whichever one is taken.
void WriteModelReference(Atlas::Strm_Stream& stream, const Element* group, const ModelPlugInBlock* plugIn) {
  Element* modelFile = nullptr;
  std::int32_t v2 = 0, v3 = 0, offset = 0;
  Element_GetDeformLinks(group, &modelFile, &v2, &v3, &offset);
  if (plugIn) {
    GroupJobState& state = GroupState(group);
    // A negative index means that the file is not in the table yet. Keeping the result lets later
    // frames reuse the entry.
    if (state.modelFileIndex < 0)
      state.modelFileIndex =
          ControlFileNames().FileTableAdd(plugIn->modelFile, (plugIn->flags & Bit(31)) ? kUsagePlugInOwned : kUsagePlugIn);
    Word(stream, offset);
    Word(stream, state.modelFileIndex);
    return;
  }
  RadiosityRenderServices* radiosity = RadiosityRender::Get();
  Atlas::FS_Locator radiosityFile;
  const std::int32_t number = radiosity ? radiosity->RadiosityElementResult(group, &radiosityFile) : 0;
  // Without a located solution file the group is read from its own file: an
  // empty name in the file table would stop the renderer.
  if (modelFile && number > 0 && !radiosityFile.IsEmpty()) {
    // The null key selects one slot for the solution file, which the groups share; the number
    // written before the index tells them apart.
    std::int32_t& index = ModelFileIndex(nullptr);
    if (index < 0) index = ControlFileNames().FileTableAdd(radiosityFile, kUsageInput);
    Word(stream, number);
    Word(stream, index);
    return;
  }
  Atlas::FS_Locator file;
  ModelFileServices* files = ModelFiles::Get();
  if (modelFile && files && files->ModelFile_GetFileSpec(modelFile, &file)) {
    // The link value is the byte offset of the group's FORM 'GRUP' in its
    // object file, where the renderer reads the group (ReadGRUP).
    std::int32_t& index = ModelFileIndex(modelFile);
    if (index < 0) index = ControlFileNames().FileTableAdd(file, kUsageInput);
    Word(stream, offset);
    Word(stream, index);
    return;
  }
  // The renderer reads every object from a FORM 'GRUP': a group without a
  // model refers to the empty one and is dropped as a group without facets.
  Word(stream, kEmptyGroupOffset);
  Word(stream, ControlFileNames().FileTableAdd(EnsureEmptyObjectFile(), kUsageInput));
}

// Without a plug-in the block is a single zero word. Otherwise it is the kind, the data's length
// and the data, and empty data still gets its length of 0.
void WritePlugInBlock(Atlas::Strm_Stream& stream, const ModelPlugInBlock* plugIn) {
  if (!plugIn) return Word(stream, 0);
  Word(stream, plugIn->kind);
  Word(stream, ControlWord(plugIn->data.size(), "a model plug-in's data"));
  if (!plugIn->data.empty()) stream.Write(plugIn->data.data(), std::uint32_t(plugIn->data.size()));
}

// Judged by the first world element; a scene without one counts as GI off.
bool GIOn(double time) {
  const Element* world = Element_FirstOfKind(kKindWorld);
  return world && ChannelOn(world, 2510, time);
}

void WriteGroupInfo(Atlas::Strm_Stream& stream, const Element* group, const Element* viewer,
                    const ModelPlugInBlock* plugIn, std::int32_t passKind) {
  GroupJobState& state = GroupState(group);
  // A live group does not have its record reused, since its contents may differ from frame to
  // frame. For other groups infoRef keeps the reference to the pooled one.
  WritePooledRecord(stream, MakeFourCC("GIMN"), &state.infoRef, !state.live, [&](Atlas::Strm_Stream& s) {
    GroupRenderServices& groups = Groups();
    std::int32_t count1 = 0, count2 = 0;
    // For a plug-in the counts come from walking the tree: first the rendered groups at every
    // depth, then those directly below. Other groups supply two values of their own.
    if (plugIn) count1 = CountRenderedGroups(group, viewer, passKind, &count2);
    else groups.GroupUserValues(group, &count1, &count2);
    GroupInfoRecord record;
    // The output settings' third render option is the samples level the
    // group's own setting may lower.
    const std::uint8_t shown = Element_GetFlags(group) & 1u;
    groups.Group_MakeGIMN(group, shown, count1, count2, std::int16_t(HandOffJob().renderFlags), &record,
                          passKind == 2 ? viewer : nullptr);
    std::uint32_t& f = record.flags;
    RadiosityRenderServices* radiosity = RadiosityRender::Get();
    if (radiosity && radiosity->RadiosityHasData()) {
      // Once radiosity data exists, bit 17 is dropped for the group whether or not it was solved;
      // bits 18 and 16 then record its own tessellation and solution.
      f &= ~Bit(17);
      if (radiosity->RadiosityElementTessellated(group)) f |= Bit(18);
      if (radiosity->RadiosityElementSolved(group)) f |= Bit(16);
    }
    // Has to follow the radiosity block, so that a group whose switch is off loses bit 16 even if
    // it was solved.
    if (!groups.GroupRadiositySwitch(group)) f &= ~Bit(16);
    // Render flags 3 and 4 are the surface's reflection mode (ray-traced or
    // from the map), which reaches the renderer through bits 13 and 7 of the
    // group's own flags: they do not hide the group.
    const std::uint32_t render = groups.Group_RenderFlags(group);
    const bool image = passKind == 0 || passKind == 5, reflected = passKind == 3 || passKind == 4;
    // The bits below are only added, never cleared. Render bit 0 counts in the reflected passes
    // alone: in pass 3 it adds bits 9 and 11, in pass 0 nothing. Bits 5 and 1 count in both sorts
    // of pass.
    if (reflected && (render & Bit(0))) f |= Bit(9) | Bit(11);
    if (image || reflected) {
      if (render & Bit(5)) f |= Bit(10) | Bit(11);
      if (render & Bit(1)) f |= Bit(9) | Bit(10) | Bit(11);
    }
    // A group the camera does not see stays out of the camera's own
    // visible-surface pass; reflections and shadows still meet it.
    if (image && (Group_GetSourceOptions(group) & kNotSeenByCamera)) f |= Bit(11);
    Writers().TransferGroupInfo(s, &record, 196, 1);
  });
}

// No chunk is written when the job has no blur or the source has no blur samples. The matrices
// come from the source, but the reference is kept under the group itself, so replicated children
// do not share a slot.
void WriteBlurMatrices(Atlas::Strm_Stream& stream, const Element* group, const Element* source) {
  if (!JobBlurOn() || Groups().GroupBlurSamples(source) <= 0) return;
  GroupJobState& state = GroupState(group);
  WritePooledRecord(stream, MakeFourCC("GBLR"), &state.blurRef, !state.live, [&](Atlas::Strm_Stream& s) {
    MatrixRecord record;
    const JobBlurTiming& blur = CurrentJobBlur();
    Groups().Group_MakeGBLR(&record, source, true, true, blur.motionBlurWord, float(blur.timing1));
    Writers().TransferMatrixRecord(s, &record, 204, 1);
  });
}

void WriteMaterialAttributes(Atlas::Strm_Stream& stream, const Element* group, const Element* source, double time) {
  GroupRenderServices& groups = Groups();
  // Channel 2000 of the source's master decides: with several keys the attributes are made anew
  // for each frame, otherwise one pooled record serves.
  const bool animated = ChannelAnimated(groups.Group_GetMaster(source), 2000);
  WritePooledRecord(stream, MakeFourCC("GATR"), &GroupState(group).attributeRef, !animated,
                    [&](Atlas::Strm_Stream& s) {
                      MaterialAttributes record;
                      groups.Group_MakeGATR(source, &record, nullptr, time);
                      const Element* world = Element_FirstOfKind(kKindWorld);
                      // The GI selection is asked about the group itself, not its source, so
                      // replicated children can differ here.
                      if (GIOn(time) && WorldGISelectionHolds(world, group))
                        record.flags2 |= std::uint16_t(Bit(15));
                      RadiosityRenderServices* radiosity = RadiosityRender::Get();
                      // A solved group goes out with a white first colour, 255 in each component,
                      // and bit 7 set, replacing what Group_MakeGATR filled in.
                      if (radiosity && radiosity->RadiosityHasData() && radiosity->RadiosityElementSolved(group)) {
                        record.colour1.red = record.colour1.green = record.colour1.blue = 255;
                        record.flags1 |= std::uint16_t(Bit(7));
                      }
                      Writers().TransferMaterialAttributes(s, &record, 260, 1);
                    });
}

// 'GLEX' and 'PORT': light k at bit 7 - (k - 1) mod 8 of byte (k - 1) / 8.
void WriteLightBits(Atlas::Strm_Stream& stream, const char (&code)[5], const std::vector<std::int32_t>& lights) {
  const std::int32_t count = LightCount();
  if (lights.empty() || count <= 0) return;
  // One bit per light, rounded up to whole bytes. With 10 lights there are 2 bytes: light 1 sets
  // 0x80 in the first, light 10 sets 0x40 in the second.
  std::vector<std::uint8_t> bits(std::size_t((count - 1) / 8 + 1), 0);
  bool any = false;
  for (std::int32_t k : lights) {
    // Numbers outside 1 to count are skipped, as they would index past the bytes. A number that
    // occurs twice merely sets its bit again.
    if (k < 1 || k > count) continue;
    bits[std::size_t((k - 1) / 8)] |= std::uint8_t(0x80u >> ((k - 1) % 8));
    any = true;
  }
  // If no number was in range the chunk is left out, just as for an empty list.
  if (!any) return;
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  Word(stream, std::int32_t(bits.size()));
  stream.Write(bits.data(), std::uint32_t(bits.size()));
}

void WriteMorphTargets(Atlas::Strm_Stream& stream, const Element* group, double time) {
  DeformRenderServices* deformers = DeformRender::Get();
  if (!deformers) return;
  const std::vector<MorphTargetInfo> targets = deformers->ActiveMorphTargets(group);
  if (targets.empty()) return;
  const double sampleTime = CurrentJobBlur().sampleTime;
  Atlas::WriteFourCC(stream, MakeFourCC("MORF"));
  // Each target takes five 4-byte words: two weights, a file index and two offsets. Two targets
  // make a length of 40, so adding a word below means changing this factor too.
  Word(stream, ControlWord(20 * std::uint64_t(targets.size()), "a group's morph targets"));
  for (const MorphTargetInfo& t : targets) {
    const double scale = deformers->MorphScale(t.deformation, time);
    // The scale is taken at both times even for a target with a fixed weight, so its two written
    // weights can still differ: weight 0.5 with scales 1 and 2 gives 0.5 and 1.0.
    const double blurScale = BlurValue(scale, deformers->MorphScale(t.deformation, sampleTime));
    // A record without an amount channel weighs by its own weight, as the
    // program morphs it.
    const double weight = t.channelId ? ChannelDouble(t.channelOwner, t.channelId, time) : t.weight;
    const double blurWeight = t.channelId ? ChannelDoubleAtBlur(t.channelOwner, t.channelId, time) : t.weight;
    Atlas::Strm_WriteFloat(stream, float(weight * scale));
    Atlas::Strm_WriteFloat(stream, float(blurWeight * blurScale));
    Word(stream, ControlFileNames().FileTableAdd(t.modelFile, kUsageInput));
    // Offsets are written 8 lower than the target gives them: 108 goes out as 100.
    Word(stream, t.coordinateOffset - 8);
    // A target without normals: 0, which the renderer takes as "no normal
    // chunk" (its morph step reads no normals for an offset of 0).
    Word(stream, t.normalOffset < 1 ? 0 : t.normalOffset - 8);
  }
}

void WriteOutline(Atlas::Strm_Stream& stream, const Element* group, const Element* source, double time) {
  GroupRenderServices& groups = Groups();
  const Element* from = source;
  // The source's own outline comes first. An instance falls back on the group it was made from,
  // but only in instance mode 1; if neither has an outline nothing is written.
  if (!groups.GroupHasOutline(from)) {
    const Element* instanceSource = groups.Group_GetInstanceSource(source);
    if (groups.Group_GetInstanceMode(source) != 1 || !groups.GroupHasOutline(instanceSource)) return;
    from = instanceSource;
  }
  // Whether the record can be pooled depends on the group that supplies the outline, so channel
  // 2500 is looked up there and not on the source.
  WritePooledRecord(stream, MakeFourCC("GOUT"), &GroupState(group).outlineRef, !ChannelAnimated(from, 2500),
                    [&](Atlas::Strm_Stream& s) {
                      UnitColorRecord record;
                      groups.Group_MakeGATR(from, nullptr, &record, time);
                      Writers().TransferUnitColorRecord(s, &record, 28, 1);
                    });
}

// Empty runs write nothing at all, which means that the geometry equals the reference. WriteWhole
// differs: it writes its chunk even for empty bytes.
void WriteRuns(Atlas::Strm_Stream& stream, const char (&code)[5], const std::vector<std::uint8_t>& runs) {
  if (runs.empty()) return;
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  Word(stream, ControlWord(runs.size(), "a group's geometry changes"));
  stream.Write(runs.data(), std::uint32_t(runs.size()));
}

void WriteWhole(Atlas::Strm_Stream& stream, const char (&code)[5], const std::vector<std::uint8_t>& bytes) {
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  Word(stream, ControlWord(bytes.size(), "a group's geometry"));
  stream.Write(bytes.data(), std::uint32_t(bytes.size()));
}

// Pools the frame's stream as the group's reference for the frames after.
void PoolGeometry(Atlas::Strm_Stream& stream, GroupJobState& state, RecordPool& pool,
                  std::vector<std::uint8_t>&& geometry) {
  // Moved into the state before pooling, because later frames are compared with this copy. From
  // here on the parameter must not be read.
  state.geometry = std::move(geometry);
  state.geometryRef = pool.AddBytes(std::uint32_t(state.geometry.size()), state.geometry.data());
  Atlas::WriteFourCC(stream, MakeFourCC("DEFM"));
  // The negative word stands where WriteWhole puts a length, so the sign tells a pool reference
  // from data that follows in place.
  Word(stream, -state.geometryRef);
}

// Writes the deformed geometry either whole or as changes against a reference, then the blur
// geometry in the same manner. A group that is not deformed gets none of these chunks.
void WriteDeformation(Atlas::Strm_Stream& stream, const Element* group, const Element* source) {
  DeformRenderServices* deformers = DeformRender::Get();
  if (!deformers || !deformers->GroupIsDeformed(source)) return;
  GroupJobState& state = GroupState(group);
  RecordPool* pool = CurrentRecordPool();
  std::vector<std::uint8_t> frameGeometry;
  if (!deformers->GeometryBufferBuildForElement(source, false, 0, &frameGeometry)) return;
  std::vector<std::uint8_t> runs;
  if (!pool) {
    // Without a pool every frame carries its whole geometry.
    WriteWhole(stream, "DEFM", frameGeometry);
    // Kept here as well, because the blur geometry further down is compared with state.geometry.
    state.geometry = std::move(frameGeometry);
  } else {
    // A reference of 0 means that nothing is pooled yet, which is treated like a changed length so
    // that the first frame becomes the reference.
    const StreamDiff diff =
        state.geometryRef ? GeometryBufferDiff(state.geometry, frameGeometry, &runs) : StreamDiff::kLengthsDiffer;
    if (diff == StreamDiff::kLengthsDiffer || diff == StreamDiff::kConverted) {
      // The first frame, or a stream whose length changed (a section's
      // matrix came or went): it becomes the reference, whole.
      PoolGeometry(stream, state, *pool, std::move(frameGeometry));
    } else {
      Atlas::WriteFourCC(stream, MakeFourCC("DEFM"));
      // The state keeps the pooled geometry and not this frame's. If frame 1 was pooled, frames 2
      // and 3 are both written as changes against frame 1, which is what the reference in the
      // stream points to.
      Word(stream, -state.geometryRef);
      WriteRuns(stream, "DDEF", runs);
    }
  }
  std::vector<std::uint8_t> blurGeometry;
  if (!JobBlurOn() || Groups().GroupBlurSamples(source) <= 0 ||
      !deformers->GeometryBufferBuildForElement(source, true, 0, &blurGeometry))
    return;
  // Compared with the same reference as the frame's own changes, not with the deformed frame.
  // Equal geometry writes no blur chunk; a different length or a converted stream is written
  // whole.
  const StreamDiff blur = GeometryBufferDiff(state.geometry, blurGeometry, &runs);
  if (blur == StreamDiff::kDifferent)
    WriteRuns(stream, "DDFB", runs);
  else if (blur == StreamDiff::kLengthsDiffer || blur == StreamDiff::kConverted)
    WriteWhole(stream, "DEFB", blurGeometry);
}

// Walks the tree below node and adds to both counters, which must not be null; the return value is
// always true. The walk goes on below children that are not rendered, so their rendered
// descendants still count.
bool RendersSubtree(const Element* node, const Element* group, const Element* viewer, std::int32_t passKind,
                    std::int32_t* total, std::int32_t* children) {
  for (auto* c = Atlas::ObjectNodeFirstChild(node); c; c = Atlas::ObjectNodeNextSibling(c)) {
    const auto* child = static_cast<const Element*>(c);
    if (Atlas::ObjectNodeKind(child) == kKindGroup && GroupIsRendered(child, viewer, passKind)) {
      ++*total;
      // True only on the first level. If group has a rendered child A, and A a rendered child B,
      // the total is 2 and the direct count 1.
      if (node == group) ++*children;
    }
    RendersSubtree(child, group, viewer, passKind, total, children);
  }
  return true;
}

}  // namespace

Atlas::FS_Locator EnsureEmptyObjectFile() {
  Atlas::FS_Locator folder = HandOffJob().tempFolder;
  // Without a folder in the job the general hand-off folder is used. A file there that already has
  // the right contents is returned without being written again.
  if (folder.IsEmpty()) Atlas::FS_ResolveFolder(kFolderHandOffTemp, folder);
  FWStr<255> name;
  name.SetFromStringList(kHandOffNames, kNameEmptyObjectFile);
  Atlas::FS_Locator file = folder;
  file.Append(name);
  file.SetKind(MakeFourCC("FACT"));
  if (HoldsEmptyObject(file)) return file;
  std::uint8_t bytes[kEmptyObjectBytes];
  EmptyObjectBytes(bytes);
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
  save.Stream().Write(bytes, kEmptyObjectBytes);
  // Has to follow the write, as it is the step that completes the save.
  save.Commit();
  return file;
}

bool GroupIsRendered(const Element* group, const Element* viewer, std::int32_t passKind) {
  GroupRenderServices* groups = GroupRender::Get();
  // The null checks come first, since the later tests use both pointers. Without the group
  // services no group counts as rendered.
  if (!group || !groups || !Element_FlagBit29(group) || !groups->Group_Renders(group)) return false;
  CameraRenderServices* cameras = CameraRender::Get();
  LightRenderServices* lights = LightRender::Get();
  switch (passKind) {
    case kPassShadow:
      // Missing services are treated in opposite ways: a shadow pass keeps the group when there
      // are no lights or no viewer to ask, while a projector pass drops it when there are no
      // camera services.
      if (!lights || !viewer) return true;
      return Atlas::ObjectNodeKind(viewer) == kKindLightingStage ? lights->StageReachesGroup(viewer, group)
                                                                 : lights->LightReachesGroup(viewer, group);
    case kPassProjector: return cameras && cameras->CameraProjectionReaches(viewer, group);
    default: return true;  // the reflection mode (render flags 3, 4) keeps it in image and reflection views
  }
}

// The group itself is not counted. Callers that need only the total may pass null for children.
std::int32_t CountRenderedGroups(const Element* group, const Element* viewer, std::int32_t passKind,
                                 std::int32_t* children) {
  std::int32_t total = 0, direct = 0;
  RendersSubtree(group, group, viewer, passKind, &total, &direct);
  if (children) *children = direct;
  return total;
}

void WriteGroupRecord(Atlas::Strm_Stream& stream, const Element* group, const Element* viewer,
                      std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind) {
  const Element* source = SourceGroup(group);
  ModelPlugInBlock plugInBlock;
  PlugInRenderServices* plugIns = PlugInRender::Get();
  // Points at the local block above, so it is valid only during this call; null means that the
  // group has no model plug-in.
  const ModelPlugInBlock* plugIn = plugIns && plugIns->GroupModelPlugIn(group, &plugInBlock) ? &plugInBlock : nullptr;
  Word(stream, 0);
  WriteModelReference(stream, group, plugIn);
  WritePlugInBlock(stream, plugIn);
  WriteGroupInfo(stream, group, viewer, plugIn, passKind);
  WriteBlurMatrices(stream, group, source);
  WriteMaterialAttributes(stream, group, source, time);
  WriteLightBits(stream, "GLEX", LightsExcludingGroup(group));
  WriteLightBits(stream, "PORT", PortalLightsOfGroup(group));
  WriteMorphTargets(stream, group, time);
  // A negative number means that the group has no layer, while layer 0 is a real one and is
  // written.
  if (const std::int32_t layer = GroupState(group).layerNumber; layer >= 0) {
    Atlas::WriteFourCC(stream, MakeFourCC("GLYR"));
    Word(stream, 4);
    Word(stream, layer);
  }
  WriteOutline(stream, group, source, time);
  WriteGroupMaps(stream, Groups().Group_GetMaster(source), source, mapSwitches, frame, time, passKind);
  WriteDeformation(stream, group, source);
  // These chunks belong to the image pass alone. The view preview leaves out the layers but still
  // gets the radiosity value.
  if (passKind == kPassImage) {
    if (HandOffJob().renderKind != kRenderViewPreview) WriteGroupLayers(stream, group);
    Atlas::WriteFourCC(stream, MakeFourCC("RADE"));
    Atlas::Strm_WriteFloat(stream, Groups().GroupRadiosityValue(source));
  }
  Word(stream, 0);
}

void WriteGroupList(Atlas::Strm_Stream& stream, const Element* viewer, const std::vector<Element*>& elements,
                    std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind) {
  // Collected before anything is written, because the count stands ahead of the records and has to
  // match them. Null entries and elements of other kinds drop out here.
  std::vector<const Element*> shown;
  for (const Element* e : elements)
    if (e && Atlas::ObjectNodeKind(e) == kKindGroup && GroupIsRendered(e, viewer, passKind)) shown.push_back(e);
  Word(stream, std::int32_t(shown.size()));
  for (const Element* group : shown) {
    WriteGroupRecord(stream, group, viewer, mapSwitches, frame, time, passKind);
    // Asked after each group, so a cancel need not wait for the end of a long list.
    PollUserCancel();
  }
}

void CheckGroupReflectionImages(const std::vector<Element*>& elements, std::uint32_t mapSwitches) {
  if (!(mapSwitches & kSwitchReflectionMaps)) return;
  std::vector<const Atlas::ObjectNode*> maps, list;
  for (const Element* e : elements) {
    // The viewer can be null here, because the image pass decides without looking at it.
    if (!e || Atlas::ObjectNodeKind(e) != kKindGroup || !GroupIsRendered(e, nullptr, kPassImage)) continue;
    const Element* source = SourceGroup(e);
    BuildEffectiveMapList(Groups().Group_GetMaster(source), source, kPassImage, &list);
    maps.insert(maps.end(), list.begin(), list.end());
  }
  // Called once with the maps of all rendered groups together, after the loop has gathered them.
  CheckReflectionImageShapes(maps);
}

void PrepareGroupsForJob(const std::vector<Element*>& elements) {
  // Cleared first, since the flags set below are part of that state. File indices and pool
  // references left from an earlier job would otherwise be taken as already written.
  ClearJobState();
  for (const Element* e : elements)
    if (e && Atlas::ObjectNodeKind(e) == kKindGroup) GroupState(e).live = GroupIsLive(e);
}

