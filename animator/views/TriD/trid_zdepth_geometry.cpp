// The z-buffer engine's vertex side: matrices, projection, vertex fetch,
// primitive assembly and the projection queries.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "animator/views/TriD/trid_zdepth.h"
#include "framework/draw/image_buffer.h"

namespace Engine3D {

namespace {

// Interleaved formats: stride, colour, position, normal and texture offsets
// in floats (-1 absent).
struct Interleaving {
  int stride, colour, position, normal, texture;
};
// The rows are indexed directly by format number, so their order matters and the range test in
// SetInterleavedArray has to match the table's size. Format 7, for example, has 12 floats to an
// element: texture at 0 and 1, colour at 2 to 5, normal at 6 to 8, position at 9 to 11.
constexpr Interleaving kInterleaved[8] = {
    {0, -1, 0, -1, -1}, {3, -1, 0, -1, -1}, {7, 0, 4, -1, -1},  {6, -1, 3, 0, -1},
    {5, -1, 2, -1, 0},  {10, 0, 7, 4, -1},  {8, -1, 5, 2, 0},   {12, 2, 9, 6, 0},
};

// Widens one element to doubles, using the layout codes of vertexLayout_; an unlisted code reads
// as three floats. In layout 2 the fourth float is stepped over, so element 2 starts at float 8.
// The index is not checked here: DrawStream has already compared it with arrayCount_.
void Read3(const void* data, int layout, int index, double out[3]) {
  switch (layout) {
    case 1: {
      const double* d = static_cast<const double*>(data) + std::ptrdiff_t(index) * 3;
      out[0] = d[0], out[1] = d[1], out[2] = d[2];
      break;
    }
    case 2: {
      const float* f = static_cast<const float*>(data) + std::ptrdiff_t(index) * 4;
      out[0] = f[0], out[1] = f[1], out[2] = f[2];
      break;
    }
    default: {
      const float* f = static_cast<const float*>(data) + std::ptrdiff_t(index) * 3;
      out[0] = f[0], out[1] = f[1], out[2] = f[2];
      break;
    }
  }
}

}  // namespace

// Brings the matrices up to date if a setter has marked them, and costs next to nothing otherwise,
// so queries call it freely before they use a matrix.
void TriD_ZDepth::UpdateMatrices() {
  if (cameraChanged_) {
    view_.SetViewMatrix(camera_.position, camera_.direction, camera_.up);
    cameraChanged_ = false;
  }
  if (!modelChanged_) return;
  model_.ToDoubles(modelView_);
  modelView_.Multiply(view_);
  inverseModelView_ = modelView_;
  // A singular matrix, such as one that scales an axis to 0, has no inverse. Identity takes its
  // place, so normals pass through unturned and Unproject returns eye coordinates.
  if (!inverseModelView_.Invert()) inverseModelView_.SetIdentity();
  // Normals need the inverse transpose: under a scale that differs by axis, the plain matrix would
  // tilt them away from their surface.
  normalMatrix_ = inverseModelView_;
  normalMatrix_.Transpose();
  if (detectNormalMode_) {
    bool unit = true;
    for (int axis = 0; axis < 3; ++axis) {
      const double* row = normalMatrix_.m + axis * 4;
      // Tests whether the matrix leaves lengths alone. A pure rotation gives rows of squared
      // length 1 and mode 0. A uniform scale of 2 gives rows of 0.25, far outside the tolerance,
      // so mode 2 is chosen and normals are normalised per vertex.
      unit = unit && std::fabs(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] - 1.0) <= 0.001;
    }
    normalMode_ = unit ? 0 : 2;
    detectNormalMode_ = false;
  }
  const double* m = normalMatrix_.m;
  const double sum = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
  // One factor taken from the first row serves for all normals, which is exact only for a uniform
  // scale. For a scale of 2 the sum is 0.25 and the factor 2, undoing the halving by the inverse.
  rescale_ = normalMode_ == 1 && sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0;
  modelChanged_ = false;
}

