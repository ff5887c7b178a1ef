/*
 * Draws 3D primitives in software. Calls that set state store it in members, and many also pass it
 * to a z-buffer rasteriser, while vertices arrive one at a time through Vertex3 or as arrays drawn
 * by DrawArrayPrimitives. Both routes meet in DrawItems and DrawOne, which fill one shared polygon
 * record with eye-space vertices. Costly work waits behind flags: UpdateMatrices rebuilds the
 * matrices, and PrepareDraw sends shading, lights and texture units just before a primitive.
 * FrameReset sends the stored state again and forgets the open primitive and the arrays, so array
 * pointers have to be given after it.
 */
#pragma once
// The software implementation of the display engine: vertices transformed
// in doubles, primitives assembled into the rasteriser's records and drawn
// into a 32-bit frame image, which is copied to the port when a frame ends.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/raster/zraster.h"
#include "animator/scene/fact_records.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_hit_tester.h"

class ImageBuffer;

namespace Engine3D {

// A colour as the rasteriser takes it: bytes alpha, red, green, blue from
// the lowest up, each channel times 255, truncated.
std::uint32_t PackRasterColour(const Fcolor& colour);

// Two copies of the drawing state exist side by side: the members, which the getters return, and
// the rasteriser's own settings. SetCoordinateSpace and DrawOne change the rasteriser's depth
// function or culling for a while without touching the member, and rely on the member to put the
// setting back.
class TriD_ZDepth final : public TriD_Engine {
 public:
  explicit TriD_ZDepth(TriD_EnginePort* port);
  // ImageBuffer is only declared in this header, and a unique_ptr needs the full type to delete
  // it. The destructor and the constructors therefore have to be defined where image_buffer.h is
  // included, not inline here.
  ~TriD_ZDepth() override;

  // The frame the engine draws into (null in a clone).
  ImageBuffer* GetFrameImage() const { return frame_.get(); }
  // For the shading tests: what the rasteriser was last given.
  const TriD_ZRaster* GetRaster() const { return raster_; }
  const std::vector<TriD_ZTextureUnit>& GetTextureUnits() const { return units_; }
  int PackedLightCount() const { return packedCount_; }
  const TriD_ZLight* PackedLights() const { return packed_.data(); }
  const MaterialAttributes& LitRecord() const { return lit_; }
  int LightListSize() const { return int(lights_.size()); }

