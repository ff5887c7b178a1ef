/*
 * Turns the export settings and the facts gathered from the scene into an indented text of nested
 * keyword blocks. RadiosityWriteSceneWith drives it: it checks the settings, opens the output,
 * writes the solver options, then one block per exported visible light and one per exported
 * visible group, and commits last. The block functions go through RadiositySceneWriter, whose
 * items end in Line, so the nesting depth alone decides the indentation and BeginBlock and
 * EndBlock must pair. Open must come before the first item and Commit after the last. A failure
 * thrown on the way skips Commit, raises an alert and returns false.
 */
#include "animator/interchange/radiosity/radiosity_scene_writer.h"

#include <cmath>
#include <cstdio>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "base/files/fs_safe_save.h"
#include "base/ticks.h"

namespace {

// The palette of a group's polygon colours, in order of first use.
class RadiosityColourPalette {
 public:
  using RGB = std::array<std::uint8_t, 3>;
  // Keeps the entries unique, which is what lets a position in Entries serve as the colour's
  // number in the file. Polygons coloured red, blue, red give two entries and the numbers 0, 1, 0.
  void Add(const RGB& c) {
    if (IndexOrNone(c) < 0) entries_.push_back(c);
  }
  // A colour that was never added gets 0, so the caller can always print the result as a number.
  std::int32_t IndexOf(const RGB& c) {
    const std::int32_t i = IndexOrNone(c);
    return i < 0 ? 0 : i;
  }
  const std::vector<RGB>& Entries() const { return entries_; }

 private:
  // Tries the entry found last before scanning, so a run of polygons with one colour costs a
  // single comparison each. A miss leaves last_ as it was.
  std::int32_t IndexOrNone(const RGB& c) {
    // The size test covers the empty palette, where last_ is 0 and there is no entry to compare.
    if (last_ < entries_.size() && entries_[last_] == c) return std::int32_t(last_);
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == c) return std::int32_t(last_ = i);
    return -1;
  }
  std::vector<RGB> entries_;
  std::size_t last_ = 0;
};

// The bytes are read as unsigned so that those from 0x80 up do not turn negative and pass for
// control characters; they stay in the quoted form.
bool NeedsHex(const std::string& name) {
  for (unsigned char c : name)
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) return true;
  return false;
}

// A name for a comment line: its control characters (line ends among them)
// as spaces, so that the comment ends where its line does.
std::string CommentName(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return name;
}

// For the failed checks, where the user has a setting to correct; a write that fails shows a stop
// alert instead. Without a feedback service nothing is shown, and the caller still returns false.
void Note(std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get())
    feedback->ShowAlert(kAlertNote, RadiosityText(kRadiosityAlertList, item));
}

// Pads with zeros to ten characters: 42 becomes 0000000042. Ten digits hold the largest 32-bit
// value, and the buffer has room for a sign and the terminator as well.
std::string Padded(std::int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%010d", id);
  return text;
}

}  // namespace

// Formats first and trims the text afterwards, so rounding is settled before zeros are dropped:
// 1.5 goes from 1.500000 to 1.5, and 2 from 2.000000 to 2.0.
std::string RadiosityRealText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  if (s.find_first_of("0123456789") == std::string::npos) return s;  // inf, nan
  const std::size_t point = s.find('.');
  if (point != std::string::npos) {
    // The bound point + 2 protects the first digit after the point. In 2.000000 the point is at 1,
    // so trimming stops at length 3.
    std::size_t end = s.size();
    while (end > point + 2 && s[end - 1] == '0') --end;
    s.resize(end);
  }
  // Has to follow the trimming: a tiny negative such as -0.0000001 prints as -0.000000 and only
  // becomes -0.0 once its zeros are gone.
  if (s == "-0.0") s = "0.0";
  return s;
}

RadiositySceneWriter::RadiositySceneWriter() = default;
RadiositySceneWriter::~RadiositySceneWriter() = default;

