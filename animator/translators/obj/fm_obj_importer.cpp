/*
 * Reads an OBJ text file into the groups of a Bab_ImportTarget, after a probe that looks only at
 * the start of the stream. ObjGroupBuilder goes through the file once, statement by statement,
 * collecting points, normals and texture coordinates in file-wide lists while the polygons it adds
 * to the groups hold indices into them. Only when the whole file is read does Import distribute
 * the lists over the groups, prune the groups and read the material libraries. The order matters,
 * because a group's polygons mean nothing without the lists until the distribution is done.
 */
#include "animator/translators/obj/fm_obj_importer.h"

#include <string>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/group.h"
#include "animator/translators/model_road.h"
#include "animator/translators/obj/mtl_reader.h"
#include "animator/translators/obj/obj_groups.h"
#include "animator/translators/obj/obj_tokenizer.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

using GroupSpace::CornerIndexList;
using GroupSpace::Group;

constexpr const char* kUnnamed = "<unnamed>";

// The state of one import: the groups made so far and the file's global
// point, normal and texture-coordinate lists.
class ObjGroupBuilder {
 public:
  // The casts give null for a target without material support; UseMaterial then falls back to
  // index -1 and SplitForLayout builds names without a material.
  ObjGroupBuilder(Bab_ImportTarget& target, ObjTokenizer& tokens)
      : target_(target),
        tokens_(tokens),
        materials_(dynamic_cast<Bab_MaterialTarget*>(&target)),
        materialNames_(dynamic_cast<Bab_MaterialSource*>(&target)) {}

  void Read(const std::string& fileName);
  ObjLists& Lists() { return lists_; }
  const std::vector<std::string>& Libraries() const { return libraries_; }

 private:
  void Statement(const ObjToken& keyword);
  void Numbers(std::vector<float>& out, std::size_t least, const char* tooFew, bool third);
  void Face(bool pointsAndNormalsOnly);
  void AddPolygon(bool checkLayout);
  void UseMaterial(const std::string& name);
  void SkipContinued();
  int Index(const ObjToken& t, std::size_t count, const char* invalid) const;
  void ExpectInteger(ObjToken& t, const char* message);

  void Finish();
  Group* Create(const std::string& name, int parent, bool mesh);
  Group* EnsureMeshGroup(const char* name);
  void SplitForLayout(bool withTexCoords, bool withNormals);

  Bab_ImportTarget& target_;
  ObjTokenizer& tokens_;
  Bab_MaterialTarget* materials_;
  Bab_MaterialSource* materialNames_;
  // The mesh group that takes the next polygon, or null when the next face or usemtl has to make
  // one. File and object groups are never put here.
  Group* current_ = nullptr;
  // Goes into each new polygon. It stays in force across g and o statements, which don't reset it.
  int material_ = 0;
  int fileGroup_ = -1;
  int object_ = -1;
  // Parent of mesh groups made without a g statement: the file's group at first, then the latest
  // object.
  int defaultParent_ = -1;
  ObjLists lists_;
  std::vector<std::string> libraries_;
  std::vector<float> numbers_;
  std::vector<unsigned long> points_;
  std::vector<unsigned> texCoords_;
  std::vector<unsigned> normals_;
  std::string text_;
};

// Takes null, which the two tests below do not, so it has to be asked first for a parent that may
// be missing.
bool HasPolygons(const Group* g) { return g && !g->polygonStarts->items.empty(); }
bool HasTexCoordSet(const Group* g) {
  return g->GetCornerIndices() && !g->GetCornerIndices()->texCoordStarts.empty();
}
bool HasNormalSet(const Group* g) { return g->GetCornerIndices() && !g->GetCornerIndices()->normalStarts.empty(); }

void AppendTexCoordPolygon(CornerIndexList& list, const std::vector<unsigned>& indices) {
  // The start is noted before the corners go in: two triangles give starts 0 and 3 over six
  // corners.
  list.texCoordStarts.push_back(unsigned(list.texCoordCorners.size()));
  list.texCoordCorners.insert(list.texCoordCorners.end(), indices.begin(), indices.end());
}

void ObjGroupBuilder::Finish() {
  // A name can still be empty here after a g without a name, or for a group that a face made by
  // itself.
  if (current_ && current_->name.empty()) current_->name = kUnnamed;
  current_ = nullptr;
}

