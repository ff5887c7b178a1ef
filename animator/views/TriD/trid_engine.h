#pragma once
// The one drawing interface of the 3-D views, dialog previews and plug-in
// preview views.  Callers hold an engine through it and never know which
// implementation they have (the software z-buffer engine or the OpenGL one).
//
// Modes: cull 0 none, 1 back (default), 2 front; depth function 0 never,
// 1 always, 2 equal, 3 not equal, 4 greater, 5 greater or equal, 6 less
// (default), 7 less or equal; shading 0 flat unlit, 1 flat lit (default),
// 2 smooth lit, 3 smooth lit through the shader; polygon 0 filled, 1
// outlines; colour material 0 diffuse, 1 specular, 2 ambient, 3 emission;
// blend 0 off, 1 additive, 2 by source alpha; coordinate space 1 window
// pixels, 2 camera space (default); primitive kinds 1 points, 2 lines,
// 3 triangles, 4 quads, 5 line loop, 6 line strip, 7 triangle strip, 8 quad
// strip, 9 triangle fan; image draw modes 0 copy, 1 add, 2 blend.  Setters
// store any value and act only on the ones they know.
//
// Faces of kinds 3, 4, 7, 8 and 9 are front-facing when their vertices run
// clockwise on the screen.  Strings are UTF-8.
#include <cstdint>
#include <set>

#include "animator/views/TriD/trid_light_record.h"
#include "animator/views/TriD/trid_math.h"

class FWDrawContext;

namespace Engine3D {

class TriD_EnginePort;
class TriD_Texture;

// The scene ambient colour all engines read (red, green and blue); black at
// first.  The view and preview code sets it before drawing.
void SetSceneAmbient(const Fcolor& colour);
const Fcolor& GetSceneAmbient();

class TriD_Engine {
 public:
  // The port's engine becomes this one; a clone has no port.
  explicit TriD_Engine(TriD_EnginePort* port);
  // Every texture the engine prepared drops its data.
  virtual ~TriD_Engine();
  TriD_Engine(const TriD_Engine&) = delete;
  TriD_Engine& operator=(const TriD_Engine&) = delete;

  static int LiveEngineCount();

  // The port is being destroyed: the engine draws nowhere from now on.
  void ForgetPort(TriD_EnginePort* port);