// Builds a chain in which each link refers to the one before: the safe save owns the file stream,
// the optional wrapper sits on that stream, and the token writer holds whichever of the two came
// last.
void RadiositySceneWriter::Open(const Atlas::FS_Locator& file, const StreamWrap& wrap) {
  save_ = std::make_unique<Atlas::FS_SafeSave>(file, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  Atlas::Strm_Stream* out = &save_->Stream();
  if (wrap) {
    wrapped_ = wrap(*out);
    out = wrapped_.get();
  }
  writer_ = std::make_unique<TokenFile>(*out);
  writer_->SetOutputFilter(std::make_unique<TokenOutputFilter>());
  depth_ = 0;
  lineEnd_ = 0;
}

// Takes the chain down from the writer's end, since the writer refers to the wrapper and the
// wrapper to the save's stream. Both are gone before the save commits, so neither can touch the
// stream afterwards. If the commit throws, save_ is still held and is released with this object.
void RadiositySceneWriter::Commit() {
  writer_.reset();
  wrapped_.reset();
  save_->Commit();
  save_.reset();
}

void RadiositySceneWriter::Indent() { writer_->Tabs(depth_); }

void RadiositySceneWriter::Line(const std::string& text) {
  Indent();
  writer_->WriteCString(text.c_str());
  writer_->NewLine(lineEnd_ != 0);
}

void RadiositySceneWriter::Empty() { writer_->NewLine(lineEnd_ != 0); }

// The text must not contain a line end, because the rest would land in the file as scene text.
// Names from the scene go through CommentName first.
void RadiositySceneWriter::Comment(const char* text) { Line(std::string("// ") + text); }

void RadiositySceneWriter::Item(const char* keyword, const std::string& value) {
  Line(std::string(keyword) + " { " + value + " }");
}

// The keyword and the opening brace stand at the outer depth; what follows is one tab deeper until
// the matching EndBlock.
void RadiositySceneWriter::BeginBlock(const char* keyword) {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  Line(keyword);
  Line("{");
  ++depth_;
}

void RadiositySceneWriter::EndBlock() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  // Lowered before the brace is written, so that the brace lines up with its keyword.
  --depth_;
  Line("}");
}

void RadiositySceneWriter::WriteWordItem(const char* keyword, const char* word) { Item(keyword, word); }
void RadiositySceneWriter::WriteIntItem(const char* keyword, std::int32_t value) {
  Item(keyword, std::to_string(value));
}
void RadiositySceneWriter::WriteFloatItem(const char* keyword, float value) {
  Item(keyword, RadiosityRealText(double(value)));
}
void RadiositySceneWriter::WriteDoubleItem(const char* keyword, double value) {
  Item(keyword, RadiosityRealText(value));
}

void RadiositySceneWriter::WriteTriple(const char* keyword, const RadiosityRGB& v) {
  Item(keyword, RadiosityRealText(v[0]) + " " + RadiosityRealText(v[1]) + " " + RadiosityRealText(v[2]));
}

// Narrows to single precision before formatting, as WriteVectorBlock does, while WriteDoubleItem
// keeps the full value. 1234.56789 comes out as 1234.567871 here and as 1234.56789 there.
void RadiositySceneWriter::WriteTriple(const char* keyword, const double v[3]) {
  Item(keyword, RadiosityRealText(float(v[0])) + " " + RadiosityRealText(float(v[1])) + " " +
                    RadiosityRealText(float(v[2])));
}

void RadiositySceneWriter::WriteNameItem(const std::string& name, bool hex) {
  if (!hex && !NeedsHex(name)) {
    Item("name", "\"" + name + "\"");
    return;
  }
  // The form is an unquoted x followed by two digits per byte: the three characters a"b become
  // x612262. The unsigned loop variable keeps both digit indices within 0 to 15.
  std::string text = "x";
  static const char kDigits[] = "0123456789ABCDEF";
  for (unsigned char c : name) text += {kDigits[c >> 4], kDigits[c & 15]};
  Item("name", text);
}