// Derives the scales and shifts from the camera and the frame size, keeps them for Project and
// Unproject, and hands the same values to the rasteriser. It has to run again when the camera or
// frame size changes.
void TriD_ZDepth::SendProjection() {
  const double W = frame_ ? frame_->Width() : 0, H = frame_ ? frame_->Height() : 0;
  halfWidth_ = int(W) / 2, halfHeight_ = int(H) / 2;
  projectionPerspective_ = camera_.perspective != 0;
  projectionNear_ = camera_.nearPlane, projectionFar_ = camera_.farPlane;
  if (projectionPerspective_) {
    double c = double(camera_.top) - camera_.bottom;
    // An empty or inverted vertical range, or a NaN, would make the division below fail or flip
    // the picture, so a tiny positive height replaces it.
    if (!(c > 0.0)) c = 1e-10;
    perspectiveScale_ = H / c;
    // Corrects for the camera window and the frame having different shapes. In a 640 by 480 frame
    // with a window 1 wide and 0.75 high, perspectiveScale_ is 640 and xScale_ is -(0.75 / 1) /
    // 0.75 = -1, so pixels stay square.
    xScale_ = -(c / (double(camera_.right) - camera_.left)) / (H / W);
    yScale_ = -1.0;
    shiftX_ = camera_.horizontalShift * W, shiftY_ = camera_.verticalShift * H;
  } else {
    perspectiveScale_ = 0.0;
    // Left minus right makes the scale negative, matching the sign in the perspective case. A
    // range from -2 to 2 across 800 pixels gives -200 pixels a unit.
    xScale_ = W / (double(camera_.left) - camera_.right);
    yScale_ = H / (double(camera_.bottom) - camera_.top);
    shiftX_ = shiftY_ = 0.0;
  }
  // A parallel projection has no division by depth, so its near limit is put at minus infinity and
  // excludes nothing.
  ZRasterSetProjection(raster_, projectionPerspective_ ? projectionNear_ : -std::numeric_limits<float>::infinity(),
                       float(perspectiveScale_), 1.0f, float(shiftX_), float(shiftY_), float(xScale_),
                       float(yScale_));
  ZRasterSetOrigin(raster_, halfWidth_, halfHeight_);
}

// Puts the engine and the rasteriser back in step. The recording state is cleared even without a
// rasteriser; everything after the early return sends stored settings again, in case the
// rasteriser's differ.
void TriD_ZDepth::FrameReset() {
  recording_ = 0, kind_ = 0;
  storeCount_ = colourCalls_ = normalCalls_ = textureCalls_ = streamIndex_ = 0;
  pickedCount_ = 0;
  colourArray_ = nullptr, vertexArray_ = nullptr, normalArray_ = nullptr, interleaved_ = nullptr;
  std::fill(std::begin(textureArrays_), std::end(textureArrays_), nullptr);
  if (!raster_) return;
  // In other spaces the matrices and projection set by SetCoordinateSpace have to stand, so the
  // camera's are not sent.
  if (space_ == 2) {
    UpdateMatrices();
    SendProjection();
  }
  SendFog();
  SetBlendMode(blendMode_);
  SetDepthFunction(depthFunction_);
  SetLineWidth(float(lineWidth_));
  SetPointSize(float(pointSize_));
  SetCullMode(cullMode_);
  ZRasterSetColourMaterial(raster_, colourMaterialMode_ == 3);
  const Fcolor& ambient = GetSceneAmbient();
  ZRasterSetAmbient(raster_, ambient.r, ambient.g, ambient.b);
  SendMaterial();
  shadingDirty_ = true;
  lightsChanged_ = true;
  // Detaches the units from the rasteriser. With unitsAttached_ false, the next PrepareDraw sends
  // them again if texturing is on.
  ZRasterBindTextureUnits(raster_, nullptr, 0, 0);
  unitsAttached_ = false;
}

void TriD_ZDepth::SetCamera(const TriD_CameraRecord& camera) {
  camera_ = camera;
  // The view feeds the combined matrix, so both flags are needed. Detection is turned on again,
  // which replaces a normal mode given earlier through SetModelMatrix. The projection is not sent
  // from here.
  cameraChanged_ = modelChanged_ = detectNormalMode_ = true;
  if (hitTester_) hitTester_->SetCamera(camera);  // a clone has none
}

void TriD_ZDepth::SetModelMatrixAuto(const Fmat44& matrix) {
  model_ = matrix;
  modelChanged_ = detectNormalMode_ = true;
  if (hitTester_) hitTester_->SetModelMatrix(matrix);
  UpdateMatrices();
}

void TriD_ZDepth::SetModelMatrix(const Fmat44& matrix, int normalMode) {
  model_ = matrix;
  modelChanged_ = true;
  // Without this, UpdateMatrices would overwrite the caller's mode with its own finding.
  detectNormalMode_ = false;
  normalMode_ = normalMode;
  if (hitTester_) hitTester_->SetModelMatrix(matrix);
  UpdateMatrices();
}

