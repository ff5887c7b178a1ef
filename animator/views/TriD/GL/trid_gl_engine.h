/*
 * Holds the state of one OpenGL display engine and the bookkeeping it needs for textures and
 * lights. Plain settings go in through setters and stay in members, which the inline getters read
 * back without asking OpenGL. Lights known to the engine have slots in a map, and a slot's
 * counters let a repeated drawing pass start from the light state of the pass before. The last
 * frame, the background and foreground pixels and the picked points are kept in further members.
 * The port and the contexts are held by raw pointer, and the port can be taken away while the
 * engine lives.
 */
#pragma once
// The OpenGL implementation of the display engine: fixed-function drawing
// through the shared rendering context of the context layer, hardware lights
// with extra additive passes for the lights beyond them, and the shader
// material of shading mode 3.  The constructor throws GL_ExceptionX when no
// context can be made; callers then take the z-buffer engine.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_hit_tester.h"
#include "animator/views/TriD/trid_texture.h"

namespace Engine3D {

// The OpenGL data of a texture: one texture name, shared by all OpenGL
// engines that show the same image variant.
class TriD_GLTextureInfo : public TriD_TextureInfo {
 public:
  TriD_GLTextureInfo();
  ~TriD_GLTextureInfo() override;
  const char* Describe() const override;
  // Uploads the texture's image into the name (nothing for image kind 0).
  void Load(const TriD_Texture& texture);
  // Binds the name on the active unit with the texture's modes and sets the
  // shader's per-unit uniforms.
  void Bind(int unit, const TriD_Texture& texture);

  std::int32_t imageKind = 1;
  // glGenTextures never hands out 0, so 0 can stand for "no texture made"; glDeleteTextures
  // ignores it.
  std::uint32_t name = 0;
  std::int32_t spare = 0;
  // What the last upload sent, for the tests.
  std::int32_t uploadedWidth = 0, uploadedHeight = 0;

 private:
  // Mutable so that a const member such as Describe can write to it. It has room for 31 characters
  // and the closing zero.
  mutable char description_[32] = {};
};

// Whether the driver's non-power-of-two textures are used; asked once.
// Tests may force the answer (-1 asks the driver again).
void GL_ForceNonPowerOfTwo(int answer);

// The counters rely on an order: MarkPassStart, the SetOn calls of a pass, RestorePassStart, then
// ConsumeOn as the switch-ons come round again. For example, if SetOn(true) runs twice after the
// mark, onCount is 2 and RestorePassStart sets pendingOns to 3. The next two ConsumeOn(true) calls
// then return false and the third returns true.
struct TriD_LightSlot {
  TriD_LightRecord* light = nullptr;
  int hardware = 0;
  bool on = true, onAtPassStart = false;
  int onCount = 0, pendingOns = 0;
  int state = 0;  // 0 new, 1 holds a light or idle, 2 off waiting, 3 waiting for a light, 4 done

  // Clears the counters as well as saving the state, since a count left from an earlier pass would
  // make RestorePassStart ask for too many switch-ons.
  void MarkPassStart() { onAtPassStart = on, onCount = 0, pendingOns = 0; }
  // Reads onCount, so it has to come after the SetOn calls that it counts. It leaves onCount as it
  // is; within this struct only MarkPassStart puts it back to 0.
  void RestorePassStart() { on = onAtPassStart, pendingOns = onCount + 1; }
  // The short-circuit keeps a switch-off from using up a count. After the hit pendingOns runs on
  // below 0, so one RestorePassStart gives at most one true. With no restore since the mark, the
  // first switch-on already takes it from 0 to -1 and returns false.
  bool ConsumeOn(bool value) { return value && --pendingOns == 0; }
  // Counts calls, not changes: switching on a light that is already on adds one too, and switching
  // off leaves the count alone.
  void SetOn(bool value) {
    on = value;
    if (value) ++onCount;
  }
};

// Normalisation for normal mode 1 by the driver's version string: true
// when it reads as 1.2 or higher (rescaling), else false.
bool GL_VersionRescales(const char* version);

// OpenGL calls act on whichever context is current, so a member that issues them needs this
// engine's own context current first. The inline getters touch members only and don't depend on
// it.
class TriD_GLEngine final : public TriD_Engine {
 public:
  explicit TriD_GLEngine(TriD_EnginePort* port);
  ~TriD_GLEngine() override;

