/*
 * Turns single elements into scene objects through the builder, reading channel values at time 0.
 * Lights and the camera view are built on the plain node: they first make one for their element
 * and then attach their own object to the same element. Local matrices are set here only in static
 * mode. Mesh calls go through ShockWaveCheck, which throws on a failed result, so a failure leaves
 * the conversion midway and reaches the caller as an exception.
 */
#include "animator/interchange/shockwave/shockwave_element_conversion.h"

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/camera_record.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"
#include "base/math/quaternion.h"

namespace {

// Channels are read at time 0.
ChannelTiming AtZero() {
  ChannelTiming zero;
  ChannelTiming_Init(&zero, 2, TimingNoStoreBit, 0, 0.0, 0);
  return zero;
}

// The bytes start at 255, so a read that stores nothing leaves full white. Byte 0 is alpha and
// bytes 1 to 3 are red, green and blue, which is why callers index with c + 1.
void ColourAtZero(Element* element, std::int32_t id, std::uint8_t argb[4]) {
  argb[0] = argb[1] = argb[2] = argb[3] = 255;
  const ChannelTiming zero = AtZero();
  Element_GetChannelValue(element, id, &zero, ValueTypeColour, argb);
}

double ScalarAtZero(Element* element, std::int32_t id) {
  double value = 0;
  const ChannelTiming zero = AtZero();
  Element_GetChannelValue(element, id, &zero, ValueTypeDouble, &value);
  return value;
}

}  // namespace

// The result satisfies local * parentWorld = world: with translations only, an element at x = 5
// under a parent at x = 3 gives x = 2. A skinned element keeps the identity as its world matrix,
// so under a parent it gets the parent's inverse, which cancels the parent's transform.
Atlas::Matrix4 ShockWaveLocalMatrix(const Element* element) {
  Atlas::Matrix4 world;
  if (!Element_HasSkin(element)) Element_GetWorldMatrix(element, &world);
  const Element* parent = Element_GetParent(element);
  if (!parent) return world;
  Atlas::Matrix4 parentWorld, inverse, local;
  Element_GetWorldMatrix(parent, &parentWorld);
  // A parent scaled to zero along an axis has no inverse; the element's world matrix is then
  // returned as it is.
  if (!Atlas::MatrixInvert(parentWorld, inverse)) return world;
  Atlas::MatrixMultiply(world, inverse, local);
  return local;
}

void ShockWaveRotation(const Atlas::Matrix4& m, float wxyz[4]) {
  Atlas::Matrix4 orthonormal, rotation;
  Atlas::MatrixOrthonormalize(m, orthonormal);
  Atlas::MatrixRotationPart(orthonormal, rotation);
  Atlas::QuaternionWXYZ q;
  Atlas::MatrixToQuaternion(rotation, q);
  // An axis scaled to nothing leaves a null row, and the quaternion of such
  // a matrix is not of unit length.
  const double length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // Guards the division below. A length that is not a number compares unequal to 0, so it passes
  // this test and carries on into the result.
  if (length == 0) {
    wxyz[0] = 1, wxyz[1] = wxyz[2] = wxyz[3] = 0;
    return;
  }
  wxyz[0] = float(q.w / length), wxyz[1] = float(q.x / length), wxyz[2] = float(q.y / length),
  wxyz[3] = float(q.z / length);
}

// The root is the node the builder keeps for a null element. Its scale takes a point (2, 3, 4) to
// (-2, 3, 4), and nodes below inherit it, so they need no mirroring of their own.
void ShockWaveSceneRoot(ShockWaveSceneBuilder& builder) {
  Atlas::Matrix4 mirror;
  Atlas::MatrixScale(mirror, -1, 1, 1);
  builder.SetNodeMatrix(builder.NodeOf(nullptr), mirror);
}