  void ClearAll() override;
  void ClearColorBuffer() override;
  void ClearDepthBuffer() override;
  void ClearAccumBuffer() override;
  void SetScratchBuffer(bool) override {}
  bool CanRedisplay() override { return true; }
  void RedisplayFrame() override;
  void SetBackingStore(bool on) override;
  bool HasBackingStore() override { return backingStore_; }
  void SaveBackingStore() override;
  void RestoreBackingStore() override;
  void SetAccumulationEnabled(bool on, bool presentEachPass) override;
  bool IsAccumulationEnabled() override { return accumulation_; }
  void AccumulateFrame(float weight) override;
  void ReturnAccumulation() override;
  Fcolor GetClearColor() override { return clearColour_; }
  void SetClearColor(const Fcolor& colour) override { clearColour_ = colour; }
  Fcolor GetColor() override { return drawingColour_; }
  void SetColor(const Fcolor& colour) override;
  int GetCullMode() override { return cullMode_; }
  void SetCullMode(int mode) override;
  // Two-sided lighting is not kept as state: the setter drops its argument and the getter reports
  // 0 whatever was asked for.
  int GetTwoSidedLighting() override { return 0; }
  void SetTwoSidedLighting(int) override {}
  float GetPolygonOffset() override { return float(polygonOffset_); }
  void SetPolygonOffset(float factor) override { polygonOffset_ = factor; }
  int GetDepthFunction() override { return depthFunction_; }
  void SetDepthFunction(int function) override;
  float GetLineWidth() override { return float(lineWidth_); }
  void SetLineWidth(float width) override;
  float GetPointSize() override { return float(pointSize_); }
  void SetPointSize(float size) override;
  int GetShadingMode() override { return shadingMode_; }
  void SetShadingMode(int mode) override;
  void BeginShaderMaterial(int) override {}
  void EndShaderMaterial() override {}
  int GetPolygonMode() override { return polygonMode_; }
  // Storing the mode is enough, because DrawItems reads it for each primitive; the rasteriser is
  // told nothing.
  void SetPolygonMode(int mode) override { polygonMode_ = mode; }
  // This flag and the mode below are separate switches. The flag decides whether per-vertex
  // colours are interpolated, while the mode matters to the rasteriser's colour-material setting
  // only when it is 3.
  void SetColorMaterialEnabled(bool on) override { colourMaterial_ = on; }
  int GetColorMaterialMode() override { return colourMaterialMode_; }
  void SetColorMaterialMode(int mode) override;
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
  void SetBackgroundImageEnabled(bool on) override;
  void SetBackgroundImage(const TriD_ImageRecord& image) override;
  void SetForegroundImageEnabled(bool on) override;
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
  bool HasTexture(TriD_Texture* texture) override;
  void SetMaxTextureSize(int size) override { maxTextureSize_ = size; }
  int GetMaxTextureSize() override { return maxTextureSize_; }
  void ClearTextures() override;
  int MaxTextureUnits() override { return kZRasterMaxUnits; }
  Fmat44 GetModelMatrix() override { return model_; }
  // The caller states how normals are to be treated, which turns detection off. SetModelMatrixAuto
  // instead has UpdateMatrices work the mode out from the matrix.
  void SetModelMatrix(const Fmat44& matrix, int normalMode) override;
  void SetModelMatrixAuto(const Fmat44& matrix) override;
  void SetColor4(float r, float g, float b, float a) override;
  // The vector and record forms forward to the component forms, so the attribute counters that
  // Vertex3 depends on are kept in one place.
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
  // With indices, n counts primitives, not indices. Without them n is ignored and the arrays are
  // drawn from end to end.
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
  void BeginSceneClear() override;
  void EndSceneRead(bool) override { EndScene(); }
  void EndScene() override;
  // A full FrameReset also clears the array pointers and any open primitive, so geometry has to be
  // set up again after this call.
  void BeginLightPasses() override { FrameReset(); }
  bool NextLightPass() override { return true; }
  void BeginHitTest() override;
  bool EndHitTest() override;
  bool IsFaceCulledForMode(const Fxyz& point, const Fxyz& normal, int mode) override;
  bool IsFaceCulled(const Fxyz& point, const Fxyz& normal) override {
    return IsFaceCulledForMode(point, normal, cullMode_);
  }
  bool Project(const Fxyz& point, Fpoint2& window) override;
  bool ProjectWithDepth(const Fxyz& point, Fxyz& windowAndDepth) override;
  Fxyz Unproject(const Fpoint2& window) override;
  void MakeCurrent() override {}
  void SetDisplayListsEnabled(bool) override {}
  // No list is recorded: the calls made between begin and end simply take effect as they come.
  bool BeginDisplayList(int) override { return true; }
  void EndDisplayList(int) override {}
  TriD_Engine* Clone() override;
  TriD_EnginePort* GetPort() override { return port_; }
  FWDrawContext* NewDrawContext(TriD_EnginePort* port) override;
  int EngineClass() const override { return 1; }

 protected:
  void DropLight(TriD_LightRecord* light) override;
  // The port is not owned and can go before the engine does. Code that uses port_ has to allow for
  // null after this.
  void PortGone() override { port_ = nullptr; }

 private:
  // An empty private tag that selects the clone constructor; being private, it keeps other code
  // from naming it.
  struct CloneTag {};
  TriD_ZDepth(CloneTag);

  // Frame and images (trid_zdepth.cpp).
  void FrameReset();
  void Present();
  void DrawBackground();
  void DrawForeground();
  void DrawImageInto(const TriD_ImageRecord& record, std::unique_ptr<ImageBuffer>& copy, bool keepSize, int mode,
                     bool* changed);
  void DrawString(const char* text, int length, float x, float y, float z, bool vertical);

