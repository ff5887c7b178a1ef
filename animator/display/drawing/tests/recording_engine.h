/*
 * Stands in for a display engine so that tests can inspect what drawing code asked for. Setters
 * write public fields that the matching getters return, while drawing calls append to vectors or
 * replace the last copied array. A test presets the fields, runs the drawing code against the base
 * interface and then reads the same fields directly. No method here empties the histories, so they
 * build up over the life of the object.
 */
#pragma once
// A display engine double that records the calls the drawer makes and does
// nothing else: modes are stored and read back, faces are culled by a test
// the fixture chooses.
#include <functional>
#include <string>
#include <vector>

#include "animator/views/TriD/trid_engine.h"

namespace drawer_test {

using namespace Engine3D;

// One array draw; count is in primitives, not indices, and indices stays empty when the draw came
// without an index list.
struct ArrayDraw {
  int kind;
  int count;
  std::vector<std::uint32_t> indices;
};

class RecordingEngine : public TriD_Engine {
 public:
  RecordingEngine() : TriD_Engine(nullptr) {}
  // Released here because virtual calls made during this destructor still reach this class's
  // overrides; once the base destructor runs they no longer do.
  ~RecordingEngine() override { ReleaseAllTextures(); }

  int cullMode = 1, shadingMode = 1, depthFunction = 6;
  int coordinateSpace = 0, blendMode = 0;
  bool texturing = false, fog = false;
  Fcolor colour;  // the current colour
  // These metrics stay zero until a test sets them, so text measures as having no width or height
  // by default.
  float textWidthPerCharacter = 0, ascent = 0, descent = 0, leading = 0;
  std::vector<std::string> texts;  // drawn with DrawText
  float lineWidth = 1.0f;
  // Immediate vertices, normals, colours and mode changes are not logged here, so this list alone
  // can't show their order relative to the entries it holds.
  std::vector<std::string> calls;          // primitive and array calls in order
  std::vector<int> primitives;             // kinds begun
  // Vertices of successive primitives run on in one list with no boundary between them.
  std::vector<Engine3D::Fxyz> vertices;              // immediate vertices
  std::vector<ArrayDraw> draws;            // array draws
  std::vector<Fcolor> colours;             // SetColor and SetColor4
  // Counts immediate normals only; arrays of normals are counted in normalArrays.
  int normalCalls = 0;
  // Each normal sent with the number of vertices sent before it.
  std::vector<std::pair<std::size_t, Engine3D::Fxyz>> normalsSent;
  int normalArrays = 0;
  // The last three-float arrays handed over, copied: positions, normals and
  // each unit's texture coordinates.
  std::vector<float> vertexArray, normalArray;
  // Indexed by texture unit; a unit that was skipped holds an empty vector.
  std::vector<std::vector<float>> texCoords;
  // Takes position, normal and cull mode. The default culls nothing. A replacement must be
  // callable, since invoking an empty std::function throws.
  std::function<bool(const Engine3D::Fxyz&, const Engine3D::Fxyz&, int)> culled = [](const Engine3D::Fxyz&, const Engine3D::Fxyz&, int) { return false; };
  Fmat44 model;
  // Counts each SetModelMatrix call, even one that sets the matrix already held.
  int modelSets = 0;
  TriD_CameraRecord camera;

