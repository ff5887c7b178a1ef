// Each kind's stream damaged as a hostile control file may carry it: the
// walk refuses it with 7 and leaves the point, for every kind with a step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "base/byte_order.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class DamagedKindStreamsTest : public deformers_test::DeformersTest {
 protected:
  // The stream of one region on the box (-1, 0, -1)-(1, 2, 1) with a new
  // deformer of the kind, its settings changed by `set`.
  Bytes StreamOf(std::int32_t kind, const std::function<void(DeformerSettings&)>& set) {
    DeformerContext* context = NewContext();
    DeformRegion* region = DeformRegionInsertWithBox(context, nullptr, "R", {}, {}, {-1, 0, -1}, {1, 2, 1});
    DeformRegionUpdateMatrices(region->record, &context->origin);
    DeformerNode* node = DeformerNodeNew(context, region, nullptr, kind);
    EXPECT_NE(node, nullptr) << kind;
    if (!node) return {};
    node->record.settings.amount = 30;
    set(node->record.settings);
    GeometryBuffer b;
    DeformerObjectPass(b, *context, nullptr);
    return b.Take();
  }
  // The size word of the first chunk with the tag, lowered by one.
  static bool CutChunk(Bytes& stream, const char* tag) {
    for (std::size_t at = 16; at + 8 <= stream.size(); ++at)
      if (std::memcmp(stream.data() + at, tag, 4) == 0) {
        Atlas::StoreBE32(stream.data() + at + 4, Atlas::LoadBE32(stream.data() + at + 4) - 1);
        return true;
      }
    return false;
  }
  static void ExpectRefused(Bytes stream, const std::string& what) {
    double p[3] = {0.5, 1, 0.25}, n[3] = {0, 1, 0};
    EXPECT_EQ(DeformElementIfEnabled(&stream, 0, p, n, nullptr), 7) << what;
    EXPECT_EQ(p[0], 0.5) << what;
    EXPECT_EQ(p[1], 1) << what;
    EXPECT_EQ(p[2], 0.25) << what;
    EXPECT_EQ(n[1], 1) << what;
  }
};

void Nothing(DeformerSettings&) {}

TEST_F(DamagedKindStreamsTest, ACutSettingsOrWorkBodyIsRefusedForEveryKind) {
  for (std::int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) {
    const Bytes whole = StreamOf(kind, Nothing);
    ASSERT_FALSE(whole.empty()) << kind;
    {
      // The undamaged stream walks.
      Bytes stream = whole;
      double p[3] = {0.5, 1, 0.25};
      EXPECT_EQ(DeformElementIfEnabled(&stream, 0, p, nullptr, nullptr), 0) << kind;
    }
    Bytes settings = whole;
    ASSERT_TRUE(CutChunk(settings, "DCLS")) << kind;
    ExpectRefused(settings, "'DCLS' of kind " + std::to_string(kind));
    // The lattice kinds carry their lattice in a work body.
    Bytes work = whole;
    EXPECT_EQ(CutChunk(work, "WORK"), kind == 9 || kind == 10) << kind;
    if (kind == 9 || kind == 10) ExpectRefused(work, "'WORK' of kind " + std::to_string(kind));
  }
}

TEST_F(DamagedKindStreamsTest, CountsBeyondTheirRangesAreRefused) {
  ExpectRefused(StreamOf(13, [](DeformerSettings& d) { d.runWave.octaves = 0xFFFFFFFFu; }), "octaves -1");
  ExpectRefused(StreamOf(13, [](DeformerSettings& d) { d.runWave.octaves = 0x7FFFFFFFu; }), "octaves 2^31 - 1");
  ExpectRefused(StreamOf(10, [](DeformerSettings& d) { d.bezier2.segments = 5; }), "five segments");
  // The largest counts still walk.
  const std::pair<std::int32_t, std::function<void(DeformerSettings&)>> largest[] = {
      {13, [](DeformerSettings& d) { d.runWave.octaves = 16; }}, {10, [](DeformerSettings& d) { d.bezier2.segments = 4; }}};
  for (const auto& [kind, set] : largest) {
    Bytes stream = StreamOf(kind, set);
    double p[3] = {0.5, 1, 0.25};
    EXPECT_EQ(DeformElementIfEnabled(&stream, 0, p, nullptr, nullptr), 0) << kind;
  }
}

}  // namespace
