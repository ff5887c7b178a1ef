/*
 * Builds a table that pairs deformer kinds 5 to 13 with a function writing parameters of that kind
 * into a settings record, and encodes a whole record as the stream writer does. A caller runs a
 * setter, passes the record through a copy or round trip and compares the two byte vectors, so any
 * encoded field that changed shows up.
 */
#include "animator/deformers/tests/kind_cases.h"

#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace deformers_test {

const std::vector<KindCase>& KindsWithParameters() {
  static const std::vector<KindCase> cases = {
      {5, [](DeformerSettings& d) { d.squared = 1; }},
      {6, [](DeformerSettings& d) { d.linearWave = {3.5, -40, 1}; }},
      {7, [](DeformerSettings& d) { d.circularWaves = -2; }},
      {8,
       [](DeformerSettings& d) {
         d.stretch.boxMinimum = {1, 2, 3};
         d.stretch.boxMaximum = {4, 5, 6};
         // Row 3 holds the translation, so +7 in y here and -7 in the inverse keep the two
         // matrices opposite.
         d.stretch.capturedMatrix.m[3][1] = 7;
         d.stretch.capturedInverse.m[3][1] = -7;
         d.stretch.fade = 0.5;
         d.stretch.captured = 1;
       }},
      {9,
       [](DeformerSettings& d) {
         d.bezier.controls = {DeformPoint{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {3, 3, 3}, {0, 1, 0}, {3, 4, 3}};
         d.bezier.value = 0.75;
         d.bezier.followAnchor = 1;
       }},
      {10,
       [](DeformerSettings& d) {
         // Each point differs, up to (19, 9.5, 1), so swapped or dropped points change the bytes.
         for (std::size_t i = 0; i < 20; ++i) d.bezier2.controls[i] = {double(i), 0.5 * double(i), 1};
         d.bezier2.values[0] = 0.25;
         d.bezier2.values[1] = 2;
         d.bezier2.latticeFlags = 5;
         d.bezier2.segments = 3;
       }},
      {11, [](DeformerSettings& d) {
         d.bones.blendMode = 2;
         d.bones.blendPower = 6;
       }},
      {12, [](DeformerSettings& d) { d.circularWave2 = {5, 2, 0.5, 0.25, 0.75, 2}; }},
      {13, [](DeformerSettings& d) { d.runWave = {8, 6, 2, {1, 2, 3}, {0.5, 1, 2}}; }},
  };
  return cases;
}

std::vector<std::uint8_t> SettingsBytes(const DeformerSettings& d) {
  GeometryBuffer b;
  WriteDeformerBody(b, d);
  return b.bytes();
}

}  // namespace deformers_test
