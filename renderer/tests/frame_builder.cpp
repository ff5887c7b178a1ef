/*
 * Builds, byte by byte, the control jobs and the object file that the renderer tests run on. The
 * Add functions append fields to the caller's ByteWriter; most fields carry no tag, so the order
 * of writes and of calls is the format itself. Blocks that start with their length are first built
 * in a writer of their own and then appended. WriteCubeFact puts the cube on disk and returns its
 * group's offset, which every object entry repeats together with the path table index of that
 * file. The job functions at the end combine these parts; CubesPngJob leaves its frame open for
 * the caller to fill, the others end with QUIT.
 */
#include "frame_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "plugins/abi/effect_output.h"

#include <cmath>

void AddRenderOptions(ByteWriter& w, const RenderOptionsFields& o) {
  w.BE32(o.mode).BE32(o.output).BE32(o.flags);
  w.BE32(static_cast<std::uint32_t>(o.width)).BE32(static_cast<std::uint32_t>(o.height)).F32(o.filter);
  w.BE32(static_cast<std::uint32_t>(o.low)).BE32(static_cast<std::uint32_t>(o.high));
}

void AddCamera(ByteWriter& w, const CameraFields& c) {
  w.BE32(0).BE32(static_cast<std::uint32_t>(c.frame)).F64(0).F64(1.0 / 30);
  w.F64(c.distance).F64(c.scale).F64(c.hither);
  // The clip values exist only when hither is negative, so the sign decides the record's length
  // and everything after it moves along.
  if (c.hither < 0)
    for (double v : c.clip) w.F64(v);
  w.F64(c.aspectX).F64(c.aspectY).F64(c.offsetX).F64(c.offsetY).F64(c.spotFactor);
  w.F64(c.distance2).F64(c.scale2).F64(c.aspectX2).F64(c.aspectY2).F64(0).F64(0);
  w.F64(c.shutter).BE32(0).BE32(c.matrixOffset);
  for (double v : c.view) w.F64(v);
  for (double v : c.view2) w.F64(v);
  w.F32(c.gammaIn).F32(c.gammaOut);
}

void AddColour(ByteWriter& w, Colour c) { w.U8(c.a).U8(c.r).U8(c.g).U8(c.b); }

void AddBackground(ByteWriter& w, const BackgroundFields& b) {
  AddColour(w, b.colour);
  w.BE32(static_cast<std::uint32_t>(b.fogKind));
  AddColour(w, b.fog);
  w.F32(b.fogStart).F32(b.fogEnd).F32(b.amountStart).F32(b.amountEnd).F32(b.scale);
  // An absent gradient writes no bytes and no marker; when both are present the top one comes
  // first.
  for (const auto* g : {b.top ? &b.topGradient : nullptr, b.bottom ? &b.bottomGradient : nullptr}) {
    if (!g) continue;
    w.F32(g->exponent);
    AddColour(w, g->colour1);
    AddColour(w, g->colour2);
  }
}

void AddLights(ByteWriter& w, const std::vector<LightFields>& lights, Colour environment) {
  w.BE32(static_cast<std::uint32_t>(lights.size()));
  for (const LightFields& l : lights) {
    // The extension is preceded by its size, but the light's own fields further down are not: they
    // must match the kind and flags written before them.
    w.BE32(static_cast<std::uint32_t>(l.extension.size())).Append(l.extension);
    for (double v : l.matrix) w.F64(v);
    for (double v : l.matrix2) w.F64(v);
    for (float p : l.parameters) w.F32(p);
    w.F32(0);
    w.BE32(static_cast<std::uint32_t>(l.kind)).BE32(static_cast<std::uint32_t>(l.lightClass)).BE32(l.flags);
    w.BE16(0).BE16(l.rgb[0]).BE16(l.rgb[1]).BE16(l.rgb[2]).F32(l.intensity);
    w.Append(l.fields);
  }
  // The environment colour follows once after the last light, and is written even when the list is
  // empty.
  AddColour(w, environment);
}

