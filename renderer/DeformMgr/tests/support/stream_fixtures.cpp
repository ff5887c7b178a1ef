/*
 * Builds small settings objects and hands them to the stream writer, so that each test gets a
 * stream as bytes of its own, which it may damage.
 */
#include "renderer/DeformMgr/tests/support/stream_fixtures.h"

#include "renderer/DeformMgr/source/DeformStreamFormat.h"

DeformRegionSettings TestRegion(double low, double high) {
  DeformRegionSettings r;
  r.box.minimum = {-1, low, -1};
  r.box.maximum = {1, high, 1};
  return r;
}

DeformerSettings TestBend(double amount, bool centred) {
  DeformerSettings d;
  d.kind = 4;
  d.amount = amount;
  d.axis = 1;
  d.centred = centred;
  return d;
}

std::vector<std::uint8_t> TestStream(const DeformRegionSettings& region, const std::vector<DeformerSettings>& deformers,
                                     const Atlas::Matrix4* matrix) {
  GeometryBuffer b;
  DeformStreamRegion r{&region, {}};
  // The region record holds pointers into the caller's vector, which must stay unchanged until the
  // section is written.
  for (const DeformerSettings& d : deformers) r.deformers.push_back(&d);
  WriteObjectSection(b, matrix, 0, {0, 0, 0}, {r});
  return b.Take();
}

std::vector<std::uint8_t> GoldenBendStream() { return TestStream(TestRegion(), {TestBend()}); }