Group* ObjGroupBuilder::Create(const std::string& name, int parent, bool mesh) {
  Finish();
  // The count is the index one past the last group; selecting it makes the new group that GetGroup
  // then returns.
  const int id = target_.GetGroupCount();
  target_.SelectGroup(id);
  Group* g = target_.GetGroup(id);
  g->name = name;
  g->parentId = parent;
  // Only mesh groups get corner lists and become current. AddPolygon uses the lists without a null
  // test, so it relies on this.
  if (mesh) {
    g->SetCornerIndices(new CornerIndexList);
    current_ = g;
  }
  return g;
}

Group* ObjGroupBuilder::EnsureMeshGroup(const char* name) {
  if (!current_) Create(name, defaultParent_, true);
  return current_;
}

void ObjGroupBuilder::Read(const std::string& fileName) {
  target_.BeginImport();
  current_ = nullptr;
  material_ = 0;
  object_ = -1;
  fileGroup_ = Create(fileName, -1, false)->id;
  defaultParent_ = fileGroup_;
  ObjToken t;
  // Progress and the cancel key are looked at every hundredth statement; a cancel leaves the loop
  // as an exception.
  for (std::uint32_t statements = 1;; ++statements) {
    if (statements % 100 == 0) {
      StatusSetProgress(std::int32_t(tokens_.Position()));
      PollUserCancel();
    }
    do tokens_.NextToken(t);
    while (t.kind == ObjToken::EndOfLine);
    if (t.kind == ObjToken::EndOfFile) break;
    if (t.Is('#')) {
      tokens_.SkipLine();
    } else if (t.kind != ObjToken::Word) {
      tokens_.ObjFormatError("Unexpected token in .obj file");
    } else {
      Statement(t);
    }
  }
  Finish();
}

void ObjGroupBuilder::Statement(const ObjToken& keyword) {
  const std::string_view k = keyword.text;
  if (k == "v") {
    Numbers(lists_.points, 3, "Not enough space coordinates in vertex in .obj file", true);
  } else if (k == "vn") {
    Numbers(lists_.normals, 3, "Not enough coordinates in normal vertex in .obj file", true);
  } else if (k == "vt") {
    Numbers(lists_.texCoords, 2, "Not enough coordinates in texture vertex in .obj file", true);
  } else if (k == "f") {
    Face(false);
  } else if (k == "fo") {
    Face(true);
  } else if (k == "o") {
    tokens_.RestOfLine(text_, true);
    Finish();
    // No mesh group is current after this. In a file with "o Box" and then a face, the face makes
    // an unnamed mesh group below Box, while "g side" makes side below Box.
    object_ = Create(text_, fileGroup_, false)->id;
    defaultParent_ = object_;
  } else if (k == "g") {
    tokens_.RestOfLine(text_, true);
    Create(text_, object_ >= 0 ? object_ : fileGroup_, true);
  } else if (k == "usemtl") {
    tokens_.RestOfLine(text_, true);
    UseMaterial(text_);
  } else if (k == "mtllib") {
    tokens_.RestOfLine(text_, true);
    if (!text_.empty()) libraries_.push_back(text_);
  } else {
    SkipContinued();
  }
}

void ObjGroupBuilder::SkipContinued() {
  // A line ending in a backslash goes on in the next one, which must be skipped too, or its
  // numbers would be taken for the start of a statement and refused.
  tokens_.RestOfLine(text_, true);
  while (!text_.empty() && text_.back() == '\\') tokens_.RestOfLine(text_, true);
}

void ObjGroupBuilder::Numbers(std::vector<float>& out, std::size_t least, const char* tooFew, bool third) {
  numbers_.clear();
  ObjToken t;
  while (tokens_.NextStatementToken(t)) {
    if (t.kind != ObjToken::Integer && t.kind != ObjToken::Real) tokens_.ObjFormatError("Expected number in .obj file");
    numbers_.push_back(float(t.realValue));
  }
  // Must come before the fixed indexing below, which needs at least two numbers.
  if (numbers_.size() < least) tokens_.ObjFormatError(tooFew);
  out.push_back(numbers_[0]);
  out.push_back(numbers_[1]);
  // A missing third number becomes 0 and a fourth is dropped: "vt 0.5 0.25" stores 0.5, 0.25, 0.
  // All callers ask for the third, so each list has three floats per entry, which Face relies on
  // when it divides by 3.
  if (third) out.push_back(numbers_.size() > 2 ? numbers_[2] : 0.0f);
}

