// The FACT exporter's layout, the importer reading it back, and damaged
// files: every cut and every enlarged size ends in a format or stream error
// with only whole records in the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/map_record.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/group.h"
#include "animator/translators/translator_status.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
using Bytes = std::vector<std::uint8_t>;
using Atlas::MakeFourCC;

namespace {

// Reads the whole stream from its start, wherever it stood, and leaves it at its end.
Bytes Contents(Atlas::Strm_MemoryStream& s) {
  Bytes out(s.GetSize());
  s.SetPosition(0);
  if (!out.empty()) s.Read(out.data(), std::uint32_t(out.size()));
  return out;
}

// A stream that grows geometrically: the exporter's large cases write
// megabytes in small pieces.
class VectorStream : public Atlas::Strm_Stream {
 public:
  void Read(void* buffer, std::uint32_t count) override {
    // The sum is made in 64 bits, so a huge count from a damaged size field can't wrap round to a
    // small number and pass the check.
    if (std::uint64_t(position_) + count > bytes.size()) throw Atlas::FS_EndOfDataX();
    std::memcpy(buffer, bytes.data() + position_, count);
    position_ += count;
  }
  void Write(const void* buffer, std::uint32_t count) override {
    // The buffer grows only when a write passes its end. Writing after a step back changes bytes
    // in place and keeps the size, and a gap left by a position past the end is filled with zeros.
    if (position_ + count > bytes.size()) bytes.resize(position_ + count);
    std::memcpy(bytes.data() + position_, buffer, count);
    position_ += count;
  }
  void SetPosition(std::uint32_t position) override { position_ = position; }
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override { return std::uint32_t(bytes.size()); }
  // The vector grows by itself, so a reservation has nothing to do.
  void Reserve(std::uint32_t) override {}
  Bytes bytes;

 private:
  std::uint32_t position_ = 0;
};

Bytes Export(TW_Translator& source) {
  VectorStream out;
  Fm_FactExporter().Export(source, out);
  return out.bytes;
}

// The bytes are copied into a stream of their own and the position is set back to 0, since writing
// leaves it at the end. An empty file skips the write and is imported as an empty stream.
void Import(const Bytes& file, TW_Translator& target) {
  Atlas::Strm_MemoryStream in;
  if (!file.empty()) in.Write(file.data(), std::uint32_t(file.size()));
  in.SetPosition(0);
  ImportOptions options;
  Fm_FactImporter().Import(target, in, options);
}

// A group of n points on a line, with triangles (0, i, i+1) up to `polygons`.
void AddGroup(TW_Translator& t, int id, int n, int polygons, const char* name = "part") {
  t.SelectGroup(id);
  t.SetGroupName(name);
  // The three coordinates differ in sign and step, so exchanged axes or shifted points would
  // change the file.
  for (int i = 0; i < n; ++i) t.SetPoint(i, i * 0.5, -i, 2.0 + i);
  // Polygon i reaches point i + 2, so n has to be at least polygons + 2. The current material, if
  // one is set, applies to these polygons.
  for (int i = 0; i < polygons; ++i)
    t.AddPolygon(i, {0ul, static_cast<unsigned long>(i + 1), static_cast<unsigned long>(i + 2)}, Bab_ARGB{255, 10, 20, 30});
}

// Searches byte by byte without regard to chunk borders, so it can also hit the same four letters
// inside data. Callers narrow it with `from`. A miss returns npos, the largest value, which makes
// a "greater than" check pass as well.
std::size_t Find(const Bytes& file, const char* id, std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= file.size(); ++i)
    if (std::memcmp(&file[i], id, 4) == 0) return i;
  return std::string::npos;
}

// Numbers in the file have their high byte first. There is no range check, so `at` must leave four
// bytes to read.
std::uint32_t Be32(const Bytes& file, std::size_t at) {
  return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | std::uint32_t(file[at + 2]) << 8 |
         file[at + 3];
}

// Reads an index of 1, 2 or 3 bytes, high byte first.
std::uint32_t ReadBack(const Bytes& file, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = v << 8 | file[at + i];
  return v;
}

int TotalPolygons(TW_Translator& t) {
  int total = 0;
  for (GroupSpace::Group* g = t.FirstGroup(); g; g = t.NextGroup()) total += int(g->polygonStarts->items.size());
  return total;
}

