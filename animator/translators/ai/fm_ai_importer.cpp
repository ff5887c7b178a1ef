#include "animator/translators/ai/fm_ai_importer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/group.h"
#include "animator/translators/mesh/face_triangulation.h"
#include "animator/translators/model_import_dialog_services.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_status.h"
#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/art_translator.h"
#include "animator/vectorart/triangulation.h"
#include "base/env_exception.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

using AType = VUZ::ObjectType<VUZ::AObject>;
using DType = VUZ::ObjectType<VUZ::DObject>;

constexpr std::int32_t kRefreshTicks = 60;
const Bab_ARGB kWhite{255, 255, 255, 255};

// Set by a probe that met PDF art under an art file's name, with the path it
// was made for: only the import of that file fails with it, and every probe
// replaces it, so a file another importer took leaves nothing behind.
struct PendingProbeMessage {
  std::string path;
  std::string text;
};
std::optional<PendingProbeMessage> gPendingProbeMessage;
long gSurfaceCounter = 0;

bool EndsWithNoCase(const std::string& name, const char* end) {
  const std::string e(end);
  if (name.size() < e.size()) return false;
  return std::equal(e.begin(), e.end(), name.end() - e.size(),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

const char* LabelOf(int type) {
  switch (type) {
    case AType::kDiscretizedPath: return "Path";
    case AType::kSurface: return "Surface";
    case AType::kGroup: return "Group";
    case AType::kLayer: return "Layer";
    case AType::kDocument: return nullptr;  // the import file's name
    case 6: return "Unknown";
    default: return "Invalid";
  }
}

template <class T, class Counts> int CountObjects(const VUZ::Object<T>* object, Counts counts) {
  if (!object) return 0;
  if (counts(object->type())) return 1;
  const auto* group = dynamic_cast<const VUZ::Group<T>*>(object);
  if (!group) return 0;
  int n = 0;
  for (auto i = group->back(); i != group->infront(); ++i) n += CountObjects(i->get(), counts);
  return n;
}

// A status entry named after the file with one progress phase on it.
struct ImportPhase {
  StatusScope status;
  PhaseScope phase;
  ImportPhase(const char* title, const char* unit, std::int32_t maximum)
      : status(ImportSettingsGet().importSourceName.c_str(), kRefreshTicks),
        phase(title, unit, 0, maximum, kRefreshTicks) {}
};

// The parse reports percentages; the reading phase counts bytes.
std::int32_t gReadingBytes = 0;

bool ProgressHook(std::int32_t stage, std::uint32_t value) {
  if (stage == 0) {
    StatusSetProgress(static_cast<std::int32_t>(std::int64_t(gReadingBytes) * std::min(value, 100u) / 100));
    PollUserCancel();
  } else if (stage == 1 && (value == DType::kPath || value == DType::kCompoundPath || value == DType::kClippingMask)) {
    StatusAdvanceProgress();
    PollUserCancel();
  }
  return false;
}

// A material of its own for one path (with its stroke width) or surface.
int NewMaterial(Bab_ImportTarget& target, const VUZ::Color& color, std::optional<double> lineWidth = {}) {
  auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target);
  auto* list = dynamic_cast<Bab_MaterialSource*>(&target);
  if (!materials || !list) return -1;
  const int index = list->GetMaterialCount();
  materials->AddMaterial(Bab_Material());
  // The parser's marker for a colour it could not read is negative.
  auto channel = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
  if (Bab_Material* m = materials->GetMaterial(index)) {
    m->diffuseColor = {1.0f, channel(color.red), channel(color.green), channel(color.blue)};
    if (lineWidth) m->lwdhValue = float(*lineWidth);
  }
  return index;
}

int VertexCount(const GroupSpace::Group& group) { return static_cast<int>(group.points->items.size()); }

void AddVertex(GroupSpace::Group& group, int k, float x, float y) {
  group.SetPoint(k, {x, y, 0.0f});
  group.SetNormal(k, {0.0f, 0.0f, -1.0f});
  group.SetTexCoord(k, {x, y, 0.0f});
}

// Appends a hull's points as one prepared loop; their number, 0 when fewer
// than three remain.
int AppendHull(TriangulationInput& input, const VUZ::APolyHull& hull, bool reverse) {
  std::vector<TriangulationPoint> loop;
  loop.reserve(hull.numSegments());
  for (const VUZ::PathPoint& p : hull.pathPoints()) loop.push_back({p.point.x, p.point.y});
  OutlineClean2D(loop);
  if (loop.size() < 3) return 0;
  if (reverse) std::reverse(loop.begin(), loop.end());
  input.points.insert(input.points.end(), loop.begin(), loop.end());
  return static_cast<int>(loop.size());
}

}  // namespace