  // For the tests.
  GL_Context* GetContext() const { return context_; }
  // The copy has one 32-bit value per pixel, hence the factor 4: a 100 x 50 frame has 5000 values
  // and takes 20000 bytes.
  std::size_t CopyBufferBytes() const { return copy_.size() * 4; }
  int HardwareLightCount() const { return hardwareLights_; }
  // Changes the number alone. The free list and the slots keep what they held, so lights already
  // handed out are not moved by this call.
  void SetHardwareLightCount(int n) { hardwareLights_ = n; }
  // A reference to the live table, not a snapshot: its contents change as lights come and go, so a
  // test that compares before and after has to copy it first.
  const std::map<TriD_LightRecord*, TriD_LightSlot>& LightTable() const { return lights_; }
  const std::vector<int>& FreeLights() const { return free_; }
  int ExtraPassCount() const { return extraPasses_; }
  int FontListBase() const;
  // The pixels of the background as set (scaled to the port), and how often it was scaled.
  int BackgroundScaleCount() const { return backgroundScales_; }
  int BackgroundWidth() const { return backgroundWidth_; }
  int BackgroundHeight() const { return backgroundHeight_; }
  // The lists DrawText called last.
  const std::vector<int>& LastTextLists() const { return lastLists_; }

  void ClearAll() override;
  void ClearColorBuffer() override;
  void ClearDepthBuffer() override;
  void ClearAccumBuffer() override;
  void SetScratchBuffer(bool on) override;
  // An empty copy is the sign that there is no frame to show again, so whatever empties copy_ also
  // turns redisplay off.
  bool CanRedisplay() override { return !copy_.empty(); }
  void RedisplayFrame() override;
  // Backing store is refused as a group: the request is ignored, the query answers false, and
  // saving and restoring do nothing. Callers may therefore run the whole sequence on this engine
  // without testing for it.
  void SetBackingStore(bool) override {}
  bool HasBackingStore() override { return false; }
  void SaveBackingStore() override {}
  void RestoreBackingStore() override {}
  void SetAccumulationEnabled(bool on, bool presentEachPass) override;
  bool IsAccumulationEnabled() override { return accumulation_; }
  void AccumulateFrame(float weight) override;
  void ReturnAccumulation() override;
  // This getter and the similar ones below answer from members. A setter that changed OpenGL
  // without updating its member would leave the getter, and any code that saves and restores the
  // setting through it, with the old value.
  Fcolor GetClearColor() override { return clearColour_; }
  void SetClearColor(const Fcolor& colour) override;
  Fcolor GetColor() override { return drawingColour_; }
  void SetColor(const Fcolor& colour) override;
  int GetCullMode() override { return cullMode_; }
  void SetCullMode(int mode) override;
  int GetTwoSidedLighting() override { return twoSided_; }
  void SetTwoSidedLighting(int on) override;
  float GetPolygonOffset() override { return polygonOffset_; }
  void SetPolygonOffset(float factor) override;
  int GetDepthFunction() override { return depthFunction_; }
  void SetDepthFunction(int function) override;
  float GetLineWidth() override { return lineWidth_; }
  void SetLineWidth(float width) override;
  float GetPointSize() override { return pointSize_; }
  void SetPointSize(float size) override;
  int GetShadingMode() override { return shadingMode_; }
  void SetShadingMode(int mode) override;
  void BeginShaderMaterial(int textureCount) override;
  void EndShaderMaterial() override;
  int GetPolygonMode() override { return polygonMode_; }
  void SetPolygonMode(int mode) override;
  void SetColorMaterialEnabled(bool on) override;
  int GetColorMaterialMode() override { return colourMaterialMode_; }
  void SetColorMaterialMode(int mode) override;
  // Returned by value: changing the result does not move the camera until it is passed back
  // through SetCamera.
  TriD_CameraRecord GetCamera() override { return camera_; }
  void SetCamera(const TriD_CameraRecord& camera) override;
  int GetCoordinateSpace() override { return space_; }
  int GetBlendMode() override { return blendMode_; }
  void SetBlendMode(int mode) override;
  void SetCoordinateSpace(int space) override;
  void SetFogEnabled(bool on) override;
  bool IsFogEnabled() override { return fogOn_; }
  void SetFog(const TriD_FogRecord& fog) override;
  TriD_FogRecord GetFog() override { return fog_; }
  // Only the flag changes here. The record and the pixels made from it are left alone, so the
  // background can be switched off and on again without setting the image anew. The foreground
  // flag works the same way.
  void SetBackgroundImageEnabled(bool on) override { backgroundOn_ = on; }
  void SetBackgroundImage(const TriD_ImageRecord& image) override;
  void SetForegroundImageEnabled(bool on) override { foregroundOn_ = on; }
  void SetForegroundImage(const TriD_ImageRecord& image) override;
  void AddLight(TriD_LightRecord* light) override;
  void SetLightEnabled(TriD_LightRecord* light, bool on) override;
  void SetAllLightsEnabled(bool on) override;
  void RemoveLight(TriD_LightRecord* light) override;
  void RemoveAllLights() override;
  void SetMaterialEnabled(bool on) override;
  void SetMaterial(const TriD_MaterialRecord& material) override;
  TriD_MaterialRecord GetMaterial() override { return material_; }
  bool IsMaterialEnabled() override { return materialOn_; }
  void CreateTexture(TriD_Texture* texture) override;
  void BindTextureUnit(int unit, TriD_Texture* texture) override;
  void SetTexturingEnabled(bool on) override;
  bool IsTexturingEnabled() override { return texturing_; }
  void ReleaseTexture(TriD_Texture* texture) override;
  bool HasTexture(TriD_Texture* texture) override { return textures_.count(texture) != 0; }
  // Only stores the limit; textures that are already loaded are not touched by this call.
  void SetMaxTextureSize(int size) override { maxTextureSize_ = size; }
  int GetMaxTextureSize() override { return maxTextureSize_; }
  void ClearTextures() override;
  int MaxTextureUnits() override;
  Fmat44 GetModelMatrix() override { return model_; }
  void SetModelMatrix(const Fmat44& matrix, int normalMode) override;
  void SetModelMatrixAuto(const Fmat44& matrix) override;
  void SetColor4(float r, float g, float b, float a) override;
  // The forms that take a record or a vector unpack it and forward to the component form. A change
  // to how colours, normals, coordinates or vertices are handled thus belongs in the component
  // form and reaches both.
  void SetColorRecord(const Fcolor& colour) override { SetColor4(colour.r, colour.g, colour.b, colour.a); }
  void SetColorArray(int count, const std::uint8_t* colours) override;
  void NormalVector(const Fxyz& normal) override { Normal3(normal.x, normal.y, normal.z); }
  void Normal3(float x, float y, float z) override;
  void SetNormalArrayA(int count, const float* normals) override;
  void SetNormalArrayB(int count, const double* normals) override;
  void SetNormalArrayC(int count, const float* normals) override;
  void TexCoordVector(const Fxyz& uvw) override { TexCoord3(uvw.x, uvw.y, uvw.z); }
  void TexCoord3(float u, float v, float w) override;
  void SetTexCoordArrayA(int unit, int count, const float* coordinates) override;
  void SetTexCoordArrayB(int unit, int count, const double* coordinates) override;
  void SetTexCoordArrayC(int unit, int count, const float* coordinates) override;
  void VertexVector(const Fxyz& vertex) override { Vertex3(vertex.x, vertex.y, vertex.z); }
  void Vertex3(float x, float y, float z) override;
  void SetVertexArrayA(int count, const float* vertices) override;
  void SetVertexArrayB(int count, const double* vertices) override;
  void SetVertexArrayC(int count, const float* vertices) override;
  void SetInterleavedArray(int format, int count, const float* data) override;
  void BeginPrimitive(int kind) override;
  void EndPrimitive() override;
  void ResetArrays() override;
  void DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) override;
  void EndArrays(int textureUnits) override;
  void DrawImageRecord(const TriD_ImageRecord& image) override;
  void BeginPick(int kind) override;
  bool EndPickPoint(const Fpoint2& windowPoint, Fxyz& hitPoint, float& depth) override;
  bool EndPickRect(const FWRect& windowRect) override;
  void ClearDepthStippled() override;
  float GetTextWidth(const char* text, int length) override;
  float GetFontAscent() override;
  float GetFontDescent() override;
  float GetFontLeading() override;
  void DrawText(const char* text, int length, float x, float y, float z) override;
  void DrawTextVertical(const char* text, int length, float x, float y, float z) override;
  void BeginScene(bool keepColor) override;
  // The argument is keepColor, so false is what asks for the colour buffer not to be kept.
  void BeginSceneClear() override { BeginScene(false); }
  void EndSceneRead(bool saveCopy) override;
  void EndScene() override;
  void BeginLightPasses() override;
  bool NextLightPass() override;
  void BeginHitTest() override;
  bool EndHitTest() override;
  bool IsFaceCulledForMode(const Fxyz& point, const Fxyz& normal, int mode) override;
  // Uses the cull mode of the moment, so the answer for the same face can change after
  // SetCullMode. Callers that need a fixed mode use IsFaceCulledForMode.
  bool IsFaceCulled(const Fxyz& point, const Fxyz& normal) override {
    return IsFaceCulledForMode(point, normal, cullMode_);
  }
  bool Project(const Fxyz& point, Fpoint2& window) override;
  bool ProjectWithDepth(const Fxyz& point, Fxyz& windowAndDepth) override;
  Fxyz Unproject(const Fpoint2& window) override;
  void MakeCurrent() override;
  void SetDisplayListsEnabled(bool on) override { displayLists_ = on; }
  bool BeginDisplayList(int id) override;
  void EndDisplayList(int id) override;
  TriD_Engine* Clone() override;
  TriD_EnginePort* GetPort() override { return port_; }
  FWDrawContext* NewDrawContext(TriD_EnginePort* port) override;
  int EngineClass() const override { return 2; }