// Builds a light placed by the translation part of both matrices, elements 12 to 14, with black as
// its own colour. The file index counts from 0 in the job's path table, so with CubesPngJob the
// first extra entry is 3.
LightFields FlareLightFields(double x, double y, double z, std::uint32_t flags, std::int32_t fileIndex,
                             const std::vector<std::uint8_t>& control) {
  LightFields l;
  l.matrix[12] = l.matrix2[12] = x;
  l.matrix[13] = l.matrix2[13] = y;
  l.matrix[14] = l.matrix2[14] = z;
  l.flags = flags;
  l.rgb[0] = l.rgb[1] = l.rgb[2] = 0;
  ByteWriter fields;
  fields.BE32(static_cast<std::uint32_t>(fileIndex)).BE32(0).BE32(static_cast<std::uint32_t>(control.size()));
  fields.Append(control);
  l.fields = fields.Bytes();
  return l;
}

std::vector<std::uint8_t> ShadowFields(std::int32_t fileIndex, float strength, std::int32_t samples,
                                       std::int32_t size) {
  ByteWriter w;
  w.BE32(static_cast<std::uint32_t>(fileIndex)).F32(strength).F32(0).F32(0).F32(0);
  w.F32(1).F32(1).F32(1).F32(2);
  w.BE32(static_cast<std::uint32_t>(samples)).BE32(static_cast<std::uint32_t>(size));
  return w.Bytes();
}

// Writes a 12-byte extended real: sign and exponent in 16 bits, 16 bits of padding, then a 64-bit
// mantissa with an explicit leading one. The value must be finite. For 6, frexp gives 0.75 * 2^3,
// so the mantissa is 0xC000000000000000 and the exponent 3 - 1 + 16383 = 0x4001.
void AddExtended(ByteWriter& w, double v) {
  // Zero has no leading one; the general path would give it the exponent 16382 instead of all zero
  // bits.
  if (v == 0) {
    w.Zeros(12);
    return;
  }
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);  // v = m x 2^e, m in [0.5, 1)
  // As m is below 1 the product stays below 2^64, and a double's 53 significant bits fit, so the
  // conversion is exact.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
  const auto exponent = static_cast<std::uint16_t>((e - 1 + 16383) | (v < 0 ? 0x8000 : 0));
  w.BE16(exponent).BE16(0).BE64(mantissa);
}

void AddObjectRecords(ByteWriter& w, const Matrix4Values& matrix, const std::array<float, 6>& extents,
                      std::uint32_t infoFlags, const std::vector<std::uint8_t>& more) {
  ByteWriter body;
  body.Zeros(12);
  for (float e : extents) body.F32(e);
  body.BE32(infoFlags).Zeros(32).BE32(0).BE16(0);
  // The same matrix fills all four places of the record, at 16 * 12 = 192 bytes each.
  for (int k = 0; k < 4; ++k)
    for (double v : matrix) AddExtended(body, v);
  body.Zeros(12);
  w.Text("GINF").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  // The zero word ends the object's record list, so extra records have to be complete and go in
  // before it.
  w.Append(more).BE32(0);
}

// The FORM size counts the GRUP tag and the chunks, but not its own 8-byte head. Chunks follow one
// another without padding. For the cube, 96 bytes of coordinates and 60 of elements give 4 + 104 +
// 68 = 176.
std::vector<std::uint8_t> GroupForm(const std::vector<FactChunk>& chunks) {
  ByteWriter body;
  body.Text("GRUP");
  for (const FactChunk& c : chunks)
    body.Text(c.id).BE32(static_cast<std::uint32_t>(c.body.size())).Append(c.body);
  ByteWriter form;
  form.Text("FORM").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  return form.Bytes();
}

std::vector<std::uint8_t> ObjectFile(const std::vector<std::vector<std::uint8_t>>& groups,
                                     std::vector<std::int64_t>* offsets) {
  ByteWriter body;
  body.Text("3DFL");
  for (const auto& g : groups) {
    // Offsets count from the start of the file, hence the 8 for the FORM tag and size that are put
    // in front later. The first group lands at 8 + 4 = 12. Offsets are added to the caller's list
    // without clearing it.
    if (offsets) offsets->push_back(8 + static_cast<std::int64_t>(body.Bytes().size()));
    body.Append(g);
  }
  ByteWriter file;
  file.Text("FORM").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  return file.Bytes();
}