void RadiositySceneWriter::WriteMatrix(const char* keyword, const Atlas::Matrix4& matrix) {
  BeginBlock(keyword);
  for (const auto& row : matrix.m)
    Line(RadiosityRealText(row[0]) + " " + RadiosityRealText(row[1]) + " " + RadiosityRealText(row[2]) + " " +
         RadiosityRealText(row[3]));
  EndBlock();
}

// Writes the locator one component at a time, after their count. A component that cannot be quoted
// turns hexadecimal on its own, without affecting the others.
void RadiositySceneWriter::WriteFileBlock(const Atlas::FS_Locator& file) {
  BeginBlock("file");
  WriteIntItem("total", std::int32_t(file.Count()));
  Empty();
  for (std::uint32_t i = 0; i < file.Count(); ++i) WriteNameItem(file.At(i).CString());
  EndBlock();
}

void RadiositySceneWriter::WriteVectorBlock(const char* keyword, const std::vector<double>& xyz) {
  BeginBlock(keyword);
  // Testing i + 2 rather than subtracting from the size keeps an empty list from wrapping around,
  // and leaves out an incomplete triple at the end. The vertex_size written by the callers divides
  // by 3 and so agrees with the rows.
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    Line(RadiosityRealText(float(xyz[i])) + " " + RadiosityRealText(float(xyz[i + 1])) + " " +
         RadiosityRealText(float(xyz[i + 2])));
  EndBlock();
}

// Only red, green and blue are written; the alpha in the fourth place is dropped.
void RadiositySceneWriter::WriteColorBlock(const std::vector<std::array<float, 4>>& colours) {
  BeginBlock("color");
  for (const auto& c : colours)
    Line(RadiosityRealText(c[0]) + " " + RadiosityRealText(c[1]) + " " + RadiosityRealText(c[2]));
  EndBlock();
}

// Bytes become fractions of 255: 51 is written as 0.2 and 128 as 0.501961. The order of the rows
// is the numbering that the cpolygon rows use.
void RadiositySceneWriter::WritePolyColors(const std::vector<std::array<std::uint8_t, 3>>& palette) {
  WriteIntItem("polycolor_size", std::int32_t(palette.size()));
  Empty();
  BeginBlock("polycolor");
  for (const auto& c : palette)
    Line(RadiosityRealText(c[0] / 255.0f) + " " + RadiosityRealText(c[1] / 255.0f) + " " +
         RadiosityRealText(c[2] / 255.0f));
  EndBlock();
}

// Each row is the corner count followed by the vertex indices, and with a palette the colour
// number comes first. A triangle on vertices 4, 5, 6 gives "3 4 5 6", or "2 3 4 5 6" with colour
// 2.
void RadiositySceneWriter::WritePolygons(const RadiosityMeshFacts& mesh,
                                         const std::vector<std::array<std::uint8_t, 3>>* palette) {
  WriteIntItem("polygon_size", std::int32_t(mesh.polygons.size()));
  Empty();
  BeginBlock(palette ? "cpolygon" : "polygon");
  // Filled again from the palette in its own order, so the numbers match the polycolor rows. This
  // relies on the palette having no duplicates: Add would skip one and shift the numbers after it.
  RadiosityColourPalette lookup;
  if (palette)
    for (const auto& c : *palette) lookup.Add(c);
  for (std::size_t p = 0; p < mesh.polygons.size(); ++p) {
    std::string row;
    if (palette) {
      // A polygon past the end of the colour list counts as black, and takes number 0 if the
      // palette has no black.
      const auto colour = p < mesh.polygonColours.size() ? mesh.polygonColours[p] : std::array<std::uint8_t, 3>{};
      row = std::to_string(lookup.IndexOf(colour)) + " ";
    }
    row += std::to_string(mesh.polygons[p].size());
    for (std::int32_t index : mesh.polygons[p]) row += " " + std::to_string(index);
    Line(row);
  }
  EndBlock();
}