 protected:
  void DropLight(TriD_LightRecord* light) override;
  // Forgets the port without deleting it. GetPort returns null from then on, so code that goes
  // through port_ has to allow for null.
  void PortGone() override { port_ = nullptr; }

 private:
  // An empty private type that selects the second constructor. Outside code can't name it, so only
  // the class itself can build an engine this way, without handing over a port.
  struct CloneTag {};
  explicit TriD_GLEngine(CloneTag);

  // Callers have to stop on false: OpenGL calls made with no current context have undefined
  // results.
  bool Current();  // make current with the viewport; false when it cannot be
  void InitialState();
  void ApplyProjection();
  void TakeArrayCount(int count);
  void DrawPixels(const std::vector<std::uint32_t>& pixels, int width, int height, int mode);
  void DrawForeground();
  void Present();
  void AllLightsOffForPresent();
  void MakeImagePixels(const TriD_ImageRecord& record, std::vector<std::uint32_t>& pixels, int& width, int& height,
                       bool scaleToPort, int* scales);
  // Lights.
  void ResetFreeList();
  int TakeLight();
  void FreeHardwareLight(TriD_LightSlot& slot);
  void SetUpLight(TriD_LightSlot& slot);
  void TakeLightFor(TriD_LightSlot& slot, bool on);
  void SetLightUniforms();
  void ApplyBlendFactors();