std::vector<std::uint8_t> Coordinates(const std::vector<std::array<float, 3>>& points) {
  ByteWriter w;
  for (const auto& p : points) w.F32(p[0]).F32(p[1]).F32(p[2]);
  return w.Bytes();
}

namespace {

// Writes the lowest `width` bytes, highest first. An index has to fit the width: 258 takes two
// bytes, and at width 1 only its low byte, 2, would be written.
void AddIndex(ByteWriter& w, std::uint32_t index, int width) {
  for (int k = width - 1; k >= 0; --k) w.U8(static_cast<std::uint8_t>(index >> (8 * k)));
}

}  // namespace

void AddFacetElement(ByteWriter& w, std::uint8_t split, Colour colour, std::array<std::uint32_t, 4> indices,
                     int width) {
  w.U8(split).U8(0);
  AddColour(w, colour);
  for (std::uint32_t i : indices) AddIndex(w, i, width);
}

void AddPolygonElement(ByteWriter& w, std::uint8_t kind, Colour colour, std::int32_t facets,
                       const std::vector<std::uint32_t>& indices, int width) {
  // The length counts what follows it: 4 bytes of colour, 4 of facet count and the indices. Five
  // indices of width 2 give 8 + 10 = 18.
  w.U8(0).U8(kind).BE32(static_cast<std::uint32_t>(8 + indices.size() * width));
  AddColour(w, colour);
  w.BE32(static_cast<std::uint32_t>(facets));
  for (std::uint32_t i : indices) AddIndex(w, i, width);
}

void AddHairElement(ByteWriter& w, Colour colour, const std::vector<std::pair<std::uint32_t, float>>& points,
                    int width) {
  // Here the fixed 8 bytes are the colour and the four zero bytes written after the last point.
  // Three points at width 2 give 8 + 3 * 6 = 26.
  w.U8(0).U8(3).BE32(static_cast<std::uint32_t>(8 + points.size() * (width + 4)));
  AddColour(w, colour);
  for (const auto& [index, size] : points) {
    AddIndex(w, index, width);
    w.F32(size);
  }
  w.Zeros(4);
}

// Each face has a colour of its own, so a rendered pixel tells which face it shows. The order
// matches the face list in WriteCubeFact.
const Colour kCubeFaceColours[6] = {{255, 200, 40, 10}, {255, 10, 200, 40}, {255, 40, 10, 200},
                                    {255, 90, 90, 20},  {255, 20, 90, 90},  {255, 90, 20, 90}};

// Writes cube.fact and returns the offset of its only group. The folder is joined to the name as
// it stands, so it must end with a separator.
std::int64_t WriteCubeFact(const std::string& folder) {
  const std::vector<std::array<float, 3>> corners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Corner indices count from 1: the first face, 1 to 4, uses the four corners at z = -1.
  const std::vector<std::array<std::uint32_t, 4>> faces = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                                                           {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};
  ByteWriter elements;
  for (std::size_t k = 0; k < faces.size(); ++k) AddFacetElement(elements, 1, kCubeFaceColours[k], faces[k], 1);
  std::vector<std::int64_t> offsets;
  const std::vector<std::uint8_t> fact =
      ObjectFile({GroupForm({{"CORD", Coordinates(corners)}, {"ELEM", elements.Bytes()}})}, &offsets);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the offset is returned.
  std::ofstream(folder + "cube.fact", std::ios::binary)
      .write(reinterpret_cast<const char*>(fact.data()), static_cast<std::streamsize>(fact.size()));
  return offsets[0];
}

// Writes everything that comes before the objects in a frame, in the order needed; the caller goes
// on with extra records or the object count.
void AddAmbientScene(ByteWriter& w, const RenderOptionsFields& options, const CameraFields& camera) {
  AddRenderOptions(w, options);
  AddCamera(w, camera);
  LightFields ambient;
  ambient.kind = 1;
  AddLights(w, {ambient});
  AddBackground(w, BackgroundFields{});
}

