// The stream writer over a live context.
#include "animator/deformers/deformer_stream_writer.h"

#include "animator/scene/deformation_records.h"
#include "animator/scene/skin_record_services.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

void DeformerObjectPass(GeometryBuffer& buffer, const DeformerContext& context, const Atlas::Matrix4* matrix) {
  std::vector<DeformStreamRegion> regions;
  for (const DeformRegion* r = context.firstRegion; r; r = r->next) {
    DeformStreamRegion region{&r->record.settings, {}};
    for (const DeformerNode* n = r->firstDeformer; n; n = n->next) {
      // The program passes over a kind it has no step for; the walk would
      // refuse the whole stream for it.
      if (!DeformKindHasStep(n->record.settings.kind)) continue;
      region.deformers.push_back(&n->record.settings);
      region.work.push_back(n->record.work.get());
      region.bones.push_back({const_cast<BoneRecord*>(n->record.bones.data()),
                              std::int32_t(n->record.bones.size())});
    }
    regions.push_back(std::move(region));
  }
  WriteObjectSection(buffer, matrix, context.flags, context.origin, regions);
}

namespace {

// The bone's weight map in the section's table, each map once, numbered
// from 1; 0 for a bone without one.
std::int32_t MapNumber(DeformSkinSection& section, std::vector<const std::uint8_t*>& listed, const SkinUserMap& map) {
  if (!map.bytes) return 0;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i] == map.bytes) return std::int32_t(i + 1);
  listed.push_back(map.bytes);
  section.maps.emplace_back(map.bytes, map.bytes + map.length);
  return std::int32_t(listed.size());
}

}  // namespace

void DeformerSkinPass(GeometryBuffer& buffer, SkinData& skin, bool envelopes, SkinPose pose) {
  if (SkinRecordServices* records = SkinRecords::Get()) records->Skin_UpdateRecords(&skin, pose);
  if (skin.state & (kSkinRecordsStale | kSkinWeightMapsStale)) return;
  DeformSkinSection section;
  section.kind = envelopes ? kSkinSlow : kSkinFast;
  std::vector<const std::uint8_t*> maps;
  if (envelopes) {
    for (const SlowSkinBone& bone : skin.slowBones) section.slow.push_back({bone, MapNumber(section, maps, bone.userMap)});
  } else {
    // Each bone's own list, numbered in bone order; a bone weighing no
    // point names none.
    for (std::size_t i = 0; i < skin.fastBones.size(); ++i) {
      DeformSkinSection::Fast f{skin.fastBones[i], 0, MapNumber(section, maps, skin.fastBones[i].userMap)};
      f.bone.cursor = 0;
      if (i < skin.weightLists.size() && !skin.weightLists[i].empty()) {
        section.lists.push_back(skin.weightLists[i]);
        f.list = std::int32_t(section.lists.size());
      }
      section.fast.push_back(f);
    }
  }
  WriteSkinSection(buffer, section);
}