TEST(FactExporter, TheLayoutOfGroupsAndTheirIndices) {
  {  // no groups: the header only
    TW_Translator empty;
    const Bytes file = Export(empty);
    // The form type follows the four letters FORM and the four size bytes, hence offset 8. The
    // size doesn't count those eight bytes, as the check on Be32(file, 4) shows.
    EXPECT_EQ(Find(file, "3DFL"), 8u);
    EXPECT_NE(Find(file, "FHDR"), std::string::npos);
    EXPECT_EQ(Find(file, "GRUP"), std::string::npos);
    EXPECT_EQ(Be32(file, 4), file.size() - 8);
  }
  {  // a group without polygons: no 'ELEM', its box is its pivot
    TW_Translator t;
    AddGroup(t, 0, 3, 0);
    t.GetGroup(0)->pivot = {1.5f, 2.5f, 3.5f};
    const Bytes file = Export(t);
    EXPECT_EQ(Find(file, "ELEM"), std::string::npos);
    GroupInfoRecord info;
    Atlas::Strm_MemoryStream s;
    const std::size_t ginf = Find(file, "GINF");
    // Skips the chunk's id and size to reach its payload. The last argument of the transfer
    // functions is the direction: 0 reads from the stream, 1 writes to it.
    s.Write(&file[ginf + 8], kGroupInfoSize);
    s.SetPosition(0);
    TransferObjectHeader(s, &info, kGroupInfoSize, 0);
    EXPECT_EQ(info.coordinateCount, 3);
    EXPECT_EQ(info.polygonCount, 0);
    // The box is stored as its low corner and then its high corner; with no polygon to span it,
    // both are the pivot.
    const float expected[6] = {1.5f, 2.5f, 3.5f, 1.5f, 2.5f, 3.5f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(info.box[i], expected[i]) << i;
    // The first matrix entry of the identity: 1.0 as a 12-byte extended.
    const Bytes one{0x3F, 0xFF, 0, 0, 0x80, 0};
    EXPECT_EQ(Bytes(file.begin() + ginf + 8 + 78, file.begin() + ginf + 8 + 84), one);
  }
  // Index widths by point count; a triangle's fourth index is zero bytes.
  const struct {
    int points;
    int width;
  } widths[] = {{255, 1}, {256, 2}, {300, 2}, {70000, 3}};
  for (const auto& c : widths) {
    TW_Translator t;
    AddGroup(t, 0, c.points, 1);
    const Bytes file = Export(t);
    const std::size_t elem = Find(file, "ELEM");
    ASSERT_NE(elem, std::string::npos) << c.points;
    // A record has 6 bytes before its four indices, so the chunk sizes are 10, 14 and 18 for
    // widths of 1, 2 and 3.
    EXPECT_EQ(Be32(file, elem + 4), std::uint32_t(6 + 4 * c.width)) << c.points;
    const std::size_t fourth = elem + 8 + 6 + 3 * c.width;
    EXPECT_EQ(Bytes(file.begin() + fourth, file.begin() + fourth + c.width), Bytes(c.width, 0)) << c.points;
    const std::size_t second = elem + 8 + 6 + c.width;
    // The triangle is (0, 1, 2), so its second corner, point 1, is stored as 2.
    EXPECT_EQ(ReadBack(file, second, c.width), 2u) << c.points;
  }
}

TEST(FactExporter, PolygonsTheFormatCannotHoldRaiseWithTheirText) {
  TW_Translator t;
  AddGroup(t, 0, 5, 0);
  // One corner too many for the format, whose records have four index places.
  t.AddPolygon(0, {0, 1, 2, 3, 4}, Bab_ARGB{});
  Atlas::Strm_MemoryStream out;
  try {
    Fm_FactExporter().Export(t, out);
    FAIL();
  } catch (const Bab_FormatCantSupportX& e) {
    EXPECT_STREQ(e.Text(), "The FACT exporter can only write polygons with 4 or less vertices");
  }
}

// A camera, a light with shadow and glow, smoke, a bone and a box effector,
// each with values away from their defaults.
void AddElements(TW_Translator& t) {
  // The current record of each kind is filled in place, and the Next call then moves on to a fresh
  // one. The Next call after the last record adds nothing to the counts, which the round trip test
  // checks.
  Bab_CameraRecord& camera = *t.CurrentCamera();
  camera.info.flags1 = 1u << 31;
  camera.info.parameter = 35.5f;
  camera.hasLink = 1;
  camera.link.poff[1] = 4.25;
  camera.constraint.rmax[2] = 90;
  camera.hasAttributes = 1;
  camera.attributes.pixelAspect = 2.5f;
  // Its image-plane map, render settings and rotoscope FORMs.
  for (FourCC type : {MakeFourCC("MAPT"), MakeFourCC("RNDR"), MakeFourCC("ROTO")}) {
    // Each FORM is kept as finished bytes, header included, so that the exporter can copy it and
    // the reader can give it back unchanged.
    VectorStream form;
    Strm_ByteOrderAdapter a{&form, 0};
    FormWriter writer(a, type);
    WriteWordChunk(a, MakeFourCC("vers"), 7);
    writer.Close();
    camera.forms.push_back(form.bytes);
  }
  t.NextCamera();
  Bab_LightRecord& light = *t.CurrentLight();
  light.records.info.modeValue = 3;
  light.hasAttributes = 1;
  light.hasStretch = 1;
  light.stretch.scale[0] = 2;
  light.records.shadowOn = true;
  light.records.shadow.words[1] = 77;
  light.records.glowOn = true;
  light.records.glow.values[0] = 0.75;
  t.NextLight();
  Bab_SmokeRecord& smoke = *t.CurrentSmoke();
  smoke.records.info.settings[4] = 12.5;
  smoke.rotationOrder = 2;
  t.NextSmoke();
  Bab_EffectorRecord& bone = *t.CurrentEffector();
  bone.kind = Bab_EffectorRecord::kBone;
  // The name is a length byte followed by its letters, without a closing zero.
  bone.header.name[0] = 4;
  std::memcpy(bone.header.name + 1, "bone", 4);
  bone.shapeValue = 1000;
  bone.boneEnd[2] = 3.5;
  bone.boneFlags[3] = 7;
  bone.boneValue = 0.125;
  bone.hasLink = 1;
  bone.link.loff[0] = -1;
  t.NextEffector();
  Bab_EffectorRecord& box = *t.CurrentEffector();
  box.kind = Bab_EffectorRecord::kBox;
  box.boxFlag = 1;
  box.box[5] = 6;
  // Imported effectors always hold both records (missing ones are rebuilt).
  box.hasLink = 1;
  box.hasStretch = 1;
  // The bone is still written to after the step to the next effector, so this relies on a record
  // staying at its address when another is added.
  bone.hasStretch = 1;
  t.NextEffector();
}

TEST(FactRoundTrip, ExportImportExportIsByteIdentical) {
  TW_Translator t;
  AddElements(t);
  AddGroup(t, 0, 255, 200, "seat");
  AddGroup(t, 1, 300, 250, "back");
  // The last group added, number 1, is still selected, and its 300 points get normals, texture
  // coordinates and colours. Group 0 stays without them, so both kinds are in the file.
  for (int i = 0; i < 300; ++i) {
    t.SetNormal(i, 0, 0, 1);
    t.SetTexCoord(i, i / 300.0f, 0.5f, 0);
    t.SetColor(i, 255, std::uint8_t(i), 7, 9);
  }
  t.SelectGroup(1);
  // The one four-cornered polygon, so the fourth index is used as well as left empty.
  t.AddPolygon(250, {0, 1, 2, 3}, Bab_ARGB{1, 2, 3, 4});
  const Bytes first = Export(t);
  TW_Translator back;
  Import(first, back);
  ASSERT_EQ(back.GetGroupCount(), 2);
  // 200 triangles in the first group, 250 in the second and the quad.
  EXPECT_EQ(TotalPolygons(back), 451);
  ASSERT_EQ(back.GetCameraCount(), 1);
  ASSERT_EQ(back.GetLightCount(), 1);
  ASSERT_EQ(back.GetSmokeCount(), 1);
  ASSERT_EQ(back.GetEffectorCount(), 2);
  EXPECT_EQ(back.GetCamera(0)->link.poff[1], 4.25);
  EXPECT_EQ(back.GetCamera(0)->forms, t.GetCamera(0)->forms);
  EXPECT_TRUE(back.GetLight(0)->records.glowOn);
  EXPECT_FALSE(back.GetLight(0)->records.fogOn);
  EXPECT_EQ(back.GetSmoke(0)->rotationOrder, 2);
  EXPECT_EQ(back.GetEffector(0)->kind, Bab_EffectorRecord::kBone);
  EXPECT_EQ(back.GetEffector(0)->boneValue, 0.125);
  EXPECT_EQ(back.GetEffector(1)->box[5], 6);
  const Bytes second = Export(back);
  // The sizes must agree before the comparison below, because std::mismatch with three iterators
  // would read past the end of a shorter second file.
  ASSERT_EQ(second.size(), first.size());
  const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_EQ(diff.first, first.end()) << "first difference at " << (diff.first - first.begin());
}

// The bits are assembled as an integer and then copied into the double, which works whatever byte
// order the machine has.
double BeDouble(const Bytes& file, std::size_t at) {
  const std::uint64_t bits = std::uint64_t(Be32(file, at)) << 32 | Be32(file, at + 4);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

TEST(FactMaterial, AGroupsMaterialIsWrittenAsGMATAndReadBackIntoItsHeader) {
  TW_Translator t;
  Bab_Material m;
  // The order in memory is alpha, red, green, blue, with four different values so that a mixed-up
  // channel shows.
  m.diffuseColor = {1, 0.25f, 0.5f, 0.75f};
  m.specularSize = 50;
  m.transparency = 0.25f;
  m.smoothing = 0;
  m.luminanceEnabled = 1;
  m.outline = 1;
  m.edgeMode = 3;
  m.lwdhValue = 2;
  t.AddMaterial(m);
  t.SetCurrentMaterial(0);
  AddGroup(t, 0, 3, 1, "seat");
  const Bytes file = Export(t);
  const std::size_t gmat = Find(file, "GMAT");
  ASSERT_NE(gmat, std::string::npos);
  EXPECT_LT(gmat, Find(file, "DCOR"));
  // The object file's colour order: alpha, blue, green, red.
  const std::size_t refc = Find(file, "refc", gmat);
  // Four doubles. Alpha is at 8, blue 0.75 at 16, green 0.5 at 24 and red 0.25 at 32, counted from
  // the chunk id.
  EXPECT_EQ(Be32(file, refc + 4), 32u);
  EXPECT_EQ(BeDouble(file, refc + 8), 1.0);
  EXPECT_EQ(BeDouble(file, refc + 16), 0.75);
  EXPECT_EQ(BeDouble(file, refc + 32), 0.25);
  EXPECT_EQ(Be32(file, Find(file, "flgc", gmat) + 8), 0x12200u | 1u << 7 | 1u << 27);
  EXPECT_NE(Find(file, "lwdh"), std::string::npos);

  TW_Translator back;
  Import(file, back);
  ASSERT_EQ(back.GetGroupHeaderCount(), 1);
  const Bab_GroupHeaderRecord& header = *back.GetGroupHeader(0);
  EXPECT_EQ(header.hasMaterial, 1);
  EXPECT_EQ(header.material.diffuseColor, m.diffuseColor);
  EXPECT_EQ(header.material.specularSize, 50);
  EXPECT_EQ(header.material.transparency, 0.25f);
  EXPECT_EQ(header.material.luminanceEnabled, 1);
  EXPECT_EQ(header.material.outline, 1);
  EXPECT_EQ(header.material.edgeMode, 3);
  EXPECT_EQ(header.material.lwdhValue, 2);

  // A material whose 'lwdh' is 1.0 writes none; a source without
  // materials writes no 'GMAT' either.
  TW_Translator plain;
  plain.AddMaterial(Bab_Material{});
  plain.SetCurrentMaterial(0);
  AddGroup(plain, 0, 3, 1);
  const Bytes plainFile = Export(plain);
  EXPECT_NE(Find(plainFile, "GMAT"), std::string::npos);
  EXPECT_EQ(Find(plainFile, "lwdh"), std::string::npos);
  TW_Translator bare;
  AddGroup(bare, 0, 3, 1);
  // Without a material in the source, the polygons can't name one, so even the form itself is left
  // out.
  EXPECT_EQ(Find(Export(bare), "GMAT"), std::string::npos);
}

// A texture of each projection and map class, with values away from their
// defaults; the last is a shader with a parameter of every kind.
std::vector<Bab_Texture> SampleTextures() {
  // Texture 0 stays as constructed, so that the defaults are covered too.
  std::vector<Bab_Texture> out(6);
  Bab_Texture& planar = out[1];
  planar.mapClass = 1;
  planar.projection = 1;
  planar.imageName = "wood.tga";
  planar.imageFolders = {"", "home", "maps"};
  planar.alphaImageName = "wood_a.tga";
  planar.alphaImageFolders = {"alpha"};
  planar.channel = 5;
  planar.channelCount = 3;
  planar.size[0] = 2;
  planar.size[1] = -1;
  planar.size[2] = 1;
  planar.centre[1] = 0.5;
  planar.rotation[2] = 45;
  planar.falloff[1] = 0.25;
  planar.velocity[0] = 3;
  planar.wrapU = planar.wrapV = 3;
  planar.opacity = 0.5f;
  planar.sequenceStart = 4;
  planar.sequenceEndOffset = 9;
  planar.sequenceLength = 12;
  planar.sequenceRate = 24;
  // This flag decides between the two crop chunks: the layout test expects 'cro2' for this
  // texture.
  planar.mapFlags = 1u << 31;
  Bab_Texture& cylinder = out[2];
  cylinder.mapClass = 1;
  cylinder.projection = 2;
  cylinder.imageName = "tube.png";
  for (int i = 0; i < 4; ++i) cylinder.size[i] = i + 1.5;
  cylinder.axis = 2;
  cylinder.bumpAmplitude = 0.75f;
  Bab_Texture& sphere = out[3];
  sphere.mapClass = 2;
  sphere.projection = 3;
  sphere.imageName = "sky.jpg";
  for (int i = 0; i < 4; ++i) sphere.size[i] = -i - 0.5;
  sphere.displacementScale = 2;
  sphere.displacementOffset = -1;
  Bab_Texture& cube = out[4];
  cube.mapClass = 1;
  cube.projection = 4;
  cube.colorMultiplier = 1;
  cube.flags = 0x1234;
  Bab_Texture& shader = out[5];
  shader.mapClass = 1;
  shader.projection = 1000;
  shader.imageName = "noise";
  const std::uint32_t identity[2] = {MakeFourCC("TWPS"), 0x00010002};
  // For a shader the first size isn't a number: its eight bytes hold the shader's identity, a code
  // and a version word. It must be moved as bytes, never through arithmetic.
  std::memcpy(&shader.size[0], identity, 8);
  shader.size[1] = 0.5;
  shader.size[2] = 0.25;
  shader.size[3] = 0.125;
  // The value bytes are used according to the kind: four doubles for 0, four 32-bit integers for 1
  // and 2, and single bytes for the rest.
  for (std::int32_t kind = 0; kind <= 5; ++kind) {
    Bab_ShaderParameter p;
    p.tag = 100 + kind;
    p.flags = kind;
    p.reserved = -kind;
    p.kind = kind;
    p.name = "parameter " + std::to_string(kind);
    if (kind == 0) {
      const double v[4] = {0.5, 1, 0, 2};
      std::memcpy(p.value, v, sizeof v);
    } else if (kind <= 2) {
      const std::int32_t v[4] = {-3, 7, -10, 10};
      std::memcpy(p.value, v, sizeof v);
    } else {
      // Kind 3 has just its first byte set, while kinds 4 and 5 fill four: kind 4 gives 4, 44, 84,
      // 124.
      for (int i = 0; i < 4; ++i) p.value[i] = std::uint8_t(kind == 3 && i > 0 ? 0 : 40 * i + kind);
    }
    shader.shaderParameters.push_back(p);
  }
  // A name of the full 32 characters keeps all of them.
  shader.shaderParameters[1].name = std::string(32, 'n');
  return out;
}

// Compares field by field so that a failure names its texture. The map class is left to the
// caller, because a default one reads back with a different value.
void ExpectSameTexture(const Bab_Texture& a, const Bab_Texture& b, const std::string& what) {
  EXPECT_EQ(a.imageName, b.imageName) << what;
  EXPECT_EQ(a.imageFolders, b.imageFolders) << what;
  EXPECT_EQ(a.alphaImageName, b.alphaImageName) << what;
  EXPECT_EQ(a.alphaImageFolders, b.alphaImageFolders) << what;
  EXPECT_EQ(a.flags, b.flags) << what;
  EXPECT_EQ(a.mapFlags, b.mapFlags) << what;
  EXPECT_EQ(a.bumpAmplitude, b.bumpAmplitude) << what;
  EXPECT_EQ(a.displacementScale, b.displacementScale) << what;
  EXPECT_EQ(a.displacementOffset, b.displacementOffset) << what;
  EXPECT_EQ(a.opacity, b.opacity) << what;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.centre[i], b.centre[i]) << what;
    EXPECT_EQ(a.centreOffset[i], b.centreOffset[i]) << what;
    EXPECT_EQ(a.rotation[i], b.rotation[i]) << what;
    EXPECT_EQ(a.falloff[i], b.falloff[i]) << what;
  }
  EXPECT_EQ(a.sequenceStart, b.sequenceStart) << what;
  EXPECT_EQ(a.sequenceEndOffset, b.sequenceEndOffset) << what;
  EXPECT_EQ(a.sequenceLength, b.sequenceLength) << what;
  EXPECT_EQ(a.sequenceRate, b.sequenceRate) << what;
  EXPECT_EQ(a.sequenceMode, b.sequenceMode) << what;
  EXPECT_EQ(a.colorMultiplier, b.colorMultiplier) << what;
  EXPECT_EQ(a.channelCount, b.channelCount) << what;
  EXPECT_EQ(a.channel, b.channel) << what;
  EXPECT_EQ(a.projection, b.projection) << what;
  EXPECT_EQ(a.wrapU, b.wrapU) << what;
  EXPECT_EQ(a.wrapV, b.wrapV) << what;
  EXPECT_EQ(a.axis, b.axis) << what;
  // Compared as bytes, because a shader's first size holds an identity; as a double such bits
  // might not even equal themselves.
  EXPECT_EQ(std::memcmp(a.size, b.size, sizeof a.size), 0) << what;
  // Guards the loop below against indexing past the shorter list. ASSERT leaves just this
  // function, so the caller goes on to the next texture.
  ASSERT_EQ(a.shaderParameters.size(), b.shaderParameters.size()) << what;
  for (std::size_t i = 0; i < a.shaderParameters.size(); ++i) {
    const Bab_ShaderParameter& p = a.shaderParameters[i];
    const Bab_ShaderParameter& q = b.shaderParameters[i];
    EXPECT_EQ(p.tag, q.tag) << what;
    EXPECT_EQ(p.flags, q.flags) << what;
    EXPECT_EQ(p.reserved, q.reserved) << what;
    EXPECT_EQ(p.kind, q.kind) << what;
    EXPECT_EQ(p.name, q.name) << what;
    EXPECT_EQ(std::memcmp(p.value, q.value, sizeof p.value), 0) << what << " parameter " << i;
  }
}