  virtual void ClearAll() = 0;
  virtual void ClearColorBuffer() = 0;
  virtual void ClearDepthBuffer() = 0;
  virtual void ClearAccumBuffer() = 0;
  virtual void SetScratchBuffer(bool on) = 0;
  virtual bool CanRedisplay() = 0;
  virtual void RedisplayFrame() = 0;
  virtual void SetBackingStore(bool on) = 0;
  virtual bool HasBackingStore() = 0;
  virtual void SaveBackingStore() = 0;
  virtual void RestoreBackingStore() = 0;
  virtual void SetAccumulationEnabled(bool on, bool presentEachPass) = 0;
  virtual bool IsAccumulationEnabled() = 0;
  virtual void AccumulateFrame(float weight) = 0;
  virtual void ReturnAccumulation() = 0;
  virtual Fcolor GetClearColor() = 0;
  virtual void SetClearColor(const Fcolor& colour) = 0;
  virtual Fcolor GetColor() = 0;
  virtual void SetColor(const Fcolor& colour) = 0;
  virtual int GetCullMode() = 0;
  virtual void SetCullMode(int mode) = 0;
  virtual int GetTwoSidedLighting() = 0;
  virtual void SetTwoSidedLighting(int on) = 0;
  virtual float GetPolygonOffset() = 0;
  virtual void SetPolygonOffset(float factor) = 0;
  virtual int GetDepthFunction() = 0;
  virtual void SetDepthFunction(int function) = 0;
  virtual float GetLineWidth() = 0;
  virtual void SetLineWidth(float width) = 0;
  virtual float GetPointSize() = 0;
  virtual void SetPointSize(float size) = 0;
  virtual int GetShadingMode() = 0;
  virtual void SetShadingMode(int mode) = 0;
  virtual void BeginShaderMaterial(int textureCount) = 0;
  virtual void EndShaderMaterial() = 0;
  virtual int GetPolygonMode() = 0;
  virtual void SetPolygonMode(int mode) = 0;
  virtual void SetColorMaterialEnabled(bool on) = 0;
  virtual int GetColorMaterialMode() = 0;
  virtual void SetColorMaterialMode(int mode) = 0;
  virtual TriD_CameraRecord GetCamera() = 0;
  virtual void SetCamera(const TriD_CameraRecord& camera) = 0;
  virtual int GetCoordinateSpace() = 0;
  virtual int GetBlendMode() = 0;
  virtual void SetBlendMode(int mode) = 0;
  virtual void SetCoordinateSpace(int space) = 0;
  virtual void SetFogEnabled(bool on) = 0;
  virtual bool IsFogEnabled() = 0;
  virtual void SetFog(const TriD_FogRecord& fog) = 0;
  virtual TriD_FogRecord GetFog() = 0;
  virtual void SetBackgroundImageEnabled(bool on) = 0;
  virtual void SetBackgroundImage(const TriD_ImageRecord& image) = 0;
  virtual void SetForegroundImageEnabled(bool on) = 0;
  virtual void SetForegroundImage(const TriD_ImageRecord& image) = 0;
  virtual void AddLight(TriD_LightRecord* light) = 0;
  virtual void SetLightEnabled(TriD_LightRecord* light, bool on) = 0;
  virtual void SetAllLightsEnabled(bool on) = 0;
  virtual void RemoveLight(TriD_LightRecord* light) = 0;
  virtual void RemoveAllLights() = 0;
  virtual void SetMaterialEnabled(bool on) = 0;
  virtual void SetMaterial(const TriD_MaterialRecord& material) = 0;
  virtual TriD_MaterialRecord GetMaterial() = 0;
  virtual bool IsMaterialEnabled() = 0;
  // Prepares the engine's data for a texture that has an image, once.
  virtual void CreateTexture(TriD_Texture* texture) = 0;
  virtual void BindTextureUnit(int unit, TriD_Texture* texture) = 0;
  virtual void SetTexturingEnabled(bool on) = 0;
  virtual bool IsTexturingEnabled() = 0;
  virtual void ReleaseTexture(TriD_Texture* texture) = 0;
  virtual bool HasTexture(TriD_Texture* texture) = 0;
  virtual void SetMaxTextureSize(int size) = 0;
  virtual int GetMaxTextureSize() = 0;
  virtual void ClearTextures() = 0;
  // The texture-coordinate sets a drawing may use at once (1 to 8); one
  // unless the engine textures in several units.
  virtual int MaxTextureUnits() { return 1; }
  virtual Fmat44 GetModelMatrix() = 0;
  // Normal modes: 0 the matrix keeps normals at unit length, 1 uniform
  // scale, 2 any matrix.
  virtual void SetModelMatrix(const Fmat44& matrix, int normalMode) = 0;
  virtual void SetModelMatrixAuto(const Fmat44& matrix) = 0;
  virtual void SetColor4(float r, float g, float b, float a) = 0;
  virtual void SetColorRecord(const Fcolor& colour) = 0;
  // Arrays: colours 4 bytes r, g, b, a; A 4 floats, B 3 doubles, C 3 floats.
  virtual void SetColorArray(int count, const std::uint8_t* colours) = 0;
  virtual void NormalVector(const Fxyz& normal) = 0;
  virtual void Normal3(float x, float y, float z) = 0;
  virtual void SetNormalArrayA(int count, const float* normals) = 0;
  virtual void SetNormalArrayB(int count, const double* normals) = 0;
  virtual void SetNormalArrayC(int count, const float* normals) = 0;
  virtual void TexCoordVector(const Fxyz& uvw) = 0;
  virtual void TexCoord3(float u, float v, float w) = 0;
  virtual void SetTexCoordArrayA(int unit, int count, const float* coordinates) = 0;
  virtual void SetTexCoordArrayB(int unit, int count, const double* coordinates) = 0;
  virtual void SetTexCoordArrayC(int unit, int count, const float* coordinates) = 0;
  virtual void VertexVector(const Fxyz& vertex) = 0;
  virtual void Vertex3(float x, float y, float z) = 0;
  virtual void SetVertexArrayA(int count, const float* vertices) = 0;
  virtual void SetVertexArrayB(int count, const double* vertices) = 0;
  virtual void SetVertexArrayC(int count, const float* vertices) = 0;
  // Formats (floats per element): 1 position (3); 2 colour, position (7);
  // 3 normal, position (6); 4 u, v, position (5); 5 colour, normal,
  // position (10); 6 u, v, normal, position (8); 7 u, v, colour, normal,
  // position (12).
  virtual void SetInterleavedArray(int format, int count, const float* data) = 0;
  virtual void BeginPrimitive(int kind) = 0;
  virtual void EndPrimitive() = 0;
  virtual void ResetArrays() = 0;
  // n primitives take n, 2n, 3n, 4n indices (kinds 1 to 4), n + 1 (loop,
  // strip, fan), n + 2 (triangle strip) or 2n + 2 (quad strip).  An index at
  // or beyond the arrays' element count skips its primitive.
  virtual void DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) = 0;
  virtual void EndArrays(int textureUnits) = 0;
  virtual void DrawImageRecord(const TriD_ImageRecord& image) = 0;
  virtual void BeginPick(int kind) = 0;
  virtual bool EndPickPoint(const Fpoint2& windowPoint, Fxyz& hitPoint, float& depth) = 0;
  virtual bool EndPickRect(const FWRect& windowRect) = 0;
  virtual void ClearDepthStippled() = 0;
  virtual float GetTextWidth(const char* text, int length) = 0;
  virtual float GetFontAscent() = 0;
  virtual float GetFontDescent() = 0;
  virtual float GetFontLeading() = 0;
  virtual void DrawText(const char* text, int length, float x, float y, float z) = 0;
  virtual void DrawTextVertical(const char* text, int length, float x, float y, float z) = 0;
  virtual void BeginScene(bool keepColor) = 0;
  virtual void BeginSceneClear() = 0;
  virtual void EndSceneRead(bool saveCopy) = 0;
  virtual void EndScene() = 0;
  virtual void BeginLightPasses() = 0;
  virtual bool NextLightPass() = 0;
  virtual void BeginHitTest() = 0;
  virtual bool EndHitTest() = 0;
  virtual bool IsFaceCulledForMode(const Fxyz& point, const Fxyz& normal, int mode) = 0;
  virtual bool IsFaceCulled(const Fxyz& point, const Fxyz& normal) = 0;
  virtual bool Project(const Fxyz& point, Fpoint2& window) = 0;
  virtual bool ProjectWithDepth(const Fxyz& point, Fxyz& windowAndDepth) = 0;
  virtual Fxyz Unproject(const Fpoint2& window) = 0;
  virtual void MakeCurrent() = 0;
  virtual void SetDisplayListsEnabled(bool on) = 0;
  virtual bool BeginDisplayList(int id) = 0;
  virtual void EndDisplayList(int id) = 0;
  virtual TriD_Engine* Clone() = 0;
  virtual TriD_EnginePort* GetPort() = 0;
  virtual FWDrawContext* NewDrawContext(TriD_EnginePort* port) = 0;

  // Every texture of the other engine is prepared by this one too.
  void CopyTexturesFrom(TriD_Engine& other);
  // The engine class a texture's shared data is kept for (1 z-buffer, 2 OpenGL).
  virtual int EngineClass() const = 0;

 protected:
  friend struct TriD_LightRecord;
  friend class TriD_Texture;
  // A registered light is being destroyed: forget every occurrence.
  virtual void DropLight(TriD_LightRecord* light) = 0;
  // The port went (ForgetPort): an implementation drops what it keeps of it.
  virtual void PortGone() {}
  // The prepared set.
  std::set<TriD_Texture*> textures_;
  // Lets every prepared texture forget this engine; derived destructors call
  // it while their data still exists.
  void ReleaseAllTextures();

 private:
  TriD_EnginePort* basePort_;
};

}  // namespace Engine3D