void RadiositySceneWriter::WriteMesh(const RadiosityMeshFacts& mesh) {
  if (mesh.vertices.empty()) return;
  BeginBlock("geometry");
  WriteIntItem("vertex_size", std::int32_t(mesh.vertices.size() / 3));
  Empty();
  WriteVectorBlock("vertex", mesh.vertices);
  Empty();
  WritePolygons(mesh, nullptr);
  EndBlock();
}

// Writes the whole geometry inline. Normals, colours and texture coordinates appear only when
// present, and a mesh without vertices writes no block at all. A non-null withFile adds the model
// file and index inside the same block.
void RadiositySceneWriter::WriteGroupMesh(const RadiosityMeshFacts& mesh,
                                          const std::vector<std::array<std::uint8_t, 3>>* palette,
                                          const RadiosityGroupFacts* withFile) {
  if (mesh.vertices.empty()) return;
  BeginBlock("geometry");
  WriteIntItem("vertex_size", std::int32_t(mesh.vertices.size() / 3));
  Empty();
  WriteVectorBlock("vertex", mesh.vertices);
  if (!mesh.normals.empty()) WriteVectorBlock("normal", mesh.normals);
  if (!mesh.colours.empty()) WriteColorBlock(mesh.colours);
  if (!mesh.texture.empty()) WriteVectorBlock("texture", mesh.texture);
  Empty();
  if (palette) {
    WritePolyColors(*palette);
    Empty();
  }
  WritePolygons(mesh, palette);
  if (withFile) {
    Empty();
    WriteFileBlock(withFile->modelFile);
    Empty();
    WriteIntItem("index", withFile->modelIndex);
  }
  EndBlock();
}

void RadiositySceneWriter::WriteLightPrimitive(const RadiosityLightFacts& light) {
  switch (light.shape) {
    case RadiosityLightShape::kCup:
      BeginBlock("geometry_cup");
      Comment("Note: Angles are in degrees from center.");
      Empty();
      WriteDoubleItem("radius", light.radius);
      WriteDoubleItem("inner_angle", light.innerAngle);
      WriteTriple("inner_color", light.innerColour);
      WriteDoubleItem("outer_angle", light.outerAngle);
      WriteTriple("outer_color", RadiosityRGB{0, 0, 0});
      EndBlock();
      return;
    case RadiosityLightShape::kTube:
      BeginBlock("geometry_tube");
      WriteDoubleItem("radius", light.radius);
      WriteTriple("direction", light.direction);
      EndBlock();
      return;
    // Every shape other than cup and tube is written as a sphere, so a new light shape needs its
    // own case here.
    default:
      BeginBlock("geometry_sphere");
      WriteDoubleItem("radius", light.radius);
      EndBlock();
      return;
  }
}

// Picks the source of the geometry. A plain group names its model file and adds its polygons only
// if they carry separate colours. A deformed group is written out in full, since its current shape
// differs from the file's, and still names the file. A group generated by a plug-in is written out
// without a file.
void RadiositySceneWriter::WriteGroupGeometry(const RadiosityGroupFacts& group) {
  std::vector<std::array<std::uint8_t, 3>> palette;
  if (!group.singleColour) {
    RadiosityColourPalette build;
    for (const auto& c : group.mesh.polygonColours) build.Add(c);
    palette = build.Entries();
  }
  // Follows singleColour rather than the palette's size, in step with the color_control word that
  // WriteObjectBlock writes.
  const bool havePalette = !group.singleColour;
  if (!group.deformed && !group.attachment) {
    if (havePalette) {
      BeginBlock("geometry");
      WritePolyColors(palette);
      Empty();
      WritePolygons(group.mesh, &palette);
      EndBlock();
    }
    BeginBlock("geometry_file");
    WriteFileBlock(group.modelFile);
    Empty();
    WriteIntItem("index", group.modelIndex);
    EndBlock();
    return;
  }
  WriteGroupMesh(group.mesh, havePalette ? &palette : nullptr, group.attachment ? nullptr : &group);
}