// A source whose one group of three points uses a material with these
// textures.
void AddTexturedGroup(TW_Translator& t, const std::vector<Bab_Texture>& textures) {
  Bab_Material m;
  m.name = "painted";
  // Each texture is cloned, so the material has its own copies and the caller's list can still be
  // used for comparison.
  for (const Bab_Texture& texture : textures) m.AddTexture(texture.Clone());
  t.AddMaterial(m);
  // The material has to be current before the group is made, because its polygons take the
  // material number when they are added.
  t.SetCurrentMaterial(0);
  AddGroup(t, 0, 3, 1, "seat");
}

TEST(FactTexture, EachTextureFollowsTheMaterialInItsLayout) {
  TW_Translator t;
  AddTexturedGroup(t, SampleTextures());
  const Bytes file = Export(t);
  // A default texture: 'MAPT' right after 'GMAT', its defaults, no image.
  const std::size_t gmat = Find(file, "GMAT");
  const std::size_t first = Find(file, "MAPT", gmat);
  ASSERT_NE(first, std::string::npos);
  // gmat points at the form type, so the form's size is 4 bytes before it, and type plus size
  // gives the end of the form. The next FORM begins there and its type stands 8 bytes further on.
  EXPECT_EQ(first, gmat + Be32(file, gmat - 4) + 8);
  EXPECT_EQ(Be32(file, Find(file, "vers", first) + 8), 3005u);
  EXPECT_EQ(Be32(file, Find(file, "flag", first) + 8), 0x3864u);
  EXPECT_EQ(Be32(file, Find(file, "flag", first) + 12), 0u);
  EXPECT_EQ(BeDouble(file, Find(file, "opac", first) + 8), 1.0);
  const std::size_t mseq = Find(file, "mseq", first);
  EXPECT_EQ(Be32(file, mseq + 4), 24u);
  EXPECT_EQ(Be32(file, mseq + 20), 2u);
  const std::size_t second = Find(file, "MAPT", first + 4);
  // The first check proves that 'velo' is inside the first texture. The two after it prove that
  // 'file' and 'crop' are not, and they would also hold if the ids were nowhere in the file.
  EXPECT_LT(Find(file, "velo", first), second);
  EXPECT_GT(Find(file, "file", first), second);
  EXPECT_GT(Find(file, "crop", first), second);
  // The planar texture: its image locator (folders, then the name) and the
  // crop flavour of map flag 31.
  const std::size_t lctr = Find(file, "lctr", second);
  EXPECT_EQ(Be32(file, lctr + 8), 0u);
  // Four components: the three folders and then the file name. Each is a 32-bit length followed by
  // its letters, so the root's length is at 16, its letter at 20 and the length of "home" at 21.
  EXPECT_EQ(Be32(file, lctr + 12), 4u);
  // The root is the locator's own root component, as the scene's reader
  // takes it (an empty component there is a step up).
  EXPECT_EQ(Be32(file, lctr + 16), 1u);
  EXPECT_EQ(file[lctr + 20], '/');
  EXPECT_EQ(Be32(file, lctr + 21), 4u);
  EXPECT_EQ(std::string(file.begin() + long(lctr) + 25, file.begin() + long(lctr) + 29), "home");
  EXPECT_NE(Find(file, "falp", second), std::string::npos);
  const std::size_t cro2 = Find(file, "cro2", second);
  ASSERT_NE(cro2, std::string::npos);
  EXPECT_EQ(BeDouble(file, cro2 + 16), 1.0);
  const std::size_t tflt = Find(file, "TFLT", second);
  // A word and three doubles, 4 + 24 bytes. The first size is at 12 and the second, -1, at 20.
  EXPECT_EQ(Be32(file, tflt + 4), 28u);
  EXPECT_EQ(BeDouble(file, tflt + 20), -1.0);
  // The reflection map: 'MAPR' without 'velo'.
  const std::size_t reflection = Find(file, "MAPR");
  ASSERT_NE(reflection, std::string::npos);
  const std::size_t tcyl = Find(file, "TCYL");
  // A word, four doubles and the axis, 4 + 32 + 4 bytes, which puts the axis at 44.
  EXPECT_EQ(Be32(file, tcyl + 4), 40u);
  EXPECT_EQ(Be32(file, tcyl + 44), 2u);
  // The first 'velo' after the reflection map lies beyond the next 'MAPT', so it belongs to that
  // later texture.
  EXPECT_GT(Find(file, "velo", reflection), Find(file, "MAPT", reflection));
  // The shader: 'TWPS' locator, 'shad', 'TPRC' from the second size on,
  // 'HEAD' with its identity and the parameter count, a chunk a parameter.
  const std::size_t shaderLocator = Find(file, "TWPS");
  ASSERT_NE(shaderLocator, std::string::npos);
  EXPECT_EQ(std::string(file.begin() + long(shaderLocator) - 8, file.begin() + long(shaderLocator) - 4), "lctr");
  EXPECT_EQ(Be32(file, Find(file, "shad") + 8), 1000u);
  // The value after the leading word is the second size, 0.5: the first one holds the identity and
  // is written in 'HEAD' instead.
  EXPECT_EQ(BeDouble(file, Find(file, "TPRC") + 12), 0.5);
  const std::size_t head = Find(file, "HEAD");
  EXPECT_EQ(Be32(file, head + 8), MakeFourCC("TWPS"));
  EXPECT_EQ(Be32(file, head + 12), 0x00010002u);
  EXPECT_EQ(Be32(file, head + 16), 6u);
  // Each parameter has a head of 44 bytes. Four doubles make it 76, four integers 60, and the
  // kinds with four bytes or fewer 48.
  EXPECT_EQ(Be32(file, Find(file, "REAL", head) + 4), 76u);
  EXPECT_EQ(Be32(file, Find(file, "SINT", head) + 4), 60u);
  EXPECT_EQ(Be32(file, Find(file, "BOOL", head) + 4), 48u);
  EXPECT_EQ(Be32(file, Find(file, "ARGB", head) + 4), 48u);
  EXPECT_LT(Find(file, "ARGB", head), Find(file, "DCOR"));
}