void ObjGroupBuilder::UseMaterial(const std::string& name) {
  EnsureMeshGroup(kUnnamed);
  if (!materials_ || !materialNames_) {
    material_ = -1;
    return;
  }
  // An unknown name gives an index at or past the count. With two materials that is 2, the place
  // the added one then takes.
  material_ = materials_->FindMaterialIndex(name);
  if (material_ >= materialNames_->GetMaterialCount()) {
    Bab_Material added;
    added.name = name;
    materials_->AddMaterial(added);
  }
}

// Positive indices count from 1, negative ones back from the last entry read.
int ObjGroupBuilder::Index(const ObjToken& t, std::size_t count, const char* invalid) const {
  // With 8 entries, 1 gives 0, 8 gives 7, -1 gives 7 and -8 gives 0, while 0, 9 and -9 are
  // refused. The wider type keeps the sums from overflowing.
  const long long i = t.intValue > 0 ? (long long)t.intValue - 1 : (long long)count + t.intValue;
  if (t.intValue == 0 || i < 0 || i >= (long long)count) tokens_.ObjFormatError(invalid);
  return int(i);
}

void ObjGroupBuilder::ExpectInteger(ObjToken& t, const char* message) {
  if (!tokens_.NextStatementToken(t) || t.kind != ObjToken::Integer) tokens_.ObjFormatError(message);
}

void ObjGroupBuilder::Face(bool pointsAndNormalsOnly) {
  points_.clear();
  texCoords_.clear();
  normals_.clear();
  // The counts are those at this statement, so a face can refer only to entries that stand before
  // it in the file.
  const std::size_t pointCount = lists_.points.size() / 3;
  const std::size_t normalCount = lists_.normals.size() / 3;
  const std::size_t texCount = lists_.texCoords.size() / 3;
  ObjToken t;
  bool more = tokens_.NextStatementToken(t);
  while (more) {
    // Each turn starts with a corner's point index already in t. An f corner may be "1", "1/2",
    // "1//3" or "1/2/3"; an fo corner may be "1" or "1/3", the second number being a normal.
    if (t.kind != ObjToken::Integer) tokens_.ObjFormatError("Expected integer coordinate index");
    points_.push_back(static_cast<unsigned long>(Index(t, pointCount, "Invalid vertex' index")));
    more = tokens_.NextStatementToken(t);
    // The token read ahead is already the next corner's point index, so the loop goes on without
    // reading another.
    if (!more || t.kind == ObjToken::Integer) continue;
    if (!t.Is('/')) tokens_.ObjFormatError("Expected slash in coordinate list");
    if (pointsAndNormalsOnly) {
      ExpectInteger(t, "Expected integer in normal list");
      normals_.push_back(unsigned(Index(t, normalCount, "Invalid normal's' index")));
    } else {
      if (!tokens_.NextStatementToken(t)) tokens_.ObjFormatError("Expected integer in texture list");
      // An integer after the first slash is the texture index; otherwise t must be the second
      // slash of "1//3".
      if (t.kind == ObjToken::Integer) {
        texCoords_.push_back(unsigned(Index(t, texCount, "Invalid UV's' index")));
        more = tokens_.NextStatementToken(t);
        if (!more || t.kind == ObjToken::Integer) continue;
      }
      if (!t.Is('/')) tokens_.ObjFormatError("Expected slash in coordinate list");
      ExpectInteger(t, "Expected integer normal index");
      normals_.push_back(unsigned(Index(t, normalCount, "Invalid normal's' index")));
    }
    more = tokens_.NextStatementToken(t);
    if (more && t.kind != ObjToken::Integer) tokens_.ObjFormatError("Expected slash in coordinate list");
  }
  AddPolygon(!pointsAndNormalsOnly);
}

void ObjGroupBuilder::SplitForLayout(bool withTexCoords, bool withNormals) {
  Group* g = current_;
  // Keeps a group's f faces alike, all or none with texture coordinates and all or none with
  // normals, so that its corner lists stay in step with its polygons. A group without polygons
  // takes any layout.
  if (!HasPolygons(g) || (HasTexCoordSet(g) == withTexCoords && HasNormalSet(g) == withNormals)) return;
  Group* parent = g->parentId >= 0 ? target_.GetGroup(g->parentId) : nullptr;
  if (HasPolygons(parent) && HasTexCoordSet(parent) == withTexCoords && HasNormalSet(parent) == withNormals) {
    // Goes back to the group split from: textured faces in A, then plain ones in a child B, then
    // textured ones again land in A.
    current_ = parent;
    return;
  }
  // When the parent holds polygons the new group becomes a sibling of the current one, so that
  // repeated changes of layout don't nest deeper each time.
  Group* base = HasPolygons(parent) ? parent : g;
  // Base "side" with "red" as the last material in the list gives "side_red", and an unnamed base
  // gives "red". The base may not have passed through Finish yet, so an empty name counts as
  // unnamed too.
  std::string name = base->name == kUnnamed || base->name.empty() ? std::string() : base->name + "_";
  if (materialNames_ && materialNames_->GetMaterialCount() > 0)
    name += materialNames_->GetMaterialName(materialNames_->GetMaterialCount() - 1);
  if (name.empty()) name = kUnnamed;
  const int parentId = base->id;
  Create(name, parentId, true);
}