namespace {

// In these four tables the position is the value stored in the options, so reordering a table
// changes what existing settings mean. A quadLevel of 1 is written as 3, not as 1.
const char* const kMethods[] = {"hierarchical", "progressive"};
const char* const kVisibility[] = {"4x4", "1x1"};
const char* const kQuadLevels[] = {"1", "3", "4"};
const char* const kBestLevels[] = {"0", "1", "2", "3"};

// A value outside the table leaves the item out instead of reading past the end. The table's
// length is deduced, so adding a word extends the accepted range by itself.
template <std::size_t N>
void WordFromTable(RadiositySceneWriter& w, const char* keyword, std::int32_t value, const char* const (&table)[N]) {
  if (value >= 0 && std::size_t(value) < N) w.WriteWordItem(keyword, table[value]);
}

void WriteOptions(RadiositySceneWriter& w, const RadiositySolutionOptions& o) {
  w.BeginBlock("solution_control");
  WordFromTable(w, "method", o.method, kMethods);
  w.WriteDoubleItem("opposite_offset", o.oppositeOffset);
  w.WriteDoubleItem("color_opacity", o.colourOpacity);
  w.WriteIntItem("limit_time", o.timeLimit);
  WordFromTable(w, "visibility", o.visibility, kVisibility);
  w.WriteDoubleItem("visError", o.visibilityError);
  WordFromTable(w, "quad_level", o.quadLevel, kQuadLevels);
  w.WriteDoubleItem("patch_subdivisions", o.patchSubdivisions);
  w.WriteDoubleItem("element_subdivisions", o.elementSubdivisions);
  w.WriteDoubleItem("error", o.error);
  w.WriteDoubleItem("kFError", o.formFactorError);
  w.WriteDoubleItem("kAError", o.areaError);
  w.WriteIntItem("scheduled_iterations", o.scheduledIterations);
  WordFromTable(w, "best_levels", o.bestLevels, kBestLevels);
  w.EndBlock();
  w.Empty();
}

void WriteLightBlock(RadiositySceneWriter& w, const RadiosityLightFacts& light) {
  w.BeginBlock("light");
  w.WriteNameItem(light.name);
  w.Empty();
  w.Comment("Solution Options");
  w.Empty();
  // Kind 4 takes its type and sides from the light itself. The other kinds are area lights; a
  // lighting stage is one-sided, and a group follows its own singleSided flag.
  if (light.kind == 4) {
    // Indexed by lightType, with 1 and 2 sharing a word. The null at 0 is kept from use by the
    // range test below.
    static const char* const kTypes[] = {nullptr, "parallel", "parallel", "local", "ambient", "spot", "tube"};
    if (light.lightType >= 1 && light.lightType <= 6) w.WriteWordItem("type", kTypes[light.lightType]);
    w.WriteWordItem("emit", light.twoSided ? "two_sided" : "one_sided");
  } else {
    w.WriteWordItem("type", "area");
    const bool oneSided = light.kind == 22 || (light.group && light.group->singleSided);
    w.WriteWordItem("emit", oneSided ? "one_sided" : "two_sided");
  }
  w.Empty();
  w.WriteTriple("color", light.colour);
  // A group used as a light has a fixed intensity of 1.0, whatever light.intensity holds.
  if (light.kind == 5)
    w.WriteFloatItem("intensity", 1.0f);
  else
    w.WriteDoubleItem("intensity", light.intensity);
  if (light.lux) w.WriteDoubleItem("lux", *light.lux);
  w.Empty();
  w.WriteMatrix("transform", light.world);
  w.Empty();
  // The order of these tests matters: a group light comes before any shape, and the primitives are
  // the fallback for kind 4 alone. A lighting stage with neither mesh nor group gets no geometry.
  if (light.kind == 5 && light.group) {
    const RadiosityGroupFacts& g = *light.group;
    w.BeginBlock("lightgeometry_control");
    if (!g.attachment) {
      w.WriteWordItem("surface", g.deformed || g.singleSided ? "single_sided" : "double_sided");
      if (g.reverseWinding) w.WriteWordItem("winding", "reverse");
    }
    w.EndBlock();
    w.Empty();
    w.WriteGroupGeometry(g);
  } else if (light.shape == RadiosityLightShape::kMesh) {
    w.WriteMesh(light.mesh);
  } else if (light.shape == RadiosityLightShape::kGroup && light.group) {
    w.WriteGroupGeometry(*light.group);
  } else if (light.kind == 4) {
    w.WriteLightPrimitive(light);
  }
  w.EndBlock();
}

// The block is named by the padded object id, so groups sharing a name stay apart; the readable
// name appears only in the comment.
void WriteObjectBlock(RadiositySceneWriter& w, const RadiosityObjectEntry& entry, const RadiosityGroupFacts& g) {
  w.BeginBlock("object");
  w.Comment(("Geometry solution for '" + CommentName(g.name) + "'").c_str());
  w.Empty();
  w.WriteNameItem(Padded(entry.objectId));
  w.Empty();
  w.Comment("Solution Options");
  w.Empty();
  w.BeginBlock("solution_control");
  w.WriteWordItem("cast", "true");
  if (g.attachment) {
    w.WriteWordItem("solve", "skip");
  } else {
    // Either condition keeps the group's polygons as they are, and then the surface is
    // single_sided even if the group itself is not.
    const bool original = g.deformed || entry.keepOwnGeometry;
    w.WriteWordItem("solve", original ? "original" : "tesselate");
    w.WriteWordItem("surface", original || g.singleSided ? "single_sided" : "double_sided");
    if (g.reverseWinding) w.WriteWordItem("winding", "reverse");
  }
  w.EndBlock();
  w.Empty();
  w.WriteWordItem("color_control", g.singleColour ? "material" : "polygons");
  w.Empty();
  w.WriteTriple("color", g.colour);
  w.WriteTriple("luminance", g.luminance);
  if (g.reflectance) w.WriteDoubleItem("reflectance", *g.reflectance);
  w.Empty();
  w.WriteMatrix("transform", g.world);
  w.Empty();
  w.Comment("Geometry of Object");
  w.Empty();
  w.WriteGroupGeometry(g);
  w.EndBlock();
}

// The status entry, progress phase and cursor of one write.
class WriteFeedback {
 public:
  // Both services may be absent, and each is tested on its own. The destructor undoes the pushes
  // in reverse, so the status and progress stacks stay balanced when a write throws.
  WriteFeedback(std::int32_t maximum) : feedback_(UserFeedback::Get()), cursor_(BusyCursor::Get()) {
    if (feedback_) {
      feedback_->StatusStackPush(RadiosityText(kRadiosityStatusList, kRadiosityWriteStatus));
      feedback_->User_PushProgressPhase(RadiosityText(kRadiosityTitleList, kRadiosityWriteTitle),
                                        RadiosityText(kRadiosityUnitList, kRadiosityWriteUnit), 0, maximum, 60);
    }
    if (cursor_) cursor_->User_PushCursorAnimated(7000, 60);
  }
  ~WriteFeedback() {
    if (cursor_) cursor_->User_PopCursor();
    if (feedback_) {
      feedback_->User_PopProgressPhase();
      feedback_->User_PopStatus();
    }
  }
  void Advance() {
    // Called once per exported entry with an element, before its visibility is known. The maximum
    // counts the whole scene, so the progress can end below it.
    ++done_;
    if (feedback_) feedback_->User_SetProgress(done_);
    if (cursor_) cursor_->AnimateBusyCursor();
  }