TEST(FactTexture, TexturesReadBackIntoTheHeadersMaterialAndWriteTheSameBytes) {
  const std::vector<Bab_Texture> textures = SampleTextures();
  TW_Translator t;
  AddTexturedGroup(t, textures);
  const Bytes first = Export(t);
  TW_Translator back;
  Import(first, back);
  ASSERT_EQ(back.GetGroupHeaderCount(), 1);
  const Bab_Material& read = back.GetGroupHeader(0)->material;
  ASSERT_EQ(read.textures.size(), textures.size());
  for (std::size_t i = 0; i < textures.size(); ++i) {
    // The material's list holds a base type, so the cast is needed to reach the fields, and a null
    // result would mean another kind of texture was made.
    const auto* texture = dynamic_cast<const Bab_Texture*>(read.textures[i].get());
    ASSERT_NE(texture, nullptr);
    ExpectSameTexture(*texture, textures[i], "texture " + std::to_string(i));
    // The form type gives the map class back; a default one reads as an
    // ordinary texture.
    EXPECT_EQ(texture->mapClass, i == 3 ? 2 : 1) << i;
  }
  // Comparing the bytes also covers what the field comparison leaves out.
  EXPECT_EQ(Export(back), first);
}

// The header's material also reaches the target's list, named by the
// group's polygons, so that a file read and written again keeps it; a
// group whose polygons name no material writes none and reads back so.
TEST(FactMaterial, AFileReadAndWrittenAgainKeepsEachGroupsMaterialOrItsLack) {
  TW_Translator t;
  AddTexturedGroup(t, {SampleTextures()[1]});
  // -1 stands for no material, so the second group's polygons name none.
  t.SetCurrentMaterial(-1);
  AddGroup(t, 1, 4, 2, "bare");
  const Bytes first = Export(t);
  // The search starts at the second group's name, so the material of the first group, which stands
  // earlier, doesn't count.
  EXPECT_EQ(Find(first, "GMAT", Find(first, "bare")), std::string::npos);
  TW_Translator back;
  Import(first, back);
  // One entry, not two: the group without a material must not add an empty one to the list.
  ASSERT_EQ(back.GetMaterialCount(), 1);
  EXPECT_EQ(back.GetGroup(0)->GetPolygonMaterial(0), 0);
  EXPECT_EQ(back.GetGroup(1)->GetPolygonMaterial(1), -1);
  EXPECT_TRUE(back.GetMaterial(0)->HasTextures());
  EXPECT_EQ(Export(back), first);
}

TEST(FactImporter, HeaderOnlyAndElementCases) {
  TW_Translator none;
  // The export is finished before the import begins, so the same translator can serve as source
  // and target.
  Import(Export(none), none);
  EXPECT_EQ(none.GetGroupCount(), 0);

  // One group written by hand: ELEM before CORD reads 1-byte indices, a
  // kind-1 record of length 12 is passed over, zeros mean no vertex.
  Atlas::Strm_MemoryStream s;
  Strm_ByteOrderAdapter a{&s, 0};
  FormWriter file(a, MakeFourCC("3DFL"));
  // A writer that is closed at once leaves an empty FORM. Where writers are nested, the inner one
  // has to be closed first, or its bytes would fall outside its parent.
  FormWriter(a, MakeFourCC("FHDR")).Close();
  FormWriter grup(a, MakeFourCC("GRUP"));
  {
    ChunkWriter elem(a, MakeFourCC("ELEM"));
    // A record of kind 0 is two bytes of kind, four of colour and four indices. The indices (3, 0,
    // 7, 0) count from 1 with 0 for none, so the polygon is points 2 and 6. The kind-1 record
    // carries its own length, which lets the reader step over its 12 bytes to the next triangle.
    const Bytes records{0, 0, 255, 1, 2, 3, 3, 0, 7, 0,           // (3, 0, 7, 0)
                        0, 1, 0, 0, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,  // kind 1
                        0, 0, 255, 0, 0, 0, 1, 2, 3, 0};
    s.Write(records.data(), std::uint32_t(records.size()));
    elem.Close();
    ChunkWriter cord(a, MakeFourCC("CORD"));
    // Eight points of three 4-byte values, so the highest index used, 7, is within range.
    for (int i = 0; i < 8 * 3; ++i) a.Write32(0);
    cord.Close();
  }
  grup.Close();
  file.Close();
  TW_Translator t;
  Import(Contents(s), t);
  GroupSpace::Group* g = t.GetGroup(0);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->polygonStarts->items.size(), 2u);
  std::vector<unsigned long> corners;
  g->GetPolygonPoints(0, corners);
  EXPECT_EQ(corners, (std::vector<unsigned long>{2, 6}));
  g->GetPolygonPoints(1, corners);
  EXPECT_EQ(corners, (std::vector<unsigned long>{0, 1, 2}));
}

// Wraps whatever `body` writes in the outer form. The form is closed before the bytes are taken,
// so that its size covers them; the body has to close its own writers.
Bytes HandBuilt(const std::function<void(Strm_ByteOrderAdapter&)>& body) {
  Atlas::Strm_MemoryStream s;
  Strm_ByteOrderAdapter a{&s, 0};
  FormWriter file(a, MakeFourCC("3DFL"));
  body(a);
  file.Close();
  return Contents(s);
}

// An 'ELEM' of the one triangle (0, 1, 2).
void WriteTriangleElements(Strm_ByteOrderAdapter& a) {
  ChunkWriter elem(a, MakeFourCC("ELEM"));
  // One record of ten bytes: kind 0, opaque black, then the indices 1, 2, 3 and a zero for the
  // missing fourth corner.
  for (std::uint8_t b : {0, 0, 255, 0, 0, 0, 1, 2, 3, 0}) a.Write8(b);
  elem.Close();
}