void TriD_ZDepth::SetCoordinateSpace(int space) {
  if (space == space_) return;
  space_ = space;
  if (!raster_) return;
  if (space == 1) {
    const float H = float(frame_->Height());
    normalMode_ = 0;
    // With the flags cleared, UpdateMatrices leaves the identities below in place. A model matrix
    // set while in this space is then combined with the identity view and not with the camera.
    cameraChanged_ = modelChanged_ = detectNormalMode_ = false;
    view_.SetIdentity(), modelView_.SetIdentity(), normalMatrix_.SetIdentity(), inverseModelView_.SetIdentity();
    rescale_ = 1.0;
    ZRasterSetProjection(raster_, -std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 0.0f, -H, 1.0f, 1.0f);
    ZRasterSetOrigin(raster_, 0, std::int32_t(H));
    // Written straight to the rasteriser so that depthFunction_ keeps the caller's choice, which
    // the return to space 2 sends again.
    raster_->depthFunction = 1;
    ZRasterSetColourMaterial(raster_, 0);
    ZRasterSetFog(raster_, 0, 0, nullptr, 0, 0, 0, 0);
    ZRasterSetLights(raster_, 0, nullptr);
    lightsChanged_ = true;
  } else if (space == 2) {
    // The identities left by space 1 have to be replaced, so everything is marked as changed
    // before the update. Normal mode was forced to 0 there and is detected afresh.
    cameraChanged_ = modelChanged_ = detectNormalMode_ = true;
    UpdateMatrices();
    SendFog();
    lightsChanged_ = true;
    SetDepthFunction(depthFunction_);
    SetLineWidth(float(lineWidth_));
    ZRasterSetColourMaterial(raster_, colourMaterialMode_ == 3);
    SendProjection();
  }
}

void TriD_ZDepth::SetCullMode(int mode) {
  cullMode_ = mode;
  // Clockwise on the screen is the front: back faces are the
  // anticlockwise ones, which the rasteriser culls on side 1.
  if (mode == 0)
    ZRasterSetCulling(raster_, 0, 0);
  else if (mode == 1)
    ZRasterSetCulling(raster_, 1, 1);
  else if (mode == 2)
    ZRasterSetCulling(raster_, 1, 0);
}

// --- Immediate mode.

void TriD_ZDepth::SetColor4(float r, float g, float b, float a) {
  currentColour_[0] = r, currentColour_[1] = g, currentColour_[2] = b, currentColour_[3] = a;
  // Calls count only while a primitive is open. Vertex3 compares the count with the vertex number
  // to see whether the vertex has its own colour.
  if (recording_ == 1) ++colourCalls_;
}

void TriD_ZDepth::Normal3(float x, float y, float z) {
  currentNormal_[0] = x, currentNormal_[1] = y, currentNormal_[2] = z;
  if (recording_ == 1) ++normalCalls_;
}

void TriD_ZDepth::TexCoord3(float u, float v, float w) {
  currentTexture_[0] = u, currentTexture_[1] = v, currentTexture_[2] = w;
  if (recording_ == 1) ++textureCalls_;
}

// Faces light by their own plane unless each vertex has its normal; lines
// have no plane, so the one normal given for them lights them, as OpenGL's
// current normal does (a lit outline gets its face's normal once).
bool TriD_ZDepth::ImmediateNormalsGiven() const {
  const bool lines = kind_ == 2 || kind_ == 5 || kind_ == 6;
  // The count covers everything since BeginPrimitive, not one face, and it is read each time a
  // primitive is completed.
  return normalCalls_ > 1 || (lines && normalCalls_ > 0);
}

void TriD_ZDepth::BeginPrimitive(int kind) {
  picking_ = false;
  kind_ = kind;
  storeCount_ = colourCalls_ = normalCalls_ = textureCalls_ = streamIndex_ = 0;
  pickedCount_ = 0;
  recording_ = 1;
}

void TriD_ZDepth::EndPrimitive() {
  // A loop closes from its last vertex to its first.
  if (recording_ == 1 && sceneState_ == 1 && kind_ == 5 && streamIndex_ >= 2 && storeCount_ == 1) {
    // After each segment the last vertex sits in slot 0, so the first goes into slot 1 beside it.
    // For vertices A, B and C, Vertex3 has drawn AB and BC, and this adds CA. Kind 6 is drawn
    // alike but stays open.
    store_[1] = loopFirst_;
    PrepareDraw(ImmediateNormalsGiven(), colourMaterial_ && colourCalls_ > 0);
    fetchArrays_ = false;
    const int items[2] = {0, 1};
    DrawItems(items, 2, false);
  }
  recording_ = 0;
  storeCount_ = 0;
}

