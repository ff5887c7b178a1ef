#pragma once
// The radiosity scene text the outside solver reads: the solver options,
// where it writes its solution, every exported light and group.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "animator/interchange/radiosity/radiosity_scene_facts.h"
#include "base/token_file.h"

namespace Atlas {
class FS_Locator;
class FS_SafeSave;
class Strm_Stream;
}  // namespace Atlas
struct RadiositySettings;

// The scene's reals: six decimals, trailing zeros dropped but one kept after
// the point, -0.0 as 0.0.
std::string RadiosityRealText(double value);

class RadiositySceneWriter {
 public:
  // Lets a test put a failing stream between the writer and the file.
  using StreamWrap = std::function<std::unique_ptr<Atlas::Strm_Stream>(Atlas::Strm_Stream&)>;

  RadiositySceneWriter();
  ~RadiositySceneWriter();
  // Writes into a file beside the scene file, which takes its place at
  // Commit; dropped without Commit, the earlier scene file stays.
  void Open(const Atlas::FS_Locator& file, const StreamWrap& wrap = {});
  void Commit();

  void BeginBlock(const char* keyword);
  void EndBlock();
  void WriteWordItem(const char* keyword, const char* word);
  void WriteIntItem(const char* keyword, std::int32_t value);
  void WriteFloatItem(const char* keyword, float value);
  void WriteDoubleItem(const char* keyword, double value);
  void WriteTriple(const char* keyword, const RadiosityRGB& values);
  void WriteTriple(const char* keyword, const double values[3]);
  // Quoted; a name the quotes cannot carry (a double quote, a backslash, a
  // control character) in the hexadecimal form.
  void WriteNameItem(const std::string& name, bool hex = false);
  void WriteMatrix(const char* keyword, const Atlas::Matrix4& matrix);
  void WriteFileBlock(const Atlas::FS_Locator& file);
  void WriteVectorBlock(const char* keyword, const std::vector<double>& xyz);
  void WriteColorBlock(const std::vector<std::array<float, 4>>& colours);
  void WritePolyColors(const std::vector<std::array<std::uint8_t, 3>>& palette);
  void WritePolygons(const RadiosityMeshFacts& mesh, const std::vector<std::array<std::uint8_t, 3>>* palette);
  void WriteMesh(const RadiosityMeshFacts& mesh);
  void WriteGroupMesh(const RadiosityMeshFacts& mesh, const std::vector<std::array<std::uint8_t, 3>>* palette,
                      const RadiosityGroupFacts* withFile);
  void WriteLightPrimitive(const RadiosityLightFacts& light);
  void WriteGroupGeometry(const RadiosityGroupFacts& group);
  void Comment(const char* text);
  void Empty();

 private:
  void Indent();
  void Line(const std::string& text);
  void Item(const char* keyword, const std::string& value);

  std::unique_ptr<Atlas::FS_SafeSave> save_;
  std::unique_ptr<Atlas::Strm_Stream> wrapped_;
  std::unique_ptr<TokenFile> writer_;
  std::int32_t depth_ = 0;
  std::uint8_t lineEnd_ = 0;
};

// Checks the settings, writes the scene and readies the read-back for the
// solver's new solution; false (after its alert) when nothing was written.
// The settings are the caller's copy, changed in place.
bool RadiosityWriteScene(RadiositySettings& settings, const Atlas::FS_Locator& file);
bool RadiosityWriteSceneWith(RadiositySettings& settings, const Atlas::FS_Locator& file, RadiositySceneFacts& facts,
                             const RadiositySceneWriter::StreamWrap& wrap = {});