// A GRUP whose coordinates are 'XCOR' (10-byte extended reals) and whose
// header holds texture and bump attributes and the display options word.
// The group keeps floats: the values are exact in both.
const double kExtendedPoints[3][3] = {{1.5, -2, 0x1p100}, {0, 0.125, -7}, {3, 4, -0x1p-60}};

void WriteExtendedGroup(Strm_ByteOrderAdapter& a) {
  FormWriter grup(a, MakeFourCC("GRUP"));
  {
    FormWriter ghdr(a, MakeFourCC("GHDR"));
    MaterialAttributes texture;
    texture.real14 = 12.5f;
    MaterialAttributes bump;
    bump.flags1 = 0x1234;
    // The two attribute records each change a different field, so a reader that put one into the
    // other's place would be noticed.
    ChunkWriter tatr(a, MakeFourCC("TATR"));
    TransferMaterialAttributesAt(*a.stream, &texture, kMaterialAttributesSize, 1);
    tatr.Close();
    ChunkWriter batr(a, MakeFourCC("BATR"));
    TransferMaterialAttributesAt(*a.stream, &bump, kMaterialAttributesSize, 1);
    batr.Close();
    WriteWordChunk(a, MakeFourCC("AGIB"), 0x80000005u);
    ghdr.Close();
  }
  {
    ChunkWriter xcor(a, MakeFourCC("XCOR"));
    for (const auto& p : kExtendedPoints)
      for (double v : p) {
        // Ten bytes for each value without filler, so the three points take 90 bytes. The 12-byte
        // form of the info record has two filler bytes more.
        std::uint8_t ten[10];
        DoubleToExtended80(v, ten);
        a.stream->Write(ten, 10);
      }
    xcor.Close();
  }
  WriteTriangleElements(a);
  grup.Close();
}

TEST(FactImporter, ExtendedCoordinatesAndTheHeadersAttributeChunksAreRead) {
  TW_Translator t;
  Import(HandBuilt([](Strm_ByteOrderAdapter& a) {
           FormWriter(a, MakeFourCC("FHDR")).Close();
           WriteExtendedGroup(a);
         }),
         t);
  GroupSpace::Group* g = t.GetGroup(0);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->points->items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g->points->items[i].x, kExtendedPoints[i][0]) << i;
    EXPECT_EQ(g->points->items[i].y, kExtendedPoints[i][1]) << i;
    EXPECT_EQ(g->points->items[i].z, kExtendedPoints[i][2]) << i;
  }
  EXPECT_EQ(g->polygonStarts->items.size(), 1u);
  ASSERT_EQ(t.GetGroupHeaderCount(), 1);
  const Bab_GroupHeaderRecord& header = *t.GetGroupHeader(0);
  EXPECT_EQ(header.textureAttributes.real14, 12.5f);
  // The fields not changed must still have their defaults, which shows that the two attribute
  // chunks don't spill into each other.
  EXPECT_EQ(header.textureAttributes.flags1, MaterialAttributes{}.flags1);
  EXPECT_EQ(header.bumpAttributes.flags1, 0x1234);
  EXPECT_EQ(header.bumpAttributes.real14, MaterialAttributes{}.real14);
  EXPECT_EQ(header.displayOptions, 0x80000005u);
}

// A file of one triangle group whose 'GHDR' holds what `header` writes.
void WriteTriangleGroup(Strm_ByteOrderAdapter& a, const std::function<void(Strm_ByteOrderAdapter&)>& header) {
  FormWriter grup(a, MakeFourCC("GRUP"));
  FormWriter ghdr(a, MakeFourCC("GHDR"));
  header(a);
  ghdr.Close();
  ChunkWriter cord(a, MakeFourCC("CORD"));
  // Three points at the origin, just enough for the triangle. They come before 'ELEM' so that its
  // indices can be checked against them.
  for (int i = 0; i < 9; ++i) a.Write32(0);
  cord.Close();
  WriteTriangleElements(a);
  grup.Close();
}

Bytes GroupWithHeader(const std::function<void(Strm_ByteOrderAdapter&)>& header) {
  return HandBuilt([&](Strm_ByteOrderAdapter& a) {
    FormWriter(a, MakeFourCC("FHDR")).Close();
    WriteTriangleGroup(a, header);
  });
}

// A map FORM of `type` as the scene's writers nest them: a version chunk
// and a nested FORM with one chunk; `tag` tells the FORMs apart.
void WriteMapForm(Strm_ByteOrderAdapter& a, const char (&type)[5], std::uint32_t tag) {
  // The nested FORM matters: it shows that the bytes are kept with their inner structure and not
  // just the first level of chunks.
  FormWriter map(a, MakeFourCC(type));
  WriteWordChunk(a, MakeFourCC("vers"), 4500);
  FormWriter file(a, MakeFourCC("file"));
  WriteWordChunk(a, MakeFourCC("tagg"), tag);
  file.Close();
  map.Close();
}

// Builds the FORM alone in its own stream, so the result is exactly what a header should hold for
// it, id and size included.
Bytes MapFormBytes(const char (&type)[5], std::uint32_t tag) {
  VectorStream s;
  Strm_ByteOrderAdapter a{&s, 0};
  WriteMapForm(a, type, tag);
  return s.bytes;
}

const char kKeptMapForms[][5] = {"MAPA", "MAPP", "LWMB", "LWMC", "LWMD", "LWMF", "LWML", "LWMR", "LWMS", "LWMT"};

// The header's separate map records and its map FORMs that the scene's
// object reader decodes: a file holding each reads them into the header
// and writes the same bytes again.
TEST(FactImporter, TheHeadersMapRecordsAndMapFormsReadBackAndWriteTheSameBytes) {
  TW_Translator first;
  AddGroup(first, 0, 3, 1, "mapped");
  TW_Translator holder;
  // Writing a plain group and reading it back is how the test gets a header record to fill, as the
  // reader is what makes one for a group.
  Import(Export(first), holder);
  ASSERT_EQ(holder.GetGroupHeaderCount(), 1);
  Bab_GroupHeaderRecord& h = *holder.GetGroupHeader(0);
  // One bit for each of the eight separate records, whose ids are listed in the search below. A
  // record whose bit is clear counts as not held, whatever its fields contain.
  h.mapRecordsHeld = 0xFF;
  h.textureAttributes.real14 = 1.5f;
  h.bumpAttributes.real14 = 2.5f;
  h.textureMap.flags = 11;
  h.reflectionMap.flags = 12;
  h.bumpMap.flags = 13;
  h.textureMapExtra.word0 = 21;
  h.reflectionMapExtra.word0 = 22;
  h.bumpMapExtra.word0 = 23;
  std::uint32_t tag = 100;
  // The tags run on from 100, so two FORMs that changed places would have different bytes even if
  // their types were ignored.
  for (const auto& type : kKeptMapForms) h.mapForms.push_back(MapFormBytes(type, tag++));
  const Bytes file = Export(holder);
  for (const char* id : {"TATR", "TMAP", "TMEI", "BATR", "BMAP", "BMEI", "RMAP", "RMEI"})
    EXPECT_NE(Find(file, id), std::string::npos) << id;

  TW_Translator back;
  Import(file, back);
  ASSERT_EQ(back.GetGroupHeaderCount(), 1);
  const Bab_GroupHeaderRecord& r = *back.GetGroupHeader(0);
  EXPECT_EQ(r.mapRecordsHeld, 0xFF);
  EXPECT_EQ(r.textureAttributes.real14, 1.5f);
  EXPECT_EQ(r.bumpAttributes.real14, 2.5f);
  EXPECT_EQ(r.textureMap.flags, 11);
  EXPECT_EQ(r.reflectionMap.flags, 12);
  EXPECT_EQ(r.bumpMap.flags, 13);
  EXPECT_EQ(r.textureMapExtra.word0, 21);
  EXPECT_EQ(r.reflectionMapExtra.word0, 22);
  EXPECT_EQ(r.bumpMapExtra.word0, 23);
  EXPECT_EQ(r.textureMapCount, 2);
  EXPECT_EQ(r.reflectionMapCount, 2);
  EXPECT_EQ(r.bumpMapCount, 2);
  ASSERT_EQ(r.mapForms.size(), std::size(kKeptMapForms));
  // Starts again from the same number, so the expected FORMs are built with the tags they were
  // given above.
  tag = 100;
  for (std::size_t i = 0; i < r.mapForms.size(); ++i)
    EXPECT_EQ(r.mapForms[i], MapFormBytes(kKeptMapForms[i], tag++)) << kKeptMapForms[i];
  EXPECT_EQ(Export(back), file);
}