Fm_AI_Importer::Fm_AI_Importer() {
  MeshImportOptions& o = meshImportOptions;
  o.FlipAxis = o.ExchangeAxis = o.CalcNormals = o.HierarchyMode = o.SeparateMode = 0;
  o.InvertNormals = false;
  o.Chk_WeldVertices = o.Chk_RemoveNonPlanar = o.Chk_RemoveDblSide = o.Chk_RemoveOrphan = false;
  o.Chk_FixWind = o.Chk_BreakConcaveQuads = o.Chk_BreakNonPlanarQuads = false;
  o.Chk_ReportProbs = false;
  o.artFlatness = 0.5f;
}

void Fm_AI_Importer::GetFileTypes(std::vector<std::uint32_t>& types) const {
  Bab_Importer::GetFileTypes(types);
  types.push_back(Atlas::MakeFourCC("EPSP"));
}

void Fm_AI_Importer::RegisterFileTypes() {
  const std::uint32_t creator = Atlas::MakeFourCC("????");
  Atlas::FS_RegisterFileType(kFormatCode, "eps", creator);
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("EPSP"), "eps", creator);
}

bool Fm_AI_Importer::Probe(Atlas::Strm_Stream& stream) {
  gPendingProbeMessage.reset();
  Atlas::Strm_PositionGuard back(stream);
  const std::uint64_t length = stream.GetSize();
  if (length < 10) return false;
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(length, 255)), ' ');
  stream.SetPosition(0);
  stream.Read(text.data(), static_cast<std::int32_t>(text.size()));
  std::replace(text.begin(), text.end(), '\0', ' ');
  if (text.find("%!PS-Adobe") != std::string::npos) return true;
  if (text.find("%PDF-") == std::string::npos) return false;
  const std::string& name = ImportSettingsGet().importSourceName;
  for (const char* extension : {".ai", ".eps"}) {
    if (!EndsWithNoCase(name, extension)) continue;
    gPendingProbeMessage = PendingProbeMessage{ImportSettingsGet().importSourcePath,
                                               std::string("It's PDF file saved with ") + extension +
                                                   " extension. Please re-save it as a native .ai (or .eps) file"};
    return true;
  }
  return false;
}

double ArtAngleTolerance(float q) {
  const float a = q > 1 ? 1 / q : 1 + 4 * (1 - q);
  return double(a) * 0.017453293;
}