  // Geometry (trid_zdepth_geometry.cpp).
  void UpdateMatrices();
  void SendProjection();
  // Before drawing: interpolation flags, shading mode and lights.
  void PrepareDraw(bool normals, bool colours);
  bool ImmediateNormalsGiven() const;
  // One primitive over items (store slots or array elements); outlines
  // for filled kinds in polygon mode 1.
  void DrawItems(const int* items, int n, bool filled);
  void DrawOne(const int* items, int n);
  // Assembles an array stream of `count` elements given by `element(i)`.
  void DrawStream(int kind, int count, const std::uint32_t* indices, bool close);
  void FetchImmediate(int slot, TriD_ZVertex& v);
  void FetchArray(int element, TriD_ZVertex& v);
  void FetchArrayUncached(int element, TriD_ZVertex& v);
  void FinishVertex(const double position[3], const double normal[3], TriD_ZVertex& v);
  void TransformPosition(const double position[3], double eye[3]) const;
  bool EyeOf(const Fxyz& point, double eye[3]);
  // Window position of an eye point; false in front of the near plane.
  bool WindowOf(const double eye[3], double& x, double& y) const;

  // Shading (trid_zdepth_shading.cpp).
  void FillLitRecord(int form);
  void SendMaterial();
  void SendShading();
  void PackLights();
  void SendFog();
  void SendUnits();

  TriD_EnginePort* port_;
  std::int32_t blendMode_ = 0;
  // Space 2 draws through the camera and model matrices. Space 1 starts from identity matrices
  // with no perspective. DrawOne clips at the near plane only in space 2.
  std::int32_t space_ = 2;
  std::int32_t sceneState_ = 0;  // 0 outside a frame, 1 in a frame, 3 in a hit test
  // One record, refilled by DrawOne for each primitive, so its contents last only until the next
  // one is drawn.
  TriD_ZPolygon polygon_{};
  std::unique_ptr<ImageBuffer> frame_;
  TriD_ZRaster* raster_ = nullptr;
  // The size of this list also limits which units accept texture coordinates: with two records,
  // units 0 and 1 are taken and unit 2 is ignored.
  std::vector<TriD_ZTextureUnit> units_;
  std::int32_t textureGeneration_ = 0;
  bool backingStore_ = false, accumulation_ = false, presentEachPass_ = false;
  std::vector<TriD_ZLight> packed_;
  int packedCount_ = 0;
  TriD_MaterialRecord material_{Fcolor{1, 1, 1, 1}};
  bool materialOn_ = false;
  MaterialAttributes unlit_{}, lit_{};
  Fcolor clearColour_{0, 0, 0, 0};
  Fcolor drawingColour_{0, 0, 0, 1};

  // Immediate mode: the vertices of the open primitive (a strip or loop
  // keeps what it needs to go on), and the counts of attribute calls.
  struct Immediate {
    float colour[4];
    float normal[3];
    float texture[3];
    float position[3];
    // Tells whether the vertex had an attribute call of its own. Where it did not, FetchImmediate
    // takes the current colour or normal, and zeros for texture.
    bool hasColour, hasNormal, hasTexture;
  };
  std::int32_t recording_ = 0;  // 0 idle, 1 immediate, 2 arrays
  std::int32_t kind_ = 0;
  // Current attributes outlive a primitive: BeginPrimitive clears the counters but not these
  // values, so a colour set before it still applies.
  float currentColour_[4] = {0, 0, 0, 1};
  float materialColour_[4] = {1, 1, 1, 1};  // the material's diffuse colour, taken before each draw
  float currentNormal_[3] = {0, 0, 1};
  float currentTexture_[3] = {0, 0, 0};
  // The largest primitive needs four slots. Vertex3 refuses a vertex when the store is full, so
  // the array cannot be overrun.
  static constexpr int kStore = 6;
  Immediate store_[kStore]{};
  int storeCount_ = 0;  // vertices held
  int colourCalls_ = 0, normalCalls_ = 0, textureCalls_ = 0;
  int streamIndex_ = 0;  // vertices of the primitive so far (strip parity)
  // Strips and loops shift the store as they go, so the first vertex would be lost by the time
  // EndPrimitive closes the loop. It is copied here for that.
  Immediate loopFirst_{};
  // Says what the item numbers given to DrawOne mean: array elements when true, slots of store_
  // when false. It has to be set before each DrawItems call.
  bool fetchArrays_ = false;
  // Picked vertices.
  Fxyz picked_[4];
  int pickedCount_ = 0;
  bool picking_ = false;  // between BeginPick and its end: tested, never drawn