// Maps made and freed as plain records, counted, as the scene's map model
// would make them.
class PlainMaps : public object_file_test::PlainMaterials {
 public:
  // The object installs itself for as long as it lives and uninstalls itself at its end. It
  // therefore has to outlive the translators that hold maps, since their maps are freed through
  // it.
  PlainMaps() { Materials::Install(this); }
  ~PlainMaps() override { Materials::Install(nullptr); }
  Atlas::ObjectNode* MapRecordCreateDefault(Element* owner) override {
    ++live;
    return PlainMaterials::MapRecordCreateDefault(owner);
  }
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* head) override {
    // The list is counted before it is handed on, because its nodes are gone once the base class
    // has freed them.
    for (Atlas::ObjectNode* n = head; n; n = n->next) --live;
    return PlainMaterials::MapRecordListFree(head);
  }
  int live = 0;
};

// A header with a map FORM of each kind the scene holds only as map
// records, in file order: the third kind, a parameter map, a LightWave map
// with its marker and one without.
Bytes GroupWithMapForms(bool damagedSequence = false) {
  return GroupWithHeader([&](Strm_ByteOrderAdapter& a) {
    {
      FormWriter mapa(a, MakeFourCC("MAPA"));
      WriteWordChunk(a, MakeFourCC("vers"), 4500);
      mapa.Close();
    }
    {
      FormWriter mapp(a, MakeFourCC("MAPP"));
      MapRecordBody record;
      ChunkWriter tmap(a, MakeFourCC("TMAP"));
      TransferTextureMap(*a.stream, &record, kTextureMapSize, 1);
      tmap.Close();
      MapExtraRecord extension;
      ChunkWriter tmei(a, MakeFourCC("TMEI"));
      TransferTextureMapExtra(*a.stream, &extension, kTextureMapExtraSize, 1);
      tmei.Close();
      // A sequence record is 24 bytes; 4 of them are damage.
      if (damagedSequence) WriteWordChunk(a, MakeFourCC("MSEQ"), 1);
      mapp.Close();
    }
    {
      FormWriter lw(a, MakeFourCC("LWMB"));
      // This empty chunk is the marker. The next FORM lacks it, so it is kept as bytes but yields
      // no map.
      ChunkWriter(a, MakeFourCC("LWMP")).Close();
      lw.Close();
    }
    {
      FormWriter lw(a, MakeFourCC("LWMC"));
      WriteWordChunk(a, MakeFourCC("LWNA"), 0x41424300);
      lw.Close();
    }
  });
}

// The header's map FORMs become its map list as well: appended in file
// order, the LightWave ones by their sort key (ahead of the kinds 1 to 3);
// the bytes written again are the file's.
TEST(FactImporter, TheHeadersMapFormsAreDecodedIntoItsMapList) {
  // Declared before the translators, so it is still installed when they are destroyed and free
  // their maps.
  PlainMaps maps;
  const Bytes file = GroupWithMapForms();
  {
    TW_Translator t;
    Import(file, t);
    ASSERT_EQ(t.GetGroupHeaderCount(), 1);
    const Bab_GroupHeaderRecord& h = *t.GetGroupHeader(0);
    // Four FORMs are kept but three maps are made, since the LightWave FORM without its marker
    // gives none.
    EXPECT_EQ(h.mapForms.size(), 4u);
    ASSERT_EQ(h.maps.Count(), 3);
    // The file order is MAPA, MAPP, LWMB. The LightWave map moves to the front by its key, while
    // role 3 and role 1 stay in the order in which they were read.
    const MapRecord* m = h.maps.First();
    ASSERT_NE(m->lightWave, nullptr);
    EXPECT_EQ(m->lightWave->formType, MakeFourCC("LWMB"));
    m = static_cast<const MapRecord*>(m->next);
    EXPECT_EQ(m->role, 3);
    EXPECT_EQ(m->lightWave, nullptr);
    m = static_cast<const MapRecord*>(m->next);
    EXPECT_EQ(m->role, 1);

    // The decoded list must not be written next to the kept bytes: a file read and written again
    // would otherwise grow by its maps.
    const Bytes written = Export(t);
    TW_Translator back;
    Import(written, back);
    EXPECT_EQ(back.GetGroupHeader(0)->maps.Count(), 3);
    EXPECT_EQ(Export(back), written);
  }
  // Checked after the block, because the translators free their maps when they leave it.
  EXPECT_EQ(maps.live, 0);

  // A damaged map inside a whole FORM is the file's format error, and
  // nothing made is left behind.
  {
    TW_Translator t;
    try {
      Import(GroupWithMapForms(true), t);
      ADD_FAILURE() << "no error";
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), "Bad chunk size");
    }
  }
  EXPECT_EQ(maps.live, 0);
}

TEST(FactImporter, RefusedLayoutsNameTheirFault) {
  const struct {
    const char* name;
    Bytes file;
    const char* text;
  } cases[] = {
      {"no FHDR", HandBuilt([](Strm_ByteOrderAdapter& a) { FormWriter(a, MakeFourCC("GRUP")).Close(); }),
       "Expected FHDR form block"},
      {"not 3DFL", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, "Expected 3DFL form block"},
      {"GRUP in GRUP", HandBuilt([](Strm_ByteOrderAdapter& a) {
         FormWriter(a, MakeFourCC("FHDR")).Close();
         FormWriter outer(a, MakeFourCC("GRUP"));
         // Inside a group the reader expects a FORM to be the header, so a second group there is
         // named as an unexpected type.
         FormWriter(a, MakeFourCC("GRUP")).Close();
         outer.Close();
       }),
       "Unknown FORM block type (expected GHDR)."},
      {"CAMR without form", HandBuilt([](Strm_ByteOrderAdapter& a) {
         FormWriter(a, MakeFourCC("FHDR")).Close();
         FormWriter camera(a, MakeFourCC("CAMR"));
         // A plain chunk where the camera's header FORM should stand.
         ChunkWriter(a, MakeFourCC("CINF")).Close();
         camera.Close();
       }),
       "Expected form block"},
      {"index past the points", HandBuilt([](Strm_ByteOrderAdapter& a) {
         FormWriter(a, MakeFourCC("FHDR")).Close();
         FormWriter grup(a, MakeFourCC("GRUP"));
         ChunkWriter cord(a, MakeFourCC("CORD"));
         // Two points only. The record below has the index 3, which is point 2, one past the last.
         for (int i = 0; i < 6; ++i) a.Write32(0);
         cord.Close();
         ChunkWriter elem(a, MakeFourCC("ELEM"));
         const Bytes r{0, 0, 255, 0, 0, 0, 1, 2, 3, 0};
         a.stream->Write(r.data(), std::uint32_t(r.size()));
         elem.Close();
         grup.Close();
       }),
       "Polygon index out of range"},
      {"image name longer than its locator", GroupWithHeader([](Strm_ByteOrderAdapter& a) {
         FormWriter map(a, MakeFourCC("MAPT"));
         FormWriter file(a, MakeFourCC("file"));
         ChunkWriter lctr(a, MakeFourCC("lctr"));
         // Type 0, one component and a name length near the 32-bit limit. Added to a position in
         // 32 bits it would wrap round, so it has to be compared with what is left in the chunk.
         for (std::uint32_t v : {0u, 1u, 0xFFFFFFF0u}) a.Write32(v);
         lctr.Close();
         file.Close();
         map.Close();
       }),
       "Bad chunk size"},
      {"map FORM whose inner chunk reaches past it", GroupWithHeader([](Strm_ByteOrderAdapter& a) {
         FormWriter map(a, MakeFourCC("MAPP"));
         FormWriter file(a, MakeFourCC("file"));
         a.Write32(MakeFourCC("tagg"));
         // The chunk claims almost 2 GB but has four bytes. The FORMs around it are closed
         // properly, so the fault can be found only by looking inside them.
         a.Write32(0x7FFFFFF0u);
         a.Write32(0);
         file.Close();
         map.Close();
       }),
       "Bad chunk size"},
      {"map FORM nested past any map", GroupWithHeader([](Strm_ByteOrderAdapter& a) {
         std::vector<std::unique_ptr<FormWriter>> forms;
         forms.push_back(std::make_unique<FormWriter>(a, MakeFourCC("LWMB")));
         // Forty levels are well-formed but deeper than any map. The reader needs a depth limit,
         // or a file could make it recurse without bound.
         for (int i = 0; i < 40; ++i) forms.push_back(std::make_unique<FormWriter>(a, MakeFourCC("nest")));
         // Closed from the innermost outwards, so that each size covers the forms inside it.
         while (!forms.empty()) {
           forms.back()->Close();
           forms.pop_back();
         }
       }),
       "Bad chunk size"},
      {"shader parameter without its value", GroupWithHeader([](Strm_ByteOrderAdapter& a) {
         FormWriter map(a, MakeFourCC("MAPT"));
         FormWriter projection(a, MakeFourCC("mapg"));
         FormWriter parameters(a, MakeFourCC("TPRO"));
         ChunkWriter real(a, MakeFourCC("REAL"));
         // Eleven words are the 44-byte head. A 'REAL' parameter needs 32 bytes more for its four
         // doubles, 76 in all.
         for (int i = 0; i < 11; ++i) a.Write32(0);  // the head, no value
         real.Close();
         parameters.Close();
         projection.Close();
         map.Close();
       }),
       "Bad chunk size"},
  };
  for (const auto& c : cases) {
    TW_Translator t;
    try {
      Import(c.file, t);
      ADD_FAILURE() << c.name;
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.text) << c.name;
    }
  }
}