  int GetCullMode() override { return cullMode; }
  void SetCullMode(int mode) override { cullMode = mode; }
  int GetShadingMode() override { return shadingMode; }
  void SetShadingMode(int mode) override { shadingMode = mode; }
  int GetDepthFunction() override { return depthFunction; }
  void SetDepthFunction(int f) override { depthFunction = f; }
  float GetLineWidth() override { return lineWidth; }
  void SetLineWidth(float w) override { lineWidth = w; }
  void BeginPrimitive(int kind) override { primitives.push_back(kind), calls.push_back("begin " + std::to_string(kind)); }
  void EndPrimitive() override { calls.push_back("end"); }
  void Vertex3(float x, float y, float z) override { vertices.push_back({x, y, z}); }
  // The indices are copied, so the record stays valid after the caller's buffer changes or goes
  // away.
  void DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) override {
    ArrayDraw d{kind, n, {}};
    if (indices) {
      // Turns the primitive count into an index count: kind 3 with n = 2 copies 2 * 3 = 6 indices.
      // Kinds other than 1, 2 and 3 are read as four indices each, so the caller's buffer must
      // hold at least that many.
      const int per = kind == 1 ? 1 : kind == 2 ? 2 : kind == 3 ? 3 : 4;
      d.indices.assign(indices, indices + n * per);
    }
    draws.push_back(d);
    calls.push_back("draw " + std::to_string(kind) + " " + std::to_string(n));
  }
  void SetColor(const Fcolor& c) override { colours.push_back(c), colour = c; }
  void SetColor4(float r, float g, float b, float a) override {
    Fcolor c;
    c.Set(r, g, b, a);
    // Going through SetColor keeps the history and the current colour in step for both forms.
    SetColor(c);
  }
  void Normal3(float x, float y, float z) override {
    ++normalCalls;
    // The vertex count is also the index of the next vertex sent: a normal sent after three
    // vertices is stored with 3 and precedes vertices[3].
    normalsSent.push_back({vertices.size(), {x, y, z}});
  }
  // This form and the double one only add to the count; normalArray keeps whatever the last
  // SetNormalArrayC call left there.
  void SetNormalArrayA(int, const float*) override { ++normalArrays; }
  void SetNormalArrayB(int, const double*) override { ++normalArrays; }
  void SetNormalArrayC(int count, const float* n) override {
    ++normalArrays;
    // Three floats per normal, so a count of 4 copies 12 floats.
    normalArray.assign(n, n + 3 * count);
  }
  // All three forms log the same text, but only SetVertexArrayC keeps the positions.
  void SetVertexArrayA(int, const float*) override { calls.push_back("vertex array"); }
  void SetVertexArrayB(int, const double*) override { calls.push_back("vertex array"); }
  void SetVertexArrayC(int count, const float* v) override {
    calls.push_back("vertex array");
    vertexArray.assign(v, v + 3 * count);
  }
  void SetColorArray(int, const std::uint8_t*) override { calls.push_back("colour array"); }
  // Tests against the stored cull mode, whereas IsFaceCulledForMode passes the caller's mode and
  // leaves the stored one alone.
  bool IsFaceCulled(const Engine3D::Fxyz& p, const Engine3D::Fxyz& n) override { return culled(p, n, cullMode); }
  bool IsFaceCulledForMode(const Engine3D::Fxyz& p, const Engine3D::Fxyz& n, int mode) override { return culled(p, n, mode); }
  bool BeginDisplayList(int) override { return true; }
  void EndDisplayList(int) override {}
  void ResetArrays() override { calls.push_back("reset arrays"); }
  void EndArrays(int) override { calls.push_back("end arrays"); }
  void ClearTextures() override {}
  void SetDisplayListsEnabled(bool) override {}
  void BeginShaderMaterial(int) override { calls.push_back("material"); }
  void EndShaderMaterial() override { calls.push_back("material end"); }
  Fmat44 GetModelMatrix() override { return model; }
  void SetModelMatrix(const Fmat44& m, int) override { model = m, ++modelSets; }
  TriD_CameraRecord GetCamera() override { return camera; }
  void SetCamera(const TriD_CameraRecord& c) override { camera = c; }

