#pragma once
// The collision detector as the substep integrator drives it, and the
// records it keeps per registered mesh.

#include <cstdint>

#include "plugins/cloth/collision/bbtree.h"
#include "plugins/cloth/collision/sequence.h"
#include "plugins/cloth/collision/collision_mesh.h"

// Contact kinds.
enum : int32_t {
    kContactVertexVertex = 0,
    kContactVertexEdge = 1,
    kContactVertexFace = 2,
    kContactEdgeEdge = 3,
};

// Test masks of CollectContacts.
enum : int32_t {
    kTestVertexFace = 0x1,
    kTestEdgeEdge = 0x2,
    kTestVertexEdge = 0x4,
    kTestVertexVertex = 0x8,
    kTestAll = 0xF,
};

// One proximity contact; side A is the first item of the test.  The normal
// points from side B's point to side A's.
struct CollisionContact {
    int32_t kind;
    float friction;
    float responseScale;
    VUtils::CollisionMesh *meshA;
    VUtils::CollisionMesh *meshB;
    int32_t elementA;
    int32_t elementB;
    float s;
    float t;
    Vec3 normal;
    float targetDistance;
    int32_t active;

    Vec3 Separation() const;
    Vec3 RelativeVelocity() const;
    int Classify();
    void Resolve() const;
};

struct MeshItem {
    ItemHeader header;
};

struct VertexItem {
    ItemHeader header;
    int32_t index;
    uint32_t flags;
    Vec3 position;
};

struct EdgeItem {
    ItemHeader header;
    int32_t index;
    int32_t vertexA, vertexB;
    uint32_t flags;
    Vec3 origin;
    Vec3 direction;
};

struct FaceItem {
    ItemHeader header;
    int32_t index;
    int32_t vertexA, vertexB, vertexC;
    uint32_t flags;
    // The inverse face frame, row by row: frame[r][c] is component r of the
    // column dotted with a point to give its c-th coordinate (u, v, w).
    float frame[3][3];
    Vec3 offset;
    Vec3 normal;

    // (u, v, w) of q: q - p0 = u (p1 - p0) + v (p2 - p0) + w normal.
    Vec3 FaceCoordinates(const Vec3 &q) const {
        return {frame[0][0] * q.x + frame[1][0] * q.y + frame[2][0] * q.z + offset.x,
                frame[0][1] * q.x + frame[1][1] * q.y + frame[2][1] * q.z + offset.y,
                frame[0][2] * q.x + frame[1][2] * q.y + frame[2][2] * q.z + offset.z};
    }
};

struct CollisionMeshRecord {
    VUtils::CollisionMesh *mesh = nullptr;
    int32_t vertexCount = 0;
    int32_t passive = 0;
    int32_t selfCollision = 0;
    float friction = 0.0f;
    Vec3 *positions = nullptr;
    Vec3 *restPositions = nullptr;
    uint32_t *vertexFlags = nullptr;
    BBTree<VertexItem> vertexTree;
    BBTree<EdgeItem> edgeTree;
    BBTree<FaceItem> faceTree;
};

namespace VUtils {

class CollisionDetector {
public:
    virtual ~CollisionDetector() = default;
    virtual void Prepare() = 0;
    virtual void Clear() = 0;
    virtual void AddMesh(CollisionMesh *mesh) = 0;
    // Rebuild every tree when nonzero, else refit them.
    virtual void Update(int32_t rebuild) = 0;
    virtual void CollectContacts(float margin, int32_t pairTests, int32_t selfTests) = 0;
    // 1 when some edge passes through some face.
    virtual int32_t CheckIntersections(int32_t withSelf) = 0;
    virtual void SubstepDone() = 0;
    virtual void ResolveContacts() = 0;
    virtual Sequence<CollisionContact> *Contacts() = 0;
};

}  // namespace VUtils

class DefaultCollisionDetector : public VUtils::CollisionDetector {
public:
    DefaultCollisionDetector();
    ~DefaultCollisionDetector() override;

    void Prepare() override {}
    void Clear() override;
    void AddMesh(VUtils::CollisionMesh *mesh) override;
    void Update(int32_t rebuild) override;
    void CollectContacts(float margin, int32_t pairTests, int32_t selfTests) override;
    int32_t CheckIntersections(int32_t withSelf) override;
    void SubstepDone() override {}
    void ResolveContacts() override;
    Sequence<CollisionContact> *Contacts() override { return &contacts; }

    int32_t MeshCount() const { return meshes.count; }
    CollisionMeshRecord *Record(int32_t i) const { return static_cast<CollisionMeshRecord *>(meshes[i]); }

    Sequence<CollisionContact> contacts;
    PtrArray meshes;
    BBTree<MeshItem> meshTree;

private:
    void UpdateRecord(CollisionMeshRecord &r, bool rebuild);
};

// A new, prepared detector; the caller owns it.
VUtils::CollisionDetector *CreateCollisionDetector();