  // Has no initialiser, unlike the pointers after it, so each constructor must set it, the cloning
  // one included.
  TriD_EnginePort* port_;
  GL_Context* context_ = nullptr;
  GL_Context* normalContext_ = nullptr;  // kept aside while accumulating
  std::vector<std::uint32_t> copy_;
  int copyWidth_ = 0, copyHeight_ = 0;
  bool accumulation_ = false, presentEachPass_ = false;
  int drawState_ = 0;
  int space_ = 2, blendMode_ = 0;
  Fcolor clearColour_{0, 0, 0, 1}, drawingColour_{0, 0, 0, 1};
  int cullMode_ = 1, twoSided_ = 1;
  float polygonOffset_ = 0.0f;
  int depthFunction_ = 6;
  float lineWidth_ = 1.0f, pointSize_ = 1.0f;
  int shadingMode_ = 1, polygonMode_ = 0;
  bool colourMaterial_ = false;
  int colourMaterialMode_ = 0;
  int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
  TriD_CameraRecord camera_;
  Fmat44 model_, cameraMatrix_;
  double projection_[16] = {}, modelView_[16] = {};
  int viewport_[4] = {0, 0, 0, 0};
  bool fogOn_ = false;
  TriD_FogRecord fog_;
  TriD_ImageRecord background_, foreground_;
  bool backgroundOn_ = false, foregroundOn_ = false;
  std::vector<std::uint32_t> backgroundPixels_, foregroundPixels_;
  int backgroundWidth_ = 0, backgroundHeight_ = 0, foregroundWidth_ = 0, foregroundHeight_ = 0;
  int backgroundScales_ = 0;
  TriD_MaterialRecord material_{Fcolor{1, 1, 1, 1}};
  bool materialOn_ = false, texturing_ = false;
  int maxTextureSize_ = 1024;
  bool lightingActive_ = false;
  // Arrays.
  int usedArrays_ = 0, interleaved_ = 0, arrayCount_ = 0;
  unsigned coordinateUnits_ = 0;  // units given texture coordinate arrays
  bool locked_ = false, firstDraw_ = true;
  // Hit testing.
  int pickedKind_ = 0, pickedCount_ = 0;
  // Room for four points, so an index derived from pickedCount_ has to stay within 0 to 3.
  Fxyz picked_[4];
  bool recording_ = false;
  // The engine owns both testers and they go with it. They are null until one is made, so test
  // them before use.
  std::unique_ptr<TriD_HitTester> hitTester_;
  std::unique_ptr<TriD_FaceTester> faceTester_;
  float feedback_[2] = {};
  // Lights.
  int hardwareLights_ = 8, extraPasses_ = 0;
  // In this order the lowest free number is at the back, where a vector can give it up without
  // moving the rest. Numbers that are returned have to go back in their sorted place to keep it
  // so.
  std::vector<int> free_;  // descending
  // The keys are borrowed pointers, so an entry has to go before its record is destroyed. Map
  // nodes don't move, so a TriD_LightSlot reference passed to the light helpers stays valid while
  // other lights are added or removed, but not once its own entry is erased.
  std::map<TriD_LightRecord*, TriD_LightSlot> lights_;
  bool displayLists_ = false;
  bool lightPassesPushed_ = false;
  bool hasFont_ = false;
  std::vector<int> lastLists_;
};

}  // namespace Engine3D