void AddCubeFrame(ByteWriter& w, std::int32_t width, std::int32_t height, std::int64_t group,
                  std::uint32_t factEntry, const Matrix4Values& place) {
  RenderOptionsFields options;
  options.width = width;
  options.height = height;
  options.output = 3 | (4u << 14);  // true colour, 32 bits, antialiased
  options.flags = 0;                 // shading level 1
  AddAmbientScene(w, options);
  // One object: its entry gives the group's offset in the object file and the path table index of
  // that file. The extents below are those of the cube's corners.
  w.BE32(1).BE32(0).BE32(static_cast<std::uint32_t>(group)).BE32(factEntry).BE32(0);
  AddObjectRecords(w, place, {-1, -1, -1, 1, 1, 1}, 0x400000);
}

ControlJobFile CubeJob(const std::string& folder, std::int32_t width, std::int32_t height, std::int32_t frames) {
  const std::int64_t group = WriteCubeFact(folder);
  ControlJobFile file;
  // Positions in this table are used as indices: cube.fact is entry 2, the number passed to
  // AddCubeFrame below.
  file.table = {PathEntry(folder, true), PathEntry(folder + "cube.png"), PathEntry(folder + "cube.fact")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, frames, 0, 1);
  // Each frame carries its complete scene again after its own MAIN, while a single QUIT closes the
  // job.
  for (std::int32_t f = 0; f < frames; ++f) {
    file.commands.Text("MAIN").BE32(1);
    Matrix4Values place = kIdentityValues;
    place[14] = 6;
    AddCubeFrame(file.commands, width, height, group, 2, place);
  }
  file.commands.Text("QUIT");
  return file;
}

std::vector<std::uint8_t> ShaderBlock(std::uint32_t fileIndex, const std::vector<std::uint8_t>& parameters,
                                      std::uint32_t mapKind) {
  ByteWriter shader;
  // Elements 0, 5, 10 and 15 are the diagonal, so the shader gets an identity matrix.
  for (int k = 0; k < 16; ++k) shader.F32(k % 5 == 0 ? 1.0f : 0.0f);
  shader.F32(1).F32(0).BE32(mapKind).BE32(fileIndex);
  shader.BE32(static_cast<std::uint32_t>(parameters.size())).Append(parameters);
  ByteWriter block;
  // The size leaves out its own 4 bytes: 64 of matrix, 16 of values and 4 of parameter size make
  // 84, plus the parameters.
  block.BE32(static_cast<std::uint32_t>(shader.Bytes().size())).Append(shader.Bytes());
  return block.Bytes();
}

void AddLayerRecord(ByteWriter& w, std::uint32_t flags, std::uint32_t psdIndex,
                    const std::vector<LayerListFields>& lists) {
  w.Text("layr").BE32(flags).BE32(psdIndex);
  // Without flag 2 the record stops after the PSD index, and any lists passed in are ignored.
  if (!(flags & 2)) return;
  w.BE32(static_cast<std::uint32_t>(lists.size()));
  for (const LayerListFields& list : lists) {
    // The name's length is a single byte, so a name can have at most 255 characters.
    w.U8(static_cast<std::uint8_t>(list.name.size())).Text(list.name);
    w.BE32(static_cast<std::uint32_t>(list.shaders.size()));
    for (const auto& shader : list.shaders) w.Text("SHAD").Append(shader);
  }
}

// Shares the layr tag with the frame's record but not its layout: it names lists by their
// position, from 0, in the frame's record.
std::vector<std::uint8_t> GroupLayerRecord(std::uint32_t flags, const std::vector<std::int32_t>& lists) {
  ByteWriter w;
  w.Text("layr").BE32(flags).BE32(static_cast<std::uint32_t>(lists.size()));
  for (std::int32_t i : lists) w.BE32(static_cast<std::uint32_t>(i));
  return w.Bytes();
}