  void ClearAll() override {}
  void ClearColorBuffer() override {}
  void ClearDepthBuffer() override {}
  void ClearAccumBuffer() override {}
  void SetScratchBuffer(bool) override {}
  // Here and below, an empty brace return gives the value-initialized result: false for bool, zero
  // for int and float.
  bool CanRedisplay() override { return {}; }
  void RedisplayFrame() override {}
  void SetBackingStore(bool) override {}
  bool HasBackingStore() override { return {}; }
  void SaveBackingStore() override {}
  void RestoreBackingStore() override {}
  void SetAccumulationEnabled(bool, bool) override {}
  bool IsAccumulationEnabled() override { return {}; }
  void AccumulateFrame(float) override {}
  void ReturnAccumulation() override {}
  Fcolor GetClearColor() override { return {}; }
  void SetClearColor(const Fcolor&) override {}
  Fcolor GetColor() override { return colour; }
  int GetTwoSidedLighting() override { return {}; }
  void SetTwoSidedLighting(int) override {}
  float GetPolygonOffset() override { return {}; }
  void SetPolygonOffset(float) override {}
  float GetPointSize() override { return {}; }
  void SetPointSize(float) override {}
  int GetPolygonMode() override { return {}; }
  void SetPolygonMode(int) override {}
  void SetColorMaterialEnabled(bool) override {}
  int GetColorMaterialMode() override { return {}; }
  void SetColorMaterialMode(int) override {}
  int GetCoordinateSpace() override { return coordinateSpace; }
  int GetBlendMode() override { return blendMode; }
  void SetBlendMode(int mode) override { blendMode = mode; }
  void SetCoordinateSpace(int space) override { coordinateSpace = space; }
  void SetFogEnabled(bool on) override { fog = on; }
  bool IsFogEnabled() override { return fog; }
  void SetFog(const TriD_FogRecord&) override {}
  TriD_FogRecord GetFog() override { return {}; }
  void SetBackgroundImageEnabled(bool) override {}
  void SetBackgroundImage(const TriD_ImageRecord&) override {}
  void SetForegroundImageEnabled(bool) override {}
  void SetForegroundImage(const TriD_ImageRecord&) override {}
  void AddLight(TriD_LightRecord*) override {}
  void SetLightEnabled(TriD_LightRecord*, bool) override {}
  void SetAllLightsEnabled(bool) override {}
  void RemoveLight(TriD_LightRecord*) override {}
  void RemoveAllLights() override {}
  void SetMaterialEnabled(bool) override {}
  void SetMaterial(const TriD_MaterialRecord&) override {}
  TriD_MaterialRecord GetMaterial() override { return {}; }
  bool IsMaterialEnabled() override { return {}; }
  void CreateTexture(TriD_Texture*) override {}
  void BindTextureUnit(int, TriD_Texture*) override {}
  void SetTexturingEnabled(bool on) override { texturing = on; }
  bool IsTexturingEnabled() override { return texturing; }
  void ReleaseTexture(TriD_Texture*) override {}
  bool HasTexture(TriD_Texture*) override { return {}; }
  void SetMaxTextureSize(int) override {}
  int GetMaxTextureSize() override { return {}; }
  void SetModelMatrixAuto(const Fmat44&) override {}
  // Colours sent this way are dropped and change neither colours nor colour. The vector forms of
  // normal, texture coordinate and vertex below are likewise unrecorded.
  void SetColorRecord(const Fcolor&) override {}
  void NormalVector(const Engine3D::Fxyz&) override {}
  void TexCoordVector(const Engine3D::Fxyz&) override {}
  void TexCoord3(float, float, float) override {}
  void SetTexCoordArrayA(int, int, const float*) override {}
  void SetTexCoordArrayB(int, int, const double*) override {}
  void SetTexCoordArrayC(int unit, int count, const float* uvw) override {
    // Grows only when needed, so other units keep their data. With no units stored, unit 2 resizes
    // to 3 and leaves 0 and 1 empty. The unit must not be negative, because the cast would make it
    // huge.
    if (std::size_t(unit) >= texCoords.size()) texCoords.resize(std::size_t(unit) + 1);
    texCoords[std::size_t(unit)].assign(uvw, uvw + 3 * count);
    calls.push_back("coordinates " + std::to_string(unit));
  }
  void VertexVector(const Engine3D::Fxyz&) override {}
  void SetInterleavedArray(int, int, const float*) override {}
  void DrawImageRecord(const TriD_ImageRecord&) override {}
  void BeginPick(int) override {}
  bool EndPickPoint(const Fpoint2&, Engine3D::Fxyz&, float&) override { return {}; }
  bool EndPickRect(const FWRect&) override { return {}; }
  void ClearDepthStippled() override {}
  // Depends on length alone and never reads the text: at 8 per character, length 5 measures 40.
  float GetTextWidth(const char*, int length) override { return textWidthPerCharacter * float(length); }
  float GetFontAscent() override { return ascent; }
  float GetFontDescent() override { return descent; }
  float GetFontLeading() override { return leading; }
  void DrawText(const char* text, int length, float x, float y, float) override {
    // Built from pointer and length, so the text needs no terminating null.
    texts.push_back(std::string(text, std::size_t(length)));
    // std::to_string prints floats with six decimals, so x = 1.5 and y = 2 log as "text 1.500000
    // 2.000000".
    calls.push_back("text " + std::to_string(x) + " " + std::to_string(y));
  }
  void DrawTextVertical(const char*, int, float, float, float) override {}
  void BeginScene(bool) override {}
  void BeginSceneClear() override {}
  void EndSceneRead(bool) override {}
  void EndScene() override {}
  void BeginLightPasses() override {}
  // Returns false at once, so a loop that runs while this is true has no passes.
  bool NextLightPass() override { return {}; }
  void BeginHitTest() override {}
  bool EndHitTest() override { return {}; }
  bool Project(const Engine3D::Fxyz&, Fpoint2&) override { return {}; }
  bool ProjectWithDepth(const Engine3D::Fxyz&, Engine3D::Fxyz&) override { return {}; }
  Engine3D::Fxyz Unproject(const Fpoint2&) override { return {}; }
  void MakeCurrent() override {}
  TriD_Engine* Clone() override { return nullptr; }
  TriD_EnginePort* GetPort() override { return nullptr; }
  FWDrawContext* NewDrawContext(TriD_EnginePort*) override { return nullptr; }
  int EngineClass() const override { return {}; }
  void DropLight(TriD_LightRecord*) override {}
};

}  // namespace drawer_test