// Builds a 1 by 1 quad centred on the origin in the z = 0 plane. The builder calls form a chain,
// each taking the id an earlier one returned: model and material, then shader, style and node, so
// their order cannot change.
std::uint32_t ShockWavePlainNode(ShockWaveSceneBuilder& builder, const Element* element, bool staticMode) {
  auto group = builder.MakeMeshGroup(1);
  U3D::AuthorMesh& mesh = *group->Mesh(0);
  U3D::MeshDescription d;
  d.faces = 2, d.positions = 4, d.normals = 4;
  ShockWaveCheck(mesh.Allocate(d));
  const float corners[4][3] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
  const float normal[3] = {0, 0, -1};
  for (std::uint32_t i = 0; i < 4; ++i) {
    ShockWaveCheck(mesh.SetPosition(i, corners[i]));
    ShockWaveCheck(mesh.SetNormal(i, normal));
  }
  // Both triangles share the diagonal from corner 0 to corner 2. Their winding agrees with the
  // normal: for the first, edges (1, 0, 0) and (0, -1, 0) have the cross product (0, 0, -1).
  const std::uint32_t first[3] = {0, 1, 2}, second[3] = {2, 3, 0};
  ShockWaveCheck(mesh.SetFace(0, 0, first, first));
  ShockWaveCheck(mesh.SetFace(1, 0, second, second));
  const std::uint32_t model = builder.CompileModel(element, *group, nullptr);
  const std::uint32_t material = builder.AddMaterial(element, 0, nullptr);
  const std::uint32_t shader = builder.AddShader(element, material, nullptr);
  const std::uint32_t style = builder.AddStyle(element, model, {shader});
  const std::uint32_t node = builder.AddModelNode(element, model, style);
  builder.HideNode(node);
  if (staticMode) builder.SetNodeMatrix(node, ShockWaveLocalMatrix(element));
  return node;
}

// Source types 1, 3 and 6 all become 2. For an unlisted type *out is not written, so the caller's
// value stays.
bool ShockWaveLightType(std::int16_t type, std::uint8_t* out) {
  switch (type) {
    case 1: case 3: case 6: *out = 2; return true;
    case 2: *out = 1; return true;
    case 4: *out = 0; return true;
    case 5: *out = 3; return true;
    default: return false;
  }
}

void ShockWaveLight(ShockWaveSceneBuilder& builder, Element* light, bool staticMode) {
  ShockWavePlainNode(builder, light, staticMode);
  U3D::LightResource& resource = builder.AddLight(light);
  // Only the colour comes from the attribute source; type and spot angle are read from the light
  // itself. Without a source the light's own colour channel is used.
  Element* source = LightGetAttributeSource(light, 3);
  std::uint8_t argb[4];
  ColourAtZero(source ? source : light, 2050, argb);
  for (int c = 0; c < 3; ++c) resource.colour[c] = argb[c + 1] / 255.0f;
  const std::int16_t type = LightGetType(light);
  resource.typeSet = ShockWaveLightType(type, &resource.type);
  if (type == 5) resource.spotAngle = float(ScalarAtZero(light, 2010));
}

void ShockWaveCameraView(ShockWaveSceneBuilder& builder, Element* camera, bool staticMode) {
  ShockWavePlainNode(builder, camera, staticMode);
  U3D::Node& view = builder.AddView(camera);
  Atlas::Matrix4 turned;
  Atlas::MatrixRotateY(turned, 3.1415926292538643);
  // Copies the matrix row by row into a flat array of 16, so row 2, column 3 lands at index 11.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) view.matrix.m[4 * r + c] = float(turned.m[r][c]);
  view.settings = {-1.0f};
  view.projection = 0;
  // 180 degrees for a lens of 0 or less.
  view.fieldOfView = float(CameraFieldOfView(camera, CameraLensToDisplay(camera, ScalarAtZero(camera, 2000))));
  view.backgroundOn = true;
  // The background starts as zero in all four components and stays so unless the camera has a
  // record with bit 0 of its render options set. Alpha goes last here although it comes first in
  // argb.
  for (float& c : view.background) c = 0;
  const CameraElement* record = Camera_Record(camera);
  if (record && (record->renderOptionBits & 1u)) {
    std::uint8_t argb[4];
    ColourAtZero(camera, 3070, argb);
    for (int c = 0; c < 3; ++c) view.background[c] = argb[c + 1] / 255.0f;
    view.background[3] = argb[0] / 255.0f;
  }
}