void Fm_AI_Importer::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) {
  if (gPendingProbeMessage) {
    const PendingProbeMessage pending = std::move(*gPendingProbeMessage);
    gPendingProbeMessage.reset();
    if (pending.path == ImportSettingsGet().importSourcePath) throw Bab_FormatErrorX(pending.text.c_str());
  }
  VUZ::progressCallback = ProgressHook;
  VUZ::Parser parser(ImportSettingsGet().importSourcePath);
  if (!parser.issues().empty()) throw Bab_FormatErrorX(parser.issues().front().c_str());

  // The art lives in the library's id spaces until this import is done with it.
  struct Release {
    VUZ::Id<VUZ::DObject> parsed;
    VUZ::Id<VUZ::AObject> translated;
    ~Release() { VUZ::releaseArt(parsed, translated); }
  } art;
  {
    gReadingBytes = static_cast<std::int32_t>(std::min<std::uint64_t>(stream.GetSize(), INT32_MAX));
    ImportPhase reading("Reading Document", "Bytes", gReadingBytes);
    art.parsed = parser.parse(VUZ::ParseOptions());
  }
  const auto& ignored = parser.stats().ignoredStats();
  if (!ignored.empty()) {
    std::vector<std::string> kinds;
    for (const VUZ::IgnoredEntry& e : ignored)
      if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end()) kinds.push_back(e.kind);
    if (ModelImportDialogServices* dialogs = ModelImportDialogs::Get())
      if (!dialogs->ConfirmIgnoredArt(kinds)) return;
  }
  if (art.parsed == VUZ::Id<VUZ::DObject>::NullId) throw Bab_FormatErrorX("Incompatible file format");
  const auto* document = VUZ::deref_cast<VUZ::Document<VUZ::DObject>>(art.parsed);
  if (!document || document->type() != DType::kDocument || document->numberOfChildren() == 0) return;

  VUZ::TranslateOptions translateOptions;
  translateOptions.sampleMethod = VUZ::TranslateOptions::AdaptiveDistanceAngle;
  translateOptions.keepLinesStraight = false;
  translateOptions.sampleDensity = 1.0;
  translateOptions.distanceTolerance = 0.2;
  if (!options.skipOptionsDialog)
    if (ModelImportDialogServices* dialogs = ModelImportDialogs::Get())
      if (!dialogs->ImportOptionsForArt(*this, options.fileCount)) throw User_KeyCancelX();
  translateOptions.angleTolerance = ArtAngleTolerance(meshImportOptions.artFlatness);

  {
    const int count = CountObjects<VUZ::DObject>(document, [](int t) {
      return t == DType::kPath || t == DType::kCompoundPath || t == DType::kClippingMask;
    });
    ImportPhase translating("Translating Document", "Object", count);
    VUZ::Translator translator;
    art.translated = translator.translate(art.parsed, translateOptions);
    // Geometry diagnostics go to standard error and never stop the import.
    for (const std::string& issue : translator.stats().issues()) std::fprintf(stderr, "%s\n", issue.c_str());
  }
  if (art.translated == VUZ::Id<VUZ::AObject>::NullId) throw Bab_FormatErrorX("Translate Error");

  groupStack_.clear();
  target.BeginImport();
  {
    const int count = CountObjects<VUZ::AObject>(art.translated.get(), [](int t) {
      return t == AType::kDiscretizedPath || t == AType::kSurface;
    });
    ImportPhase building("Creating Polygons", "Object", count);
    try {
      BuildGroup(target, art.translated.get());
    } catch (...) {
      groupStack_.clear();
      throw;
    }
  }
  ArtRemoveExtraGroups(target);
  target.EndImport();
}

void Fm_AI_Importer::BuildGroup(Bab_ImportTarget& target, const VUZ::Object<VUZ::AObject>* object) {
  if (!object) throw Bab_FormatErrorX("Invalid file");
  const int id = target.GetCurrentGroup() + 1;
  target.SelectGroup(id);
  GroupSpace::Group* group = target.GetGroup(id);
  if (!group) return;
  const char* label = LabelOf(object->type());
  group->name = !object->getName().empty() ? object->getName()
                : label                     ? std::string(label)
                                            : ImportSettingsGet().importSourceName;
  if (!groupStack_.empty())
    if (GroupSpace::Group* parent = target.GetGroup(groupStack_.back().groupId)) group->parentId = parent->id;

  if (const auto* container = dynamic_cast<const VUZ::Group<VUZ::AObject>*>(object)) {
    groupStack_.push_back({id, 0, 0});
    for (auto i = container->back(); i != container->infront(); ++i) BuildGroup(target, i->get());
    groupStack_.pop_back();
  } else if (const auto* path = dynamic_cast<const VUZ::ADiscretizedPath*>(object)) {
    StatusAdvanceProgress();
    PollUserCancel();
    AddLines(target, *path);
  } else if (const auto* surface = dynamic_cast<const VUZ::ASurface*>(object)) {
    StatusAdvanceProgress();
    PollUserCancel();
    AddFacets(target, *surface);
    if (GroupSpace::Group* built = target.GetGroup(id); !built || VertexCount(*built) == 0) {
      target.RemoveGroup(id);
      target.SelectGroup(id - 1);
    }
  }
}