 private:
  UserFeedbackServices* feedback_;
  BusyCursorServices* cursor_;
  std::int32_t done_ = 0;
};

bool Checked(const RadiositySettings& r) {
  const auto exported = [](const auto& list) {
    for (const auto& e : list)
      if (e.exported) return true;
    return false;
  };
  // The first failing test decides the alert. Empty lists are tested before the exported flags, so
  // an empty list is reported as such and not as one with nothing exported.
  std::int16_t failed = 0;
  if (r.resultName.Length() == 0) failed = kRadiosityNoResultName;
  else if (r.objects.empty()) failed = kRadiosityNoObjects;
  else if (r.lights.empty()) failed = kRadiosityNoLights;
  else if (!exported(r.objects)) failed = kRadiosityNoExportedObject;
  else if (!exported(r.lights)) failed = kRadiosityNoExportedLight;
  if (failed) Note(failed);
  return failed == 0;
}

}  // namespace

bool RadiosityWriteSceneWith(RadiositySettings& r, const Atlas::FS_Locator& file, RadiositySceneFacts& facts,
                             const RadiositySceneWriter::StreamWrap& wrap) {
  if (!Checked(r)) return false;
  // Comes before the file is opened because r.resultFile is written into the scene below, and the
  // solver must be told the path in force after this call.
  RadiosityUseTempResult(&r);
  try {
    // Declared inside the try, and before the writer, so on a throw the writer goes first without
    // committing, and the status and cursor are restored before the alert shows.
    WriteFeedback feedback(facts.SceneGroupCount() + facts.SceneLightCount());
    RadiositySceneWriter w;
    w.Open(file, wrap);
    w.BeginBlock("scene");
    w.WriteNameItem(r.resultName.CString());
    w.Empty();
    w.WriteIntItem("version", 1000);
    w.Empty();
    w.Comment("Solution Output");
    w.Empty();
    w.WriteFileBlock(r.resultFile);
    w.Empty();
    w.Comment("Solution Options");
    w.Empty();
    // Numbers the coming solution one above the last: 4 gives 5. The unset value -1 gives 1 where
    // plain addition would give 0.
    w.WriteIntItem("solution_id", r.solutionId == -1 ? 1 : r.solutionId + 1);
    w.Empty();
    WriteOptions(w, r.options);
    for (const RadiosityLightEntry& e : r.lights) {
      if (!e.exported || !e.element) continue;
      feedback.Advance();
      const RadiosityLightFacts light = facts.LightFacts(e.element);
      if (light.visible) WriteLightBlock(w, light);
    }
    for (const RadiosityObjectEntry& e : r.objects) {
      if (!e.exported || !e.element) continue;
      feedback.Advance();
      const RadiosityGroupFacts group = facts.GroupFacts(e.element);
      if (group.visible) WriteObjectBlock(w, e, group);
    }
    w.EndBlock();
    w.Commit();
  } catch (const std::exception&) {
    if (UserFeedbackServices* feedback = UserFeedback::Get())
      feedback->ShowAlert(kAlertStop, RadiosityText(kRadiosityAlertList, kRadiosityWriteFailed));
    return false;
  }
  // Counted from the end of the write, so time spent writing does not use up the interval. An
  // interval of 2.5 seconds adds 150 ticks.
  if (r.reloadMode == kRadiosityReloadAutomatic)
    r.nextReloadTick = std::int32_t(FWTickCount()) + RadiosityIntervalTicks(r.reloadInterval);
  // Reached only after a successful commit; a failed write returns earlier and leaves this step
  // undone.
  RadiosityCloseOutput(&r, true);
  return true;
}

bool RadiosityWriteScene(RadiositySettings& settings, const Atlas::FS_Locator& file) {
  return RadiosityWriteSceneWith(settings, file, RadiosityElementFacts());
}
