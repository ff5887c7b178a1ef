// The stream writer over a live context.
#include "animator/deformers/deformer_stream_writer.h"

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
    }
    regions.push_back(std::move(region));
  }
  WriteObjectSection(buffer, matrix, context.flags, context.origin, regions);
}