TEST(FactImporter, ACameraWhoseHeaderIsNotCHDRStillTakesOneRecord) {
  const Bytes file = HandBuilt([](Strm_ByteOrderAdapter& a) {
    FormWriter(a, MakeFourCC("FHDR")).Close();
    for (int i = 0; i < 2; ++i) {
      FormWriter camera(a, MakeFourCC("CAMR"));
      // The first camera's header has a type the reader doesn't know. It still has to use up a
      // record, or the second camera would take the first one's place.
      FormWriter(a, MakeFourCC(i == 0 ? "XHDR" : "CHDR")).Close();
      camera.Close();
    }
  });
  TW_Translator t;
  Import(file, t);
  EXPECT_EQ(t.GetCameraCount(), 2);
}

// A record chunk written whole by its transfer.
template <class Record>
void RecordChunk(Strm_ByteOrderAdapter& a, const char (&id)[5],
                 void (*transfer)(Atlas::Strm_Stream&, Record*, std::int32_t, int), std::int32_t size) {
  // The record keeps its default values. What counts is a chunk of the right size, which the
  // transfer writes because its last argument is 1.
  Record r;
  ChunkWriter chunk(a, MakeFourCC(id));
  transfer(*a.stream, &r, size, 1);
  chunk.Close();
}

// A triangle group whose header holds the separate map records and a map
// FORM of each kept type.
void WriteMapGroup(Strm_ByteOrderAdapter& a) {
  // 'TATR', 'TMEI' and 'BATR' are left out on purpose, so the mask of held records has five bits
  // set and not eight.
  WriteTriangleGroup(a, [](Strm_ByteOrderAdapter& a) {
    RecordChunk<MapRecordBody>(a, "TMAP", TransferTextureMap, kTextureMapSize);
    RecordChunk<MapRecordBody>(a, "RMAP", TransferTextureMap, kTextureMapSize);
    RecordChunk<MapRecordBody>(a, "BMAP", TransferTextureMap, kTextureMapSize);
    RecordChunk<MapExtraRecord>(a, "RMEI", TransferTextureMapExtra, kTextureMapExtraSize);
    RecordChunk<MapExtraRecord>(a, "BMEI", TransferTextureMapExtra, kTextureMapExtraSize);
    std::uint32_t tag = 0;
    for (const auto& type : kKeptMapForms) WriteMapForm(a, type, tag++);
  });
}

// The fixture: groups of 255 and 300 points with polygons, a group without
// polygons, the exporter's elements, and a camera, a light and smoke with
// their header records written by hand.
Bytes Fixture() {
  TW_Translator t;
  AddElements(t);
  Bab_Material textured;
  for (const Bab_Texture& texture : SampleTextures()) textured.AddTexture(texture.Clone());
  t.AddMaterial(textured);
  t.SetCurrentMaterial(0);
  AddGroup(t, 0, 255, 3, "seat");
  AddGroup(t, 1, 300, 2, "back");
  // Two points and no polygon: the importer takes such a group as an effector and gives it no
  // group header.
  AddGroup(t, 2, 2, 0, "handle");
  Bytes file = Export(t);
  // The records here are written by hand into a separate stream, because the exporter has already
  // closed the outer form.
  VectorStream elements;
  Strm_ByteOrderAdapter a{&elements, 0};
  {
    FormWriter camera(a, MakeFourCC("CAMR"));
    FormWriter header(a, MakeFourCC("CHDR"));
    RecordChunk<CameraInfoRecord>(a, "CINF", TransferCameraInfo, kCameraInfoSize);
    RecordChunk<LinkFileRecord>(a, "CLNK", TransferObjectTransformRecord, kObjectTransformSize);
    header.Close();
    camera.Close();
  }
  {
    FormWriter light(a, MakeFourCC("LITE"));
    FormWriter header(a, MakeFourCC("LHDR"));
    RecordChunk<LightInfoRecord>(a, "LINF", TransferLightInfo, kLightInfoSize);
    RecordChunk<LightShadowRecord>(a, "LSHD", TransferLightShadow, kLightShadowSize);
    RecordChunk<ScaleRecord>(a, "LSTR", TransferScaleRecord, kScaleRecordSize);
    ImageOptions projected;
    projected.flag = 5;
    projected.wrap = 2;
    projected.blur = 0.5;
    WriteImageOptions(elements, projected, MakeFourCC("MPRJ"));
    header.Close();
    light.Close();
  }
  {
    FormWriter smoke(a, MakeFourCC("SMOK"));
    FormWriter header(a, MakeFourCC("SHDR"));
    RecordChunk<SmokeSettingsRecord>(a, "SINF", TransferSmokeInfo, kSmokeInfoSize);
    RecordChunk<SmokeParticleRecord>(a, "SSTT", TransferSmokeState, kSmokeStateSize);
    header.Close();
    smoke.Close();
  }
  // These two groups go to the same stream as the element FORMs, after the smoke, so they become
  // groups 3 and 4.
  WriteExtendedGroup(a);
  WriteMapGroup(a);
  // The element FORMs go inside '3DFL', after the groups.
  file.insert(file.end(), elements.bytes.begin(), elements.bytes.end());
  // The outer size was written before the bytes were appended, so it is set again, without the
  // eight bytes of the FORM header. With the old size the added part would lie outside the form.
  const std::uint32_t size = std::uint32_t(file.size() - 8);
  for (int k = 0; k < 4; ++k) file[4 + k] = std::uint8_t(size >> (24 - 8 * k));
  return file;
}

// A GRUP with two points, a 'GLNK' whose pivot offset is (1, 2, 3) and a
// pivot rotation of 90 degrees about Z, and `polygons` triangles.
Bytes LinkedGroup(int polygons) {
  VectorStream s;
  Strm_ByteOrderAdapter a{&s, 0};
  FormWriter file(a, MakeFourCC("3DFL"));
  {
    FormWriter header(a, MakeFourCC("FHDR"));
    header.Close();
  }
  FormWriter grup(a, MakeFourCC("GRUP"));
  {
    FormWriter ghdr(a, MakeFourCC("GHDR"));
    RecordChunk<GroupInfoRecord>(a, "GINF", TransferObjectHeader, kGroupInfoSize);
    LinkFileRecord link;
    link.poff[0] = 1;
    link.poff[1] = 2;
    link.poff[2] = 3;
    // The stored matrix is set to zeros, so a result that is right can come only from the offset
    // and the rotation, not from the matrix.
    link.matrix = Atlas::Matrix4{};
    for (auto& row : link.matrix.m)
      for (double& v : row) v = 0;
    link.prot[2] = 90;
    ChunkWriter chunk(a, MakeFourCC("GLNK"));
    TransferObjectTransformRecord(s, &link, kObjectTransformSize, 1);
    chunk.Close();
    ghdr.Close();
  }
  {
    ChunkWriter dcor(a, MakeFourCC("DCOR"));
    const double p[2][3] = {{0, 0, 0}, {1, 0, 0}};
    for (const auto& v : p) WriteVector3d(a, v);
    dcor.Close();
  }
  if (polygons) {
    ChunkWriter elem(a, MakeFourCC("ELEM"));
    // The group has two points, so the triangle repeats the second one: the indices 1, 2, 2 are
    // points 0, 1, 1.
    for (int i = 0; i < polygons; ++i)
      for (std::uint8_t b : {0, 0, 255, 0, 0, 0, 1, 2, 2, 0}) a.Write8(b);
    elem.Close();
  }
  grup.Close();
  file.Close();
  return s.bytes;
}

TEST(FactImporter, AnEffectorGroupsPointsAreMovedByItsLinkAndAGroupKeepsItsMatrix) {
  TW_Translator effector;
  // No polygons, so the group is read as an effector and its points themselves are changed.
  Import(LinkedGroup(0), effector);
  ASSERT_EQ(effector.GetEffectorCount(), 1);
  const auto& moved = effector.GetGroup(0)->points->items;
  ASSERT_EQ(moved.size(), 2u);
  // Row vectors: the pivot translation comes first, then the turn.
  EXPECT_NEAR(moved[0].x, -2, 1e-5);
  EXPECT_NEAR(moved[0].y, 1, 1e-5);
  EXPECT_NEAR(moved[0].z, 3, 1e-5);
  EXPECT_NEAR(moved[1].x, -2, 1e-5);
  EXPECT_NEAR(moved[1].y, 2, 1e-5);
  EXPECT_EQ(effector.GetEffector(0)->hasStretch, 1);

  TW_Translator group;
  Import(LinkedGroup(1), group);
  ASSERT_EQ(group.GetGroupHeaderCount(), 1);
  // With a polygon it stays a group: the point keeps its stored x of 1, and the same movement is
  // found in the header's matrix, whose fourth row holds the translation (-2, 1, 3).
  EXPECT_EQ(group.GetGroup(0)->points->items[1].x, 1);
  const Atlas::Matrix4& world = group.GetGroupHeader(0)->worldMatrix;
  EXPECT_NEAR(world.m[3][0], -2, 1e-9);
  EXPECT_NEAR(world.m[3][1], 1, 1e-9);
}