void Fm_AI_Importer::AddLines(Bab_ImportTarget& target, const VUZ::ADiscretizedPath& path) {
  const int material = NewMaterial(target, path.getStrokeColor(), path.getStrokeWidth());
  GroupSpace::Group* group = target.GetGroup(target.GetCurrentGroup());
  if (!group) return;
  int k = 0;
  float lastX = 0, lastY = 0;
  for (const VUZ::PathPoint& p : path.pathPoints()) {
    const float x = float(p.point.x), y = float(p.point.y);
    if (k > 0 && std::fabs(x - lastX) < 0.00001f && std::fabs(y - lastY) < 0.00001f) continue;
    AddVertex(*group, k, x, y);
    if (k > 0) group->AddPolygon({static_cast<unsigned long>(k - 1), static_cast<unsigned long>(k)}, kWhite, material);
    lastX = x, lastY = y;
    ++k;
  }
  NameGroup(target, "Path", false);
}

void Fm_AI_Importer::AddFacets(Bab_ImportTarget& target, const VUZ::ASurface& surface) {
  std::printf("%ld. numHulls = %ld\n", ++gSurfaceCounter, long(surface.numHulls()));
  const int material = NewMaterial(target, surface.getFillColor());
  TriangulationInput input;
  for (unsigned h = 0; h < surface.numHulls(); ++h) {
    if (h == 0) {
      const int n = AppendHull(input, surface[0], false);
      if (n == 0) {
        std::printf("Outer Loop is too small\n");
        return;
      }
      for (int i = 0; i < n; ++i) input.outer.push_back(i);
      continue;
    }
    const int s = static_cast<int>(input.points.size());
    const int n = AppendHull(input, surface[h], true);
    if (n == 0) {
      std::printf("Inner Loop is too small\n");
      continue;
    }
    auto& hole = input.holes.emplace_back();
    for (int i = 0; i < n; ++i) hole.push_back(s + i);
  }
  if (input.points.size() <= 2) {
    std::printf("invalid outer loop (%ld points)\n", long(input.points.size()));
  } else if (GroupSpace::Group* group = target.GetGroup(target.GetCurrentGroup())) {
    const int c = VertexCount(*group);
    TriangulationOutput output;
    TriangulatePolygon(input, output, true);
    for (std::size_t i = 0; i < output.points.size(); ++i)
      AddVertex(*group, c + int(i), float(output.points[i].x), float(output.points[i].y));
    const int v = VertexCount(*group);
    for (const auto& t : output.triangles) {
      for (std::int32_t corner : t)
        if (corner < 0 || c + corner >= v) throw Bab_FormatErrorX("Triangulation Error");
      group->AddPolygon({static_cast<unsigned long>(c + t[2]), static_cast<unsigned long>(c + t[1]),
                         static_cast<unsigned long>(c + t[0])},
                        kWhite, material);
    }
  }
  NameGroup(target, "Surface", true);
}

void Fm_AI_Importer::NameGroup(Bab_ImportTarget& target, const char* kind, bool surface) {
  GroupSpace::Group* group = target.GetGroup(target.GetCurrentGroup());
  if (!group || VertexCount(*group) == 0 || group->name.starts_with("Path") || groupStack_.empty()) return;
  int& count = surface ? groupStack_.back().surfaceCount : groupStack_.back().pathCount;
  group->name = std::string(kind) + " " + std::to_string(++count);
}

void ArtRemoveExtraGroups(Bab_ImportTarget& target) {
  const int count = target.GetGroupCount();
  PhaseScope phase("Removing Extra Effectors", "Group", 0, count, kRefreshTicks);
  // Direct child counts kept here as groups go: asking the target for each
  // group walks all groups, which made a drawing of many paths quadratic.
  std::unordered_map<int, int> children;
  for (int id = 0; id < count; ++id)
    if (GroupSpace::Group* group = target.GetGroup(id)) ++children[group->parentId];
  int removed = 0;
  std::vector<int> doomed;
  for (int id = 0; id < count; ++id) {
    GroupSpace::Group* group = target.GetGroup(id);
    if (!group) continue;
    const auto own = children.find(group->id);
    const int direct = own == children.end() ? 0 : own->second;
    if (VertexCount(*group) > 0 || direct >= 2) continue;
    // Its children move up to its parent.
    children[group->parentId] += direct - 1;
    if (id < count - 1)
      if (GroupSpace::Group* next = target.GetGroup(id + 1))
        if (id == removed || next->name.find("Layer") != std::string::npos) next->name = group->name;
    doomed.push_back(id);
    ++removed;
  }
  target.RemoveGroups(doomed);
}

}  // namespace BabelLib