void ObjGroupBuilder::AddPolygon(bool checkLayout) {
  const std::size_t n = points_.size();
  // Corners must carry texture coordinates all or not at all: "1/1 2 3/3" has three points but two
  // coordinates and is refused. The same holds for normals.
  if (!texCoords_.empty() && texCoords_.size() != n) tokens_.ObjFormatError("Polygon's coordinates/UVs mismatch");
  if (!normals_.empty() && normals_.size() != n) tokens_.ObjFormatError("Polygon's coordinates/normals mismatch");
  // A statement without references makes no polygon.
  if (n == 0) return;
  // May change current_, so the group is fetched only afterwards. Faces from fo skip this and go
  // into the current group whatever its layout.
  if (checkLayout && current_) SplitForLayout(!texCoords_.empty(), !normals_.empty());
  Group* g = EnsureMeshGroup("");
  g->AddPolygon(points_, Bab_ARGB{255, 255, 255, 255}, material_);
  CornerIndexList* corners = g->GetCornerIndices();
  if (!texCoords_.empty()) AppendTexCoordPolygon(*corners, texCoords_);
  if (!normals_.empty()) corners->AppendPolygon(int(normals_.size()), normals_.data());
}

// Binary data (an IFF form such as a FACT file) is not text, whatever its
// first bytes spell.
bool LooksLikeText(Atlas::Strm_Stream& stream) {
  char head[512];
  const std::uint32_t n = std::min<std::uint32_t>(sizeof head, stream.GetSize());
  stream.Read(head, n);
  // Only the first line counts, and at most 512 bytes of it. An empty stream passes here, but
  // Probe then refuses it for want of a first token.
  for (std::uint32_t i = 0; i < n && head[i] != '\n' && head[i] != '\r'; ++i) {
    // Unsigned, so that bytes from 0x80 up, as in accented names, are not taken for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(head[i]);
    if ((c < 0x20 && c != '\t' && c != '\v' && c != '\f') || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

bool Fm_OBJImporter::Probe(Atlas::Strm_Stream& stream) {
  {
    Atlas::Strm_PositionGuard start(stream, 0);
    if (!LooksLikeText(stream)) return false;
  }
  // The first guard has ended with its block, so the tokenizer starts again from the beginning and
  // not after the bytes just examined.
  Atlas::Strm_PositionGuard start(stream, 0);
  ObjTokenizer tokens;
  tokens.Open(stream);
  ObjToken t;
  do tokens.NextToken(t);
  while (t.kind == ObjToken::EndOfLine);
  return t.kind == ObjToken::Word || t.Is('#');
}

void Fm_OBJImporter::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  const ImportSettings& settings = ImportSettingsGet();
  StatusHandle status;
  PhaseHandle phase;
  StatusScopeNew(status, settings.importSourceName.c_str(), 60);
  StatusScopeNewB(phase, "Reading File", "Bytes", 0, std::int32_t(stream.GetSize()), 60);
  ObjTokenizer tokens;
  tokens.Open(stream);
  ObjGroupBuilder builder(target, tokens);
  builder.Read(settings.importSourceName);
  // The reading phase is closed before the building phase opens, so that progress is counted
  // against the new total of 5.
  StatusScopeReleaseB(phase);

  PhaseHandle building;
  StatusScopeNewB(building, "Building Groups", "", 0, 5, 60);
  const auto step = [](std::int32_t n) {
    StatusSetProgress(n);
    PollUserCancel();
  };
  // The callback lets the distribution report progress and be cancelled; the last two of the five
  // steps are counted here.
  DistributeObjLists(target, builder.Lists(), step);
  PruneObjGroups(target);
  step(4);
  // Read after the faces, when the materials named by usemtl are already in the target.
  ReadMaterialLibrary(target, settings.importSourcePath, builder.Libraries());
  step(5);
  target.EndImport();
}

}  // namespace BabelLib