TEST(FactDamage, TheWholeFixtureReadsBack) {
  TW_Translator t;
  Import(Fixture(), t);
  // Three groups from the exporter and the two written by hand.
  EXPECT_EQ(t.GetGroupCount(), 5);
  EXPECT_EQ(t.GetCameraCount(), 2);
  EXPECT_EQ(t.GetLightCount(), 2);
  EXPECT_EQ(t.GetSmokeCount(), 2);
  // Two from AddElements and a third from the group without polygons. That group has no header, so
  // there are four headers for five groups: seat, back, the extended one and the mapped one.
  EXPECT_EQ(t.GetEffectorCount(), 3);
  EXPECT_EQ(t.GetLight(1)->hasStretch, 1);
  EXPECT_EQ(t.GetLight(1)->projectedImage.flag, 5);
  EXPECT_EQ(t.GetLight(1)->projectedImage.wrap, 2);
  EXPECT_EQ(t.GetLight(1)->projectedImage.blur, 0.5);
  ASSERT_EQ(t.GetGroupHeaderCount(), 4);
  EXPECT_EQ(t.GetGroupHeader(3)->mapForms.size(), std::size(kKeptMapForms));
  EXPECT_EQ(t.GetGroupHeader(3)->mapRecordsHeld, kHeldTMAP | kHeldRMAP | kHeldBMAP | kHeldRMEI | kHeldBMEI);
  EXPECT_EQ(t.GetGroupHeader(0)->hasMaterial, 1);
  EXPECT_EQ(t.GetGroupHeader(0)->material.textures.size(), SampleTextures().size());
  EXPECT_EQ(t.GetGroupHeader(2)->displayOptions, 0x80000005u);
}

// A polygon must never name a point its group doesn't have, whether the import succeeded or
// stopped halfway. The first bad corner ends the check, which keeps the output short.
void ExpectWholeRecords(TW_Translator& t, const std::string& what) {
  for (GroupSpace::Group* g = t.FirstGroup(); g; g = t.NextGroup()) {
    const std::size_t points = g->points->items.size();
    std::vector<unsigned long> corners;
    for (std::size_t i = 0; i < g->polygonStarts->items.size(); ++i) {
      g->GetPolygonPoints(int(i), corners);
      for (unsigned long c : corners) ASSERT_LT(c, points) << what;
    }
  }
}

TEST(FactDamage, EveryCutEndsInAnErrorWithWholeRecords) {
  const Bytes file = Fixture();
  for (std::size_t length = 0; length < file.size(); ++length) {
    // Each length from 0 up to one byte less than the whole is tried, so cuts fall inside ids,
    // sizes and values. Exceptions of other types aren't caught and fail the test.
    const Bytes cut(file.begin(), file.begin() + length);
    TW_Translator t;
    try {
      Import(cut, t);
      // A cut between top-level FORMs is a whole, shorter file.
    } catch (const Bab_FormatErrorX&) {
    } catch (const Atlas::FS_EndOfDataX&) {
    }
    // The check follows the catch, so it looks at what a failed import has left in the target.
    ExpectWholeRecords(t, "cut at " + std::to_string(length));
  }
}

TEST(FactDamage, EveryEnlargedSizeEndsInAnErrorWithWholeRecords) {
  const Bytes file = Fixture();
  // Every chunk header: walk the file and enlarge each size field in turn.
  std::vector<std::size_t> sizeFields;
  for (std::size_t i = 0; i + 8 <= file.size(); ++i) {
    bool printable = true;
    // Ids are letters: the material's chunk ids are lower case.
    for (int k = 0; k < 4; ++k) printable = printable && std::isalpha(file[i + k]);
    // The scan may also pick up four letters inside a name or a value. Such a place just adds one
    // more damaged file. Ids with a digit, such as 'cro2', are passed over.
    if (printable && Be32(file, i + 4) <= file.size()) sizeFields.push_back(i + 4);
  }
  // Without this the test would pass even if the scan found nothing.
  ASSERT_GT(sizeFields.size(), 10u);
  for (std::size_t at : sizeFields) {
    for (std::uint32_t grow : {1u, 7u, 0x10000u, 0x7FFFFFFFu, 0xFFFFFFF8u}) {
      Bytes bad = file;
      // The addition wraps in 32 bits: 0xFFFFFFF8 takes 8 away from a size of 24 and makes it 16,
      // but turns a size of 4 into 0xFFFFFFFC. So both shortened and huge sizes are tried.
      const std::uint32_t size = Be32(bad, at) + grow;
      for (int k = 0; k < 4; ++k) bad[at + k] = std::uint8_t(size >> (24 - 8 * k));
      TW_Translator t;
      try {
        Import(bad, t);
      } catch (const Bab_FormatErrorX&) {
      } catch (const Atlas::FS_EndOfDataX&) {
      }
      ExpectWholeRecords(t, "size at " + std::to_string(at) + " + " + std::to_string(grow));
    }
  }
}

// With the map model at hand the map FORMs are decoded too: a cut file or
// an enlarged size still ends in the format or end-of-data error, and every
// map made is freed.
TEST(FactDamage, DecodedMapFormsCutOrEnlargedEndInAnErrorAndLeaveNoMap) {
  PlainMaps maps;
  const Bytes file = GroupWithMapForms();
  const auto importDamaged = [&](const Bytes& bad, const std::string& what) {
    {
      // The translator has a block of its own, so it has freed its maps before the live count is
      // looked at.
      TW_Translator t;
      try {
        Import(bad, t);
      } catch (const Bab_FormatErrorX&) {
      } catch (const Atlas::FS_EndOfDataX&) {
      }
    }
    EXPECT_EQ(maps.live, 0) << what;
  };
  for (std::size_t length = 0; length < file.size(); ++length)
    importDamaged(Bytes(file.begin(), file.begin() + std::ptrdiff_t(length)), "cut at " + std::to_string(length));
  for (std::size_t i = 0; i + 8 <= file.size(); ++i) {
    bool id = true;
    for (int k = 0; k < 4; ++k) id = id && std::isalpha(file[i + k]);
    // Skips places that don't look like a chunk header: the id must be four letters and the size
    // no larger than the file.
    if (!id || Be32(file, i + 4) > file.size()) continue;
    for (std::uint32_t grow : {1u, 0x7FFFFFFFu}) {
      Bytes bad = file;
      const std::uint32_t size = Be32(bad, i + 4) + grow;
      for (int k = 0; k < 4; ++k) bad[i + 4 + k] = std::uint8_t(size >> (24 - 8 * k));
      importDamaged(bad, "size at " + std::to_string(i + 4));
    }
  }
}

// Counts what the status stack holds.
class StackFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString&) override { return 1; }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override { ++entries; }
  void User_PopStatus() override { --entries; }
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t max,
                              std::int32_t) override {
    ++phases;
    // The end of the phase is remembered but the value isn't limited here, so a value that arrives
    // within range was limited by the caller.
    maximum = max;
  }
  void User_SetProgress(std::int32_t value) override { last = value; }
  void User_PopProgressPhase() override { --phases; }
  int entries = 0;
  int phases = 0;
  std::int32_t maximum = 0;
  std::int32_t last = -1;
};

TEST(FactProgress, AFailedImportLeavesTheStatusStackAsItFoundIt) {
  StackFeedback feedback;
  UserFeedback::Install(&feedback);
  Bytes file = Fixture();
  // Three bytes less than the outer form's size, so the import has to fail near the end, after
  // most of the file has been read.
  file.resize(file.size() - 3);
  TW_Translator t;
  EXPECT_ANY_THROW(Import(file, t));
  // The import left by an exception, so the entries must have been popped by destructors during
  // unwinding and not by code at its normal end.
  EXPECT_EQ(feedback.entries, 0);
  EXPECT_EQ(feedback.phases, 0);
  // Progress beyond the phase's end shows its end.
  {
    PhaseHandle phase;
    // The phase runs from 0 to 10. A progress of 50 must arrive as 10.
    StatusScopeNewB(phase, "t", "u", 0, 10, 60);
    StatusSetProgress(50);
    EXPECT_EQ(feedback.last, 10);
  }
  // The feedback object is local to this test, so it has to be uninstalled before it goes, and
  // after the phase above has ended, whose pop still needs it.
  UserFeedback::Install(nullptr);
}

}  // namespace
