#pragma once
// The tree callbacks of the contact pass and the intersection check.  Each
// lives on the stack of the detector call that walks the trees.

#include "plugins/cloth/collision/collision_detector.h"

// Shared by the four primitive tests: the margin and the contact list.
class PrimitiveCollide : public VUtils::BBCallback {
public:
    PrimitiveCollide(float margin, Sequence<CollisionContact> *contacts)
        : margin(margin), marginSquared(margin * margin), contacts(contacts) {}

    float margin;
    float marginSquared;
    Sequence<CollisionContact> *contacts;

protected:
    ~PrimitiveCollide() = default;
    // The distance test: false to skip; target receives the distance the
    // response restores.  rest() gives the squared distance of the same two
    // points in the rest shape; it is asked only for a pair within one mesh.
    template <typename Rest>
    bool DistanceTest(float d2, bool same, Rest rest, float &target) const;
    // Appends the contact, keeping it only when it classifies as active.
    void MakeContact(CollisionContact proto, const Vec3 &d, const CollisionMeshRecord &rA,
                     const CollisionMeshRecord &rB);
};

class VertexVertexCollide final : public PrimitiveCollide {
public:
    using PrimitiveCollide::PrimitiveCollide;
    bool Visit(void *a, void *b) override;
};

class VertexEdgeCollide final : public PrimitiveCollide {
public:
    using PrimitiveCollide::PrimitiveCollide;
    bool Visit(void *a, void *b) override;
};

class VertexFaceCollide final : public PrimitiveCollide {
public:
    using PrimitiveCollide::PrimitiveCollide;
    bool Visit(void *a, void *b) override;
};

class EdgeEdgeCollide final : public PrimitiveCollide {
public:
    using PrimitiveCollide::PrimitiveCollide;
    bool Visit(void *a, void *b) override;
};

class MeshMeshCollide final : public VUtils::BBCallback {
public:
    MeshMeshCollide(float margin, Sequence<CollisionContact> *contacts, int32_t pairTests, int32_t selfTests)
        : margin(margin), vertexFace(margin, contacts), edgeEdge(margin, contacts), vertexVertex(margin, contacts),
          vertexEdge(margin, contacts), pairTests(pairTests), selfTests(selfTests) {}
    bool Visit(void *a, void *b) override;

    float margin;
    VertexFaceCollide vertexFace;
    EdgeEdgeCollide edgeEdge;
    VertexVertexCollide vertexVertex;
    VertexEdgeCollide vertexEdge;
    int32_t pairTests;
    int32_t selfTests;
};

class EdgeFaceCollide final : public VUtils::BBCallback {
public:
    explicit EdgeFaceCollide(int32_t *found) : found(found) {}
    bool Visit(void *e, void *f) override;

    int32_t *found;
};

class MeshMeshIntersect final : public VUtils::BBCallback {
public:
    MeshMeshIntersect(int32_t *found, int32_t withSelf) : found(found), withSelf(withSelf), edgeFace(found) {}
    bool Visit(void *a, void *b) override;

    int32_t *found;
    int32_t withSelf;
    EdgeFaceCollide edgeFace;
};