void TriD_ZDepth::Vertex3(float x, float y, float z) {
  if (sceneState_ == 3 || picking_) {
    // A hit test: four vertices are held; a fifth starts again at slot 0.
    if (pickedCount_ >= 4) pickedCount_ = 0;
    picked_[pickedCount_++] = {x, y, z};
    return;
  }
  if (recording_ != 1 || sceneState_ != 1 || storeCount_ >= kStore) return;
  // The attributes are copied now because the caller may change the current ones before the
  // primitive is complete.
  Immediate& s = store_[storeCount_++];
  std::memcpy(s.colour, currentColour_, sizeof s.colour);
  std::memcpy(s.normal, currentNormal_, sizeof s.normal);
  std::memcpy(s.texture, currentTexture_, sizeof s.texture);
  s.position[0] = x, s.position[1] = y, s.position[2] = z;
  // Vertex k has its own value if at least k + 1 calls came before it. With one colour call and
  // three vertices, only vertex 0 is marked; the others use the current colour when they are
  // fetched.
  s.hasColour = streamIndex_ < colourCalls_;
  s.hasNormal = streamIndex_ < normalCalls_;
  s.hasTexture = streamIndex_ < textureCalls_;
  if (streamIndex_ == 0) loopFirst_ = s;
  const int index = streamIndex_++;

  // Draws the primitive completed by this vertex; strips, loops and fans
  // keep what the next vertex builds on.
  auto draw = [&](std::initializer_list<int> items, bool filled) {
    PrepareDraw(ImmediateNormalsGiven(), colourMaterial_ && colourCalls_ > 0);
    fetchArrays_ = false;
    DrawItems(items.begin(), int(items.size()), filled);
  };
  switch (kind_) {
    case 1:
      draw({0}, false), storeCount_ = 0;
      break;
    case 2:
      // Each pair is a line of its own: the next pair starts afresh.
      if (storeCount_ == 2) draw({0, 1}, false), storeCount_ = 0;
      break;
    case 3:
      if (storeCount_ == 3) draw({0, 1, 2}, true), storeCount_ = 0;
      break;
    case 4:
      if (storeCount_ == 4) draw({0, 1, 2, 3}, true), storeCount_ = 0;
      break;
    case 5:
    case 6:
      // The comma operator runs left to right, so the line is drawn before its end is moved to
      // slot 0 as the start of the next.
      if (storeCount_ == 2) draw({0, 1}, false), store_[0] = store_[1], storeCount_ = 1;
      break;
    case 7:
      if (storeCount_ == 3) {
        // Every other triangle is given reversed, so all keep one winding.
        if ((index - 2) % 2 == 0)
          draw({0, 1, 2}, true);
        else
          draw({1, 0, 2}, true);
        // Vertex 3 finds vertices 1 and 2 in slots 0 and 1. Its index is odd once 2 is taken off,
        // so the triangle is drawn as 2, 1, 3.
        store_[0] = store_[1], store_[1] = store_[2], storeCount_ = 2;
      }
      break;
    case 8:
      // A strip gives its vertices in pairs across the band, so the last two are swapped to go
      // round the edge; 0, 1, 2, 3 would cross over itself. The newer pair then becomes the start
      // of the next quad.
      if (storeCount_ == 4) draw({0, 1, 3, 2}, true), store_[0] = store_[2], store_[1] = store_[3], storeCount_ = 2;
      break;
    case 9:
      // Slot 0 keeps the fan's centre and only the outer vertex moves along.
      if (storeCount_ == 3) draw({0, 1, 2}, true), store_[1] = store_[2], storeCount_ = 2;
      break;
    default:
      storeCount_ = 0;  // unknown kinds draw nothing
      break;
  }
}

// --- Arrays.

void TriD_ZDepth::ResetArrays() {
  // Attribute calls made in this state change the current values but are not counted. Arrays have
  // to be set after this, since it clears the count and the pointers.
  recording_ = 2;
  arrayCount_ = 0;
  colourArray_ = nullptr, vertexArray_ = nullptr, normalArray_ = nullptr, interleaved_ = nullptr;
  std::fill(std::begin(textureArrays_), std::end(textureArrays_), nullptr);
}

void TriD_ZDepth::EndArrays(int) {
  recording_ = 0;
  // The pointers stay, but a count of 0 makes DrawStream skip every element, so a later draw does
  // not read them.
  arrayCount_ = 0;
}

namespace {

// The first array given sets the element count; a later, shorter one
// lowers it, so no element is read past the end of any array.
void TakeCount(int& arrayCount, int count) {
  // With counts of 100, 80 and 90 the result is 100, then 80, and stays 80. A count of 0 changes
  // nothing, so an array can be removed by passing null and 0.
  if (count > 0 && (arrayCount == 0 || count < arrayCount)) arrayCount = count;
}

}  // namespace

void TriD_ZDepth::SetColorArray(int count, const std::uint8_t* colours) {
  colourArray_ = colours;
  TakeCount(arrayCount_, count);
}