  // Arrays.
  const std::uint8_t* colourArray_ = nullptr;
  const void* vertexArray_ = nullptr;
  int vertexLayout_ = 0;  // 0 three floats, 1 three doubles, 2 four floats
  const void* normalArray_ = nullptr;
  int normalLayout_ = 0;
  // Each unit's coordinates have their own layout.
  int textureLayouts_[kZRasterMaxUnits] = {};
  const void* textureArrays_[kZRasterMaxUnits] = {};
  // When this is set it wins over the separate arrays, which are then not read at all.
  const float* interleaved_ = nullptr;
  int interleavedFormat_ = 0;
  int stride_ = 0, colourAt_ = -1, positionAt_ = 0, normalAt_ = -1, textureAt_ = -1;
  // The smallest positive count given since the last reset. DrawStream skips a primitive with an
  // element at or beyond it, so 0 draws nothing.
  int arrayCount_ = 0;
  // Array vertices transformed once per draw call: the vertex and its
  // normal and colour, stamped with the call that computed it.
  struct CachedVertex {
    // FetchArray copies this as one block to and from the vertex record, so the order and types of
    // these fields are fixed by that layout.
    float eye[3], normal[3], rgba[4];
  };
  std::vector<CachedVertex> cache_;
  // An entry is valid only if its stamp equals drawStamp_. Stamp 0 means not computed, which is
  // why new entries start at 0 and drawStamp_ skips 0 when it wraps.
  std::vector<std::uint32_t> cacheStamp_;
  std::uint32_t drawStamp_ = 0;
  bool useCache_ = false;
  // Texture units whose coordinates the rasteriser reads.
  int UnitsInUse() const { return texturing_ ? std::min<int>(int(units_.size()), kZRasterMaxUnits) : 0; }

  // Mode 0 turns off interpolated normals and makes the vertex fetch use the current colour
  // instead of each vertex's own.
  std::int32_t shadingMode_ = 1;
  bool shadingDirty_ = true;
  std::int32_t polygonMode_ = 0, cullMode_ = 1;
  double polygonOffset_ = 0.0;
  std::int32_t depthFunction_ = 6;
  double lineWidth_ = 1.0, pointSize_ = 1.0;
  bool colourMaterial_ = false;
  std::int32_t colourMaterialMode_ = 0;

  TriD_ImageRecord background_, foreground_;
  std::unique_ptr<ImageBuffer> backgroundCopy_, foregroundCopy_, recordImage_;
  bool backgroundOn_ = false, backgroundChanged_ = false, foregroundOn_ = false, foregroundChanged_ = false;

  std::vector<TriD_LightRecord*> lights_;
  bool lightsChanged_ = true;
  bool texturing_ = false;
  bool unitsAttached_ = false;
  int unitsBlend_ = 1;
  std::int32_t maxTextureSize_ = 1024;

  TriD_CameraRecord camera_;
  // Set modelChanged_ along with this flag: UpdateMatrices can rebuild the view on its own, but
  // the combined matrices follow only when modelChanged_ is set.
  bool cameraChanged_ = true;
  Fmat44 model_;
  bool modelChanged_ = true;
  Dmat44 view_, modelView_, normalMatrix_, inverseModelView_;
  // 0 leaves transformed normals as they are, 1 multiplies them by rescale_, and 2 brings each one
  // to unit length.
  std::int32_t normalMode_ = 0;
  double rescale_ = 1.0;
  bool detectNormalMode_ = true;
  // Projection terms.
  double perspectiveScale_ = 0.0, xScale_ = 1.0, yScale_ = 1.0;
  int halfWidth_ = 0, halfHeight_ = 0;
  int originX_ = 0, originY_ = 0;
  double shiftX_ = 0.0, shiftY_ = 0.0;
  // The projection terms are what SendProjection last computed, not what camera_ holds now.
  // Project and Unproject use these, so they agree with what the rasteriser was given.
  bool projectionPerspective_ = false;
  float projectionNear_ = 0.1f, projectionFar_ = 10.0f;
  // Null in a clone, so the camera and matrix setters test it before passing their value on.
  std::unique_ptr<TriD_HitTester> hitTester_;

  bool fogOn_ = false;
  TriD_FogRecord fog_;
};

}  // namespace Engine3D
