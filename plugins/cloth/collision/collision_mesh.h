#pragma once
// The cloth engine's point type and the interface through which the
// collision detector reads and pushes every simulated object.

#include <cmath>
#include <cstdint>

// Three single-precision floats: the point and vector type of the cloth
// engine.  An aggregate, so that pools of records holding it can be
// value-initialised and stay trivially destructible.
struct Vec3 {
    float x, y, z;

    float &At(int32_t i) { return i == 0 ? x : (i == 1 ? y : z); }
    float At(int32_t i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vec3 operator+(const Vec3 &b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vec3 operator-(const Vec3 &b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3 &operator+=(const Vec3 &b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vec3 &operator-=(const Vec3 &b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    bool operator==(const Vec3 &) const = default;

    float Dot(const Vec3 &b) const { return x * b.x + y * b.y + z * b.z; }
    Vec3 Cross(const Vec3 &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    float LengthSquared() const { return Dot(*this); }
    // The root of a single-precision sum is taken in double precision.
    float Length() const { return static_cast<float>(std::sqrt(static_cast<double>(LengthSquared()))); }
    // No zero-length guard: callers test the length first where it matters.
    Vec3 Normalized() const { return *this / Length(); }
};

inline Vec3 operator*(float s, const Vec3 &v) { return v * s; }

namespace VUtils {

// Operations are declared in the order every simulated object implements
// them; indices are vertex, edge and face numbers of the object's lists.
class CollisionMesh {
public:
    virtual float Friction() = 0;
    virtual int32_t VertexCount() = 0;
    virtual int32_t EdgeCount() = 0;
    virtual void GetEdge(int32_t e, int32_t out[2]) = 0;
    virtual int32_t FaceCount() = 0;
    virtual void GetFace(int32_t f, int32_t out[3]) = 0;
    virtual void BeginCollisionPass() = 0;
    virtual Vec3 *VertexPosition(Vec3 *out, int32_t i) = 0;
    virtual int32_t VertexFlags(int32_t i) = 0;
    virtual Vec3 *VertexPosition2(Vec3 *out, int32_t i) = 0;
    virtual Vec3 *VertexVelocity(Vec3 *out, int32_t i) = 0;
    virtual Vec3 *VertexAcceleration(Vec3 *out, int32_t i) = 0;
    virtual Vec3 *EdgePoint(Vec3 *out, int32_t e, float t) = 0;
    virtual Vec3 *EdgeVelocity(Vec3 *out, int32_t e, float t) = 0;
    virtual Vec3 *EdgeAcceleration(Vec3 *out, int32_t e, float t) = 0;
    virtual Vec3 *FacePoint(Vec3 *out, int32_t f, float u, float v) = 0;
    virtual Vec3 *FaceVelocity(Vec3 *out, int32_t f, float u, float v) = 0;
    virtual Vec3 *FaceAcceleration(Vec3 *out, int32_t f, float u, float v) = 0;
    virtual void ApplyAtVertex(int32_t i, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                               const Vec3 *normal) = 0;
    virtual void ApplyAtEdge(int32_t e, float t, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                             const Vec3 *normal) = 0;
    virtual void ApplyAtFace(int32_t f, float u, float v, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                             const Vec3 *normal) = 0;
    virtual float VertexResponse(int32_t i) = 0;
    virtual float EdgeResponse(int32_t e, float t) = 0;
    virtual float FaceResponse(int32_t f, float u, float v) = 0;

protected:
    // Objects are owned and deleted as simulated objects, never through
    // this interface.
    ~CollisionMesh() = default;
};

}  // namespace VUtils

// Collision flag bits of a vertex; an edge item carries the AND of its
// vertices', a face item the AND of its corners'.
namespace CollisionFlags {
inline constexpr uint32_t kCollides = 0x1;
inline constexpr uint32_t kSelfCollision = 0x2;
inline constexpr uint32_t kIntersectionCheck = 0x4;
inline constexpr uint32_t kImmovable = 0x8;
inline constexpr uint32_t kDegenerateFace = 0x10;
}  // namespace CollisionFlags