void TriD_ZDepth::SetVertexArrayA(int count, const float* v) {
  vertexArray_ = v, vertexLayout_ = 2;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetVertexArrayB(int count, const double* v) {
  vertexArray_ = v, vertexLayout_ = 1;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetVertexArrayC(int count, const float* v) {
  vertexArray_ = v, vertexLayout_ = 0;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetNormalArrayA(int count, const float* n) {
  normalArray_ = n, normalLayout_ = 2;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetNormalArrayB(int count, const double* n) {
  normalArray_ = n, normalLayout_ = 1;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetNormalArrayC(int count, const float* n) {
  normalArray_ = n, normalLayout_ = 0;
  TakeCount(arrayCount_, count);
}

// A unit that was never bound has no record: its coordinates are ignored.
void TriD_ZDepth::SetTexCoordArrayA(int unit, int count, const float* t) {
  if (unit < 0 || unit >= int(units_.size()) || unit >= kZRasterMaxUnits) return;
  textureArrays_[unit] = t, textureLayouts_[unit] = 2;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetTexCoordArrayB(int unit, int count, const double* t) {
  if (unit < 0 || unit >= int(units_.size()) || unit >= kZRasterMaxUnits) return;
  textureArrays_[unit] = t, textureLayouts_[unit] = 1;
  TakeCount(arrayCount_, count);
}
void TriD_ZDepth::SetTexCoordArrayC(int unit, int count, const float* t) {
  if (unit < 0 || unit >= int(units_.size()) || unit >= kZRasterMaxUnits) return;
  textureArrays_[unit] = t, textureLayouts_[unit] = 0;
  TakeCount(arrayCount_, count);
}

void TriD_ZDepth::SetInterleavedArray(int format, int count, const float* data) {
  interleavedFormat_ = format;
  // An unknown format is stored and nothing more: its data would be read
  // with another format's stride.
  if (format < 0 || format > 7) return;
  interleaved_ = data;
  const Interleaving& f = kInterleaved[format];
  stride_ = f.stride, colourAt_ = f.colour, positionAt_ = f.position, normalAt_ = f.normal, textureAt_ = f.texture;
  TakeCount(arrayCount_, count);
}

// Settles which attributes vary over the primitive, prepares the vertex cache and turns n into a
// number of indices for DrawStream. Nothing is drawn in a hit test or without a source of
// positions.
void TriD_ZDepth::DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) {
  if (!raster_ || sceneState_ == 3 || (!vertexArray_ && !interleaved_)) return;
  if (indices && n <= 0) return;
  const bool normals = shadingMode_ != 0 && (normalArray_ || (interleaved_ && normalAt_ >= 0));
  const bool colours = colourMaterial_ && (colourArray_ || (interleaved_ && colourAt_ >= 0));
  PrepareDraw(normals, colours);
  fetchArrays_ = true;
  // Shared vertices are transformed once; texture coordinates are not kept.
  useCache_ = UnitsInUse() == 0 && textureGeneration_ != 1 && arrayCount_ > 0;
  if (useCache_) {
    if (cache_.size() < std::size_t(arrayCount_)) {
      cache_.resize(std::size_t(arrayCount_));
      cacheStamp_.resize(std::size_t(arrayCount_), 0);
    }
    // A new stamp makes all earlier entries stale without clearing them, which is needed because
    // matrices, current colour and array data may have changed between draws. On wrapping to 0,
    // old stamps could match again, so they are wiped and counting restarts at 1.
    if (++drawStamp_ == 0) {
      std::fill(cacheStamp_.begin(), cacheStamp_.end(), 0u);
      drawStamp_ = 1;
    }
  }
  // Sixty-four bits hold 4 * n for any int n, so the limit can be tested after the multiplication.
  // Three primitives take 9 indices as triangles, 5 as a triangle strip and 8 as a quad strip.
  std::int64_t count;
  if (indices) {
    const std::int64_t primitives = n;
    switch (kind) {
      case 1: count = primitives; break;
      case 2: count = 2 * primitives; break;
      case 3: count = 3 * primitives; break;
      case 4: count = 4 * primitives; break;
      case 5:
      case 6: count = primitives + 1; break;
      case 7:
      case 9: count = primitives + 2; break;
      case 8: count = 2 * primitives + 2; break;
      default: return;
    }
    // No list holds more indices than an int counts.
    if (count > std::numeric_limits<int>::max()) return;
  } else {
    count = arrayCount_;
  }
  DrawStream(kind, int(count), indices, kind == 5);
}

// Walks the vertices by kind, in the same orders as Vertex3, so both routes give the same winding.
// Leftover vertices are dropped: 8 vertices of kind 3 make two triangles.
void TriD_ZDepth::DrawStream(int kind, int count, const std::uint32_t* indices, bool close) {
  // An index too big for an int is held at the largest int, which can never be below arrayCount_,
  // so its primitive is skipped.
  const auto element = [&](int i) -> int { return indices ? int(std::min<std::uint32_t>(indices[i], 0x7FFFFFFF)) : i; };
  // A primitive with an element outside the arrays is skipped.
  const auto draw = [&](std::initializer_list<int> positions, bool filled) {
    int items[4];
    int k = 0;
    for (int p : positions) {
      const int e = element(p);
      if (e < 0 || e >= arrayCount_) return;
      items[k++] = e;
    }
    DrawItems(items, k, filled);
  };
  switch (kind) {
    case 1:
      for (int i = 0; i < count; ++i) draw({i}, false);
      break;
    case 2:
      for (int i = 0; i + 1 < count; i += 2) draw({i, i + 1}, false);
      break;
    case 3:
      for (int i = 0; i + 2 < count; i += 3) draw({i, i + 1, i + 2}, true);
      break;
    case 4:
      for (int i = 0; i + 3 < count; i += 4) draw({i, i + 1, i + 2, i + 3}, true);
      break;
    case 5:
    case 6:
      for (int i = 0; i + 1 < count; ++i) draw({i, i + 1}, false);
      if (close && count >= 2) draw({count - 1, 0}, false);
      break;
    case 7:
      for (int i = 0; i + 2 < count; ++i) {
        // The parity comes from the position in the stream, so skipping a primitive does not flip
        // the winding of those after it.
        if (i % 2 == 0)
          draw({i, i + 1, i + 2}, true);
        else
          draw({i + 1, i, i + 2}, true);
      }
      break;
    case 8:
      for (int i = 0; i + 3 < count; i += 2) draw({i, i + 1, i + 3, i + 2}, true);
      break;
    case 9:
      for (int i = 1; i + 1 < count; ++i) draw({0, i, i + 1}, true);
      break;
    default:
      break;
  }
}

// --- Drawing.

void TriD_ZDepth::PrepareDraw(bool normals, bool colours) {
  // Runs before every primitive in immediate mode and once for a whole array draw. The two flags
  // go to the rasteriser each time because they depend on what the caller supplied; the rest is
  // sent only when marked as changed.
  ZRasterSetInterpolation(raster_, shadingMode_ != 0 && normals, colours);
  if (materialOn_) {
    const Fcolor c = material_.DiffuseColor();
    materialColour_[0] = c.r, materialColour_[1] = c.g, materialColour_[2] = c.b, materialColour_[3] = c.a;
  }
  if (shadingDirty_) SendShading();
  if (lightsChanged_) PackLights();
  if (texturing_ && !unitsAttached_ && !units_.empty()) SendUnits();
}

void TriD_ZDepth::DrawItems(const int* items, int n, bool filled) {
  if (filled && polygonMode_ != 0) {
    for (int i = 0; i < n; ++i) {
      // The remainder closes the outline: for a quad the edges are 0-1, 1-2, 2-3 and 3-0. Each
      // edge goes out as a two-vertex primitive, so DrawOne does not cull it and outlines of back
      // faces appear too.
      const int edge[2] = {items[i], items[(i + 1) % n]};
      DrawOne(edge, 2);
    }
    return;
  }
  DrawOne(items, n);
}

void TriD_ZDepth::DrawOne(const int* items, int n) {
  TriD_ZPolygon& p = polygon_;
  p.vertexCount = n;
  for (int i = 0; i < n; ++i) {
    if (fetchArrays_)
      FetchArray(items[i], p.vertices[i]);
    else
      FetchImmediate(items[i], p.vertices[i]);
  }
  // The colour for the primitive as a whole: the material's diffuse colour, refreshed by
  // PrepareDraw, or the current colour when no material is on.
  std::memcpy(p.colour, materialOn_ ? materialColour_ : currentColour_, sizeof p.colour);
  // Culling is for faces: points and lines are drawn whatever their normal.
  const bool unculled = n <= 2 && raster_->cullEnabled;
  if (unculled) ZRasterSetCulling(raster_, 0, 0);
  if (space_ == 2 && projectionPerspective_)
    ZRasterDrawPolygonClipped(raster_, &p);
  else
    ZRasterDrawPolygon(raster_, &p);
  // Puts culling back from the stored mode; without this the faces drawn next would not be culled.
  if (unculled) SetCullMode(cullMode_);
}

void TriD_ZDepth::TransformPosition(const double position[3], double eye[3]) const {
  modelView_.TransformPoint(position, eye);
}

// The last step for immediate and array vertices alike: transforms position and normal in doubles
// and stores them as floats. The normal is brought to its final length first, because the sphere
// map below reflects the view direction about it.
void TriD_ZDepth::FinishVertex(const double position[3], const double normal[3], TriD_ZVertex& v) {
  double eye[3], n[3];
  modelView_.TransformPoint(position, eye);
  normalMatrix_.TransformVector(normal, n);
  if (normalMode_ == 1) {
    for (double& c : n) c *= rescale_;
  } else if (normalMode_ == 2) {
    const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // A zero normal has no direction to keep, so it stays zero and is not divided by zero.
    if (squared > 0.0) {
      const double r = 1.0 / std::sqrt(squared);
      for (double& c : n) c *= r;
    }
  }
  for (int i = 0; i < 3; ++i) v.eye[i] = float(eye[i]), v.normal[i] = float(n[i]);
  if (textureGeneration_ == 1) {
    // Sphere map from the eye position and normal.
    double u[3] = {eye[0], eye[1], eye[2]};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length > 0.0)
      for (double& c : u) c /= length;
    const double d = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    // Reflects the view direction u about the normal. With u = (0, 0, 1) and n = (0.6, 0, -0.8), d
    // is -0.8 and r is (0.96, 0, -0.28); m is then 2.4, giving s = 0.9 and t = 0.5.
    const double r[3] = {u[0] - 2 * d * n[0], u[1] - 2 * d * n[1], u[2] - 2 * d * n[2]};
    const double m = 2.0 * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1));
    // The divisor is 0 when r is (0, 0, -1), as for a face turned straight at the viewer on the
    // axis. The centre of the map is used there.
    const float s = m == 0.0 ? 0.5f : float(r[0] / m + 0.5), t = m == 0.0 ? 0.5f : float(r[1] / m + 0.5);
    for (int unit = 0, n = UnitsInUse(); unit < n; ++unit)
      v.texture[unit][0] = s, v.texture[unit][1] = t, v.texture[unit][2] = 0.0f;
  }
}

void TriD_ZDepth::FetchImmediate(int slot, TriD_ZVertex& v) {
  const Immediate& s = store_[slot];
  const double position[3] = {s.position[0], s.position[1], s.position[2]};
  const float* nf = s.hasNormal ? s.normal : currentNormal_;
  const double normal[3] = {nf[0], nf[1], nf[2]};
  if (textureGeneration_ != 1) {
    for (int unit = 0, n = UnitsInUse(); unit < n; ++unit)
      for (int i = 0; i < 3; ++i) v.texture[unit][i] = s.hasTexture ? s.texture[i] : 0.0f;
  }
  FinishVertex(position, normal, v);
  // A vertex without its own colour, or any vertex in shading mode 0, takes the colour current at
  // the moment of drawing, not the one current when the vertex was given.
  const float* colour = shadingMode_ != 0 && s.hasColour ? s.colour : currentColour_;
  std::memcpy(v.rgba, colour, sizeof v.rgba);
}

void TriD_ZDepth::FetchArray(int element, TriD_ZVertex& v) {
  if (!useCache_) {
    FetchArrayUncached(element, v);
    return;
  }
  // The vertex record keeps eye position, normal and colour side by side,
  // as the cache does: one copy moves all three.
  static_assert(offsetof(TriD_ZVertex, normal) == offsetof(TriD_ZVertex, eye) + 3 * sizeof(float) &&
                offsetof(TriD_ZVertex, rgba) == offsetof(TriD_ZVertex, eye) + 6 * sizeof(float) &&
                sizeof(CachedVertex) == 10 * sizeof(float));
  CachedVertex& c = cache_[std::size_t(element)];
  // The first use of an element in a draw computes it and fills the entry; later uses copy it.
  // Texture coordinates are not in the entry, so DrawArrayPrimitives allows the cache only when no
  // unit needs them.
  if (cacheStamp_[std::size_t(element)] != drawStamp_) {
    FetchArrayUncached(element, v);
    std::memcpy(&c, v.eye, sizeof c);
    cacheStamp_[std::size_t(element)] = drawStamp_;
    return;
  }
  std::memcpy(v.eye, &c, sizeof c);
}

void TriD_ZDepth::FetchArrayUncached(int element, TriD_ZVertex& v) {
  // Starts from the current normal and colour, so an attribute with no array gets one value for
  // all vertices.
  double position[3], normal[3] = {currentNormal_[0], currentNormal_[1], currentNormal_[2]};
  const float* colour = currentColour_;
  float arrayColour[4];
  if (interleaved_) {
    const float* e = interleaved_ + std::ptrdiff_t(element) * stride_;
    for (int i = 0; i < 3; ++i) position[i] = e[positionAt_ + i];
    if (normalAt_ >= 0)
      for (int i = 0; i < 3; ++i) normal[i] = e[normalAt_ + i];
    if (textureGeneration_ != 1)
      for (int unit = 0, n = UnitsInUse(); unit < n; ++unit)
        for (int i = 0; i < 3; ++i) v.texture[unit][i] = textureAt_ >= 0 && i < 2 ? e[textureAt_ + i] : 0.0f;
    if (colourAt_ >= 0 && shadingMode_ != 0) colour = e + colourAt_;
  } else {
    Read3(vertexArray_, vertexLayout_, element, position);
    if (normalArray_) Read3(normalArray_, normalLayout_, element, normal);
    if (textureGeneration_ != 1) {
      for (int unit = 0, n = UnitsInUse(); unit < n; ++unit) {
        double t[3] = {0, 0, 0};
        if (textureArrays_[unit]) Read3(textureArrays_[unit], textureLayouts_[unit], element, t);
        for (int i = 0; i < 3; ++i) v.texture[unit][i] = float(t[i]);
      }
    }
    if (colourArray_ && shadingMode_ != 0) {
      const std::uint8_t* c = colourArray_ + std::ptrdiff_t(element) * 4;
      // Byte channels become 0 to 1: 51 gives 0.2 and 255 gives 1. The result sits in a local
      // array that lives until the copy at the end of the method.
      for (int i = 0; i < 4; ++i) arrayColour[i] = float(c[i]) / 255.0f;
      colour = arrayColour;
    }
  }
  FinishVertex(position, normal, v);
  std::memcpy(v.rgba, colour, sizeof v.rgba);
}

// --- Queries.

bool TriD_ZDepth::EyeOf(const Fxyz& point, double eye[3]) {
  // A setter may have left the matrices waiting, so they are updated before use. The result is
  // always true; the near-plane test belongs to WindowOf.
  UpdateMatrices();
  const double p[3] = {point.x, point.y, point.z};
  modelView_.TransformPoint(p, eye);
  return true;
}

bool TriD_ZDepth::WindowOf(const double eye[3], double& x, double& y) const {
  double X, Y;
  if (projectionPerspective_) {
    // Divided by z, as the drawing divides.
    if (!(eye[2] > projectionNear_)) return false;
    // With a scale of 640, xScale_ -1 and a frame 640 wide, an eye point at x = 1, z = 4 gives a =
    // 160 and X = -160. Adding the half width puts it at 160 if there is no shift or origin.
    const double a = perspectiveScale_ / eye[2];
    X = eye[0] * xScale_ * a, Y = eye[1] * yScale_ * a;
  } else {
    X = eye[0] * xScale_, Y = eye[1] * yScale_;
  }
  x = X + shiftX_ + halfWidth_ + originX_;
  y = Y + shiftY_ + halfHeight_ + originY_;
  return true;
}

bool TriD_ZDepth::Project(const Fxyz& point, Fpoint2& window) {
  double eye[3], x, y;
  EyeOf(point, eye);
  if (!WindowOf(eye, x, y)) return false;
  window.Set(float(x), float(y));
  return true;
}

bool TriD_ZDepth::ProjectWithDepth(const Fxyz& point, Fxyz& out) {
  double eye[3], x, y;
  EyeOf(point, eye);
  if (!WindowOf(eye, x, y)) return false;
  // Depth runs linearly from 0 at the near plane to 1 at the far one: with planes at 1 and 5, z =
  // 3 gives 0.5. The far plane is not tested, so values above 1 can come out.
  out = {float(x), float(y), float((eye[2] - projectionNear_) / (double(projectionFar_) - projectionNear_))};
  return true;
}

// Undoes WindowOf for a chosen depth and returns the point in model coordinates. A window point
// stands for a whole line of sight, so the result is one point on that line, not the surface seen
// there.
Fxyz TriD_ZDepth::Unproject(const Fpoint2& window) {
  UpdateMatrices();
  const double dx = window.x - shiftX_ - halfWidth_ - originX_, dy = window.y - shiftY_ - halfHeight_ - originY_;
  double eye[3];
  if (projectionPerspective_) {
    // The 0.5 is the eye depth set below. Continuing the example in WindowOf, dx = -160 gives -160
    // * (0.5 / 640) / -1 = 0.125, which is x = 1 at z = 4 brought back to z = 0.5.
    eye[0] = dx * (0.5 / perspectiveScale_) / xScale_;
    eye[1] = dy * (0.5 / perspectiveScale_) / yScale_;
  } else {
    eye[0] = dx / xScale_;
    eye[1] = dy / yScale_;
  }
  eye[2] = 0.5;
  double p[3];
  inverseModelView_.TransformPoint(eye, p);
  return {float(p[0]), float(p[1]), float(p[2])};
}

bool TriD_ZDepth::IsFaceCulledForMode(const Fxyz& point, const Fxyz& normal, int mode) {
  if (mode != 1 && mode != 2) return false;
  // normalMatrix_ is used before EyeOf is called, so the update cannot be left to EyeOf.
  UpdateMatrices();
  const double n[3] = {normal.x, normal.y, normal.z};
  double en[3], ep[3];
  normalMatrix_.TransformVector(n, en);
  EyeOf(point, ep);
  // Depth grows away from the viewer, so a positive value means the normal points away. In
  // perspective the line of sight differs from point to point and the eye position supplies it; in
  // a parallel view it is the z axis everywhere.
  const double d = camera_.perspective ? en[0] * ep[0] + en[1] * ep[1] + en[2] * ep[2] : en[2];
  // For a point at (0, 0, 5) with normal (0, 0, -1), d is -5: mode 1 keeps the face and mode 2
  // culls it. A face exactly edge-on has d = 0 and is culled only in mode 2, so each face is
  // culled by exactly one of the two.
  return mode == 1 ? d > 0.0 : d <= 0.0;
}

}  // namespace Engine3D