// Places the cubes at x = -1.5 and 1.5, so they cover -2.5 to -0.5 and 0.5 to 2.5 with a gap of
// one unit. The object file index is fixed at 2, so the job's table must have cube.fact there. The
// extra records go to both cubes.
void AddTwoCubes(ByteWriter& w, std::int64_t group, const std::vector<std::uint8_t>& records) {
  w.BE32(2);
  for (double x : {-1.5, 1.5}) {
    w.BE32(0).BE32(static_cast<std::uint32_t>(group)).BE32(2).BE32(0);
    Matrix4Values place = kIdentityValues;
    place[12] = x;
    place[14] = 8;
    AddObjectRecords(w, place, {-1, -1, -1, 1, 1, 1}, 0x400000, records);
  }
}

ControlJobFile CubesPngJob(const std::string& folder, const std::string& name, const std::vector<TableEntry>& more,
                           std::int64_t* group) {
  *group = WriteCubeFact(folder);
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + name + ".png"), PathEntry(folder + "cube.fact")};
  // Extra entries start at index 3, which callers rely on when they refer to plug-ins and other
  // files.
  file.table.insert(file.table.end(), more.begin(), more.end());
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("MAIN").BE32(1);
  return file;
}

std::vector<std::uint8_t> EffectSettingsBlock(const std::string& path, std::uint32_t format) {
  std::vector<std::uint8_t> b(640, 0);
  // At most kEfxPathSize - 1 bytes are copied into the zeroed block, so a longer path is cut and
  // still ends with a zero.
  std::memcpy(b.data() + kEfxPath, path.c_str(), std::min<std::size_t>(path.size(), kEfxPathSize - 1));
  // Unlike the job's own fields, the numbers inside this block are stored with the low byte first.
  Atlas::StoreLE32(b.data() + kEfxWidth, 64);
  Atlas::StoreLE32(b.data() + kEfxHeight, 48);
  Atlas::StoreLE32(b.data() + kEfxFormat, format);
  for (std::uint32_t source : {kEfxProgram, kEfxPreview, kEfxAux}) Atlas::StoreLE32(b.data() + source, 0xFFFFFFFFu);
  return b;
}

ControlJobFile EffectCubesJob(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& block,
                              const RenderOptionsFields& options, const std::vector<std::uint8_t>& records) {
  std::int64_t group = 0;
  ControlJobFile file = CubesPngJob(folder, name, {}, &group);
  // The flag and the block in afterHeader belong together: one without the other would shift how
  // the rest of the file is read.
  file.flags |= 1u << 21;  // the effect block follows the header
  ByteWriter length;
  length.BE32(static_cast<std::uint32_t>(block.size()));
  file.afterHeader = length.Bytes();
  file.afterHeader.insert(file.afterHeader.end(), block.begin(), block.end());
  AddAmbientScene(file.commands, options);
  // Extra records belong between the background and the object count that AddTwoCubes writes
  // first.
  file.commands.Append(records);
  AddTwoCubes(file.commands, group, {});
  file.commands.Text("QUIT");
  return file;
}

ControlJobFile LayerCubesJob(const std::string& folder, const std::string& name, const std::string& library,
                             const std::vector<std::uint8_t>* parameters, std::uint32_t layrFlags,
                             std::uint32_t output, std::uint32_t renderFlags) {
  std::int64_t group = 0;
  // The library becomes entry 3 and the PSD file entry 4, the two indices used in the layer record
  // below.
  ControlJobFile file = CubesPngJob(folder, name, {PathEntry(library), PathEntry(folder + name + ".psd")}, &group);
  RenderOptionsFields options;
  options.output = output;
  options.flags = renderFlags;
  AddAmbientScene(file.commands, options);
  if (parameters) AddLayerRecord(file.commands, layrFlags, 4, {{"Objects", {ShaderBlock(3, *parameters)}}});
  // Null parameters give the same two cubes without any layer records. Otherwise both cubes refer
  // to list 0, the "Objects" list.
  AddTwoCubes(file.commands, group, parameters ? GroupLayerRecord(0, {0}) : std::vector<std::uint8_t>{});
  file.commands.Text("QUIT");
  return file;
}
