/*
 * Finds contacts and edge-face crossings by direct loops over element pairs, with no tree to
 * narrow them down. BruteForceContacts sends the pairs of two meshes through the four tests of one
 * Pass; each works out the nearest points and their weights and hands them to Emit, which applies
 * the distance, rest shape and velocity filters and appends to out. Canonical then settles which
 * side comes first. BruteForceIntersects is a separate loop that shares the face setup and the
 * flag helpers and stops at the first crossing.
 */
#include "plugins/cloth/collision/tests/brute_force.h"

#include <cmath>
#include <utility>

namespace {

float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// A triangle prepared for point tests. For a point p, c0.Dot(p) + offset.x is the weight of the
// second vertex and c1.Dot(p) + offset.y that of the third; the first gets the rest up to 1.
struct Face {
    bool degenerate;
    Vec3 normal, c0, c1, offset;
    uint32_t flags;
};

Face MakeFace(SoupMesh &m, int f) {
    const auto &fc = m.faces[static_cast<size_t>(f)];
    const Vec3 p0 = m.positions[static_cast<size_t>(fc[0])], p1 = m.positions[static_cast<size_t>(fc[1])],
               p2 = m.positions[static_cast<size_t>(fc[2])];
    Face out{};
    const Vec3 a = p1 - p0, b = p2 - p0, n = a.Cross(b);
    const float len = n.Length();
    // The cross product's length is twice the area. A sliver returns with its other fields zero,
    // so callers test degenerate before using the normal or the flags.
    if (len < 1e-8f) {
        out.degenerate = true;
        return out;
    }
    out.normal = n / len;
    // c0 is built to give 1 along a and 0 along b, and c1 the reverse. With p0 at the origin, a =
    // (2,0,0) and b = (0,4,0), det is 8, c0 is (0.5,0,0) and c1 is (0,0.25,0), so the point
    // (1,1,0) has weights 0.5 and 0.25.
    const Vec3 bxn = b.Cross(out.normal);
    const float det = a.Dot(bxn);
    out.c0 = bxn / det;
    out.c1 = out.normal.Cross(a) / det;
    out.offset = {-out.c0.Dot(p0), -out.c1.Dot(p0), 0};
    out.flags = static_cast<uint32_t>(m.VertexFlags(fc[0]) & m.VertexFlags(fc[1]) & m.VertexFlags(fc[2]));
    return out;
}

uint32_t EdgeFlags(SoupMesh &m, int e) {
    const auto &ed = m.edges[static_cast<size_t>(e)];
    return static_cast<uint32_t>(m.VertexFlags(ed[0]) & m.VertexFlags(ed[1]));
}

// Expects flags already combined by AND over the vertices involved. Bit 0x8 therefore rejects a
// pair only when all of them carry it, while 0x1, and 0x2 within one mesh, must be present on all
// of them to let it through.
bool Screen(uint32_t f, bool same) {
    if ((f & 0x8) || !(f & 0x1)) return false;
    return !same || (f & 0x2);
}

// One run over all mesh pairs: m is the margin, m2 its square, and out collects the contacts that
// pass.
struct Pass {
    const std::vector<BruteMesh> &meshes;
    float m, m2;
    std::vector<BruteContact> out;

    // d points from the B side to the A side and d2 is its squared length. r2 is the squared
    // distance of the same two points in the rest shape and matters only when both lie on one
    // mesh.
    void Emit(BruteContact c, const Vec3 &d, float d2, bool same, float r2) {
        if (d2 >= m2) return;
        float target = m;
        if (same) {
            if (d2 < 1e-5f) return;
            if (r2 <= m2) {
                // Parts that rest closer than the margin would otherwise push each other apart for
                // good, so the target shrinks to r2 / m. With a margin of 1 and a rest distance of
                // 0.5, reduced is 0.0625 and the target 0.25; pairs already that far apart are
                // dropped.
                const float reduced = (r2 / m2) * r2;
                if (reduced <= d2) return;
                target = Sqrt(reduced);
            }
        }
        const float len = Sqrt(d.Dot(d));
        // Without a usable length there is no direction for the normal.
        if (len < 1e-5f) return;
        c.normal = d / len;
        c.target = target;
        // Classify from the velocities at the two points.
        SoupMesh &ma = *meshes[static_cast<size_t>(c.meshA)].mesh, &mb = *meshes[static_cast<size_t>(c.meshB)].mesh;
        Vec3 va{}, vb{}, pa{}, pb{};
        // The weights depend on the kind: s is the position on the edge for kind 1, s and t are
        // the face weights for kind 2, and in the edge-edge case s belongs to A and t to B.
        switch (c.kind) {
        case 0:
            ma.VertexVelocity(&va, c.elementA), mb.VertexVelocity(&vb, c.elementB);
            ma.VertexPosition(&pa, c.elementA), mb.VertexPosition(&pb, c.elementB);
            break;
        case 1:
            ma.VertexVelocity(&va, c.elementA), mb.EdgeVelocity(&vb, c.elementB, c.s);
            ma.VertexPosition(&pa, c.elementA), mb.EdgePoint(&pb, c.elementB, c.s);
            break;
        case 2:
            ma.VertexVelocity(&va, c.elementA), mb.FaceVelocity(&vb, c.elementB, c.s, c.t);
            ma.VertexPosition(&pa, c.elementA), mb.FacePoint(&pb, c.elementB, c.s, c.t);
            break;
        default:
            ma.EdgeVelocity(&va, c.elementA, c.s), mb.EdgeVelocity(&vb, c.elementB, c.t);
            ma.EdgePoint(&pa, c.elementA, c.s), mb.EdgePoint(&pb, c.elementB, c.t);
            break;
        }
        const Vec3 V = va - vb;
        // The normal points towards A, so a positive value means that the sides are already
        // separating.
        if (V.Dot(c.normal) > 1e-4f) return;
        if (std::fabs((pa - pb).Dot(c.normal)) < 1e-4f) return;
        out.push_back(c);
    }

    void VertexVertex(int ia, int a, int ib, int b) {
        SoupMesh &ma = *meshes[static_cast<size_t>(ia)].mesh, &mb = *meshes[static_cast<size_t>(ib)].mesh;
        const bool same = ia == ib;
        if (same && a == b) return;
        if (!Screen(static_cast<uint32_t>(ma.VertexFlags(a) & mb.VertexFlags(b)), same)) return;
        const Vec3 d = ma.positions[static_cast<size_t>(a)] - mb.positions[static_cast<size_t>(b)];
        const float r2 = same ? (meshes[static_cast<size_t>(ia)].rest[static_cast<size_t>(a)] -
                                 meshes[static_cast<size_t>(ia)].rest[static_cast<size_t>(b)])
                                    .LengthSquared()
                              : 0;
        Emit({0, ia, a, ib, b, 0, 0, {}, 0}, d, d.Dot(d), same, r2);
    }

    void VertexEdge(int ia, int a, int ib, int e) {
        SoupMesh &ma = *meshes[static_cast<size_t>(ia)].mesh, &mb = *meshes[static_cast<size_t>(ib)].mesh;
        const bool same = ia == ib;
        const auto &ed = mb.edges[static_cast<size_t>(e)];
        if (!Screen(static_cast<uint32_t>(ma.VertexFlags(a)) & EdgeFlags(mb, e), same)) return;
        if (same && (a == ed[0] || a == ed[1])) return;
        const Vec3 o = mb.positions[static_cast<size_t>(ed[0])];
        const Vec3 dir = mb.positions[static_cast<size_t>(ed[1])] - o;
        const float ee = dir.Dot(dir);
        if (ee < 1e-12f) return;
        const Vec3 p = ma.positions[static_cast<size_t>(a)];
        const float t = (p - o).Dot(dir) / ee;
        // Beyond an end the nearest point is the end vertex itself, which the vertex-vertex pairs
        // cover, so t is not clamped.
        if (t < 0 || t > 1) return;
        const Vec3 d = p - (o + dir * t);
        float r2 = 0;
        if (same) {
            const auto &rest = meshes[static_cast<size_t>(ia)].rest;
            // The rest point takes the same weights as the current one, so r2 measures the same
            // spot on the cloth before deformation.
            const Vec3 q = rest[static_cast<size_t>(ed[0])] * (1 - t) + rest[static_cast<size_t>(ed[1])] * t;
            r2 = (rest[static_cast<size_t>(a)] - q).LengthSquared();
        }
        Emit({1, ia, a, ib, e, t, 0, {}, 0}, d, d.Dot(d), same, r2);
    }

    void VertexFace(int ia, int a, int ib, int f, const Face &face) {
        SoupMesh &ma = *meshes[static_cast<size_t>(ia)].mesh, &mb = *meshes[static_cast<size_t>(ib)].mesh;
        if (face.degenerate) return;
        const bool same = ia == ib;
        const auto &fc = mb.faces[static_cast<size_t>(f)];
        if (!Screen(static_cast<uint32_t>(ma.VertexFlags(a)) & face.flags, same)) return;
        if (same && (a == fc[0] || a == fc[1] || a == fc[2])) return;
        const Vec3 p = ma.positions[static_cast<size_t>(a)];
        const float h = (p - mb.positions[static_cast<size_t>(fc[0])]).Dot(face.normal);
        const float u = face.c0.Dot(p) + face.offset.x, v = face.c1.Dot(p) + face.offset.y;
        // Points on or next to the border are left to the edge and vertex tests. The crossing test
        // further down differs: it counts the border as inside.
        if (u < 1e-6f || v < 1e-6f || u + v > 0.999999f) return;
        // h is signed, so d leads from the face to the vertex on whichever side the vertex lies.
        const Vec3 d = face.normal * h;
        float r2 = 0;
        if (same) {
            const auto &rest = meshes[static_cast<size_t>(ia)].rest;
            const Vec3 q = rest[static_cast<size_t>(fc[0])] * (1 - u - v) + rest[static_cast<size_t>(fc[1])] * u +
                           rest[static_cast<size_t>(fc[2])] * v;
            r2 = (rest[static_cast<size_t>(a)] - q).LengthSquared();
        }
        Emit({2, ia, a, ib, f, u, v, {}, 0}, d, h * h, same, r2);
    }

    void EdgeEdge(int ia, int ea, int ib, int eb) {
        SoupMesh &ma = *meshes[static_cast<size_t>(ia)].mesh, &mb = *meshes[static_cast<size_t>(ib)].mesh;
        const bool same = ia == ib;
        const auto &A = ma.edges[static_cast<size_t>(ea)];
        const auto &B = mb.edges[static_cast<size_t>(eb)];
        if (!Screen(EdgeFlags(ma, ea) & EdgeFlags(mb, eb), same)) return;
        if (same && (A[0] == B[0] || A[0] == B[1] || A[1] == B[0] || A[1] == B[1])) return;
        const Vec3 oa = ma.positions[static_cast<size_t>(A[0])], ob = mb.positions[static_cast<size_t>(B[0])];
        const Vec3 da = ma.positions[static_cast<size_t>(A[1])] - oa, db = mb.positions[static_cast<size_t>(B[1])] - ob;
        if (da.Cross(db).Length() < 0.001f) return;
        const float aa = da.Dot(da), bb = db.Dot(db);
        // Edges shorter than the margin take no part in edge-edge contacts.
        if (aa < m2 || bb < m2) return;
        const Vec3 w = oa - ob;
        const float e = da.Dot(db);
        const float den = aa * bb - e * e;
        if (std::fabs(den) < 0.001f) return;
        // s and t minimise the distance between the two lines. For da = (2,0,0), db = (0,2,0) and
        // w = (-1,1,-1), den is 16 and both come to 8 / 16 = 0.5, the middle of each edge.
        const float s = (e * w.Dot(db) - bb * w.Dot(da)) / den;
        const float t = (aa * w.Dot(db) - e * w.Dot(da)) / den;
        if (s < 1e-6f || s > 0.999999f || t < 1e-6f || t > 0.999999f) return;
        const Vec3 d = (oa + da * s) - (ob + db * t);
        float r2 = 0;
        if (same) {
            const auto &rest = meshes[static_cast<size_t>(ia)].rest;
            const Vec3 qa = rest[static_cast<size_t>(A[0])] * (1 - s) + rest[static_cast<size_t>(A[1])] * s;
            const Vec3 qb = rest[static_cast<size_t>(B[0])] * (1 - t) + rest[static_cast<size_t>(B[1])] * t;
            r2 = (qa - qb).LengthSquared();
        }
        Emit({3, ia, ea, ib, eb, s, t, {}, 0}, d, d.Dot(d), same, r2);
    }
};

// One vertex without bit 0x8 makes the mesh active. A mesh with no vertices counts as passive.
bool Passive(SoupMesh &m) {
    for (int i = 0; i < m.VertexCount(); ++i)
        if (!(m.VertexFlags(i) & 0x8)) return false;
    return true;
}

// A single vertex with the bit is enough to admit the mesh; Screen still decides pair by pair.
bool SelfFlag(SoupMesh &m) {
    for (int i = 0; i < m.VertexCount(); ++i)
        if (m.VertexFlags(i) & 0x2) return true;
    return false;
}

}  // namespace

BruteContact Canonical(BruteContact c) {
    // Kinds 1 and 2 have fixed roles, with the vertex on side A, so only pairs of like elements
    // can come out in either order. The mesh index is compared before the element: mesh 1 element
    // 0 changes places with mesh 0 element 7. The weights and the normal's direction belong to the
    // sides and must follow.
    if (c.kind != 0 && c.kind != 3) return c;
    if (std::make_pair(c.meshA, c.elementA) > std::make_pair(c.meshB, c.elementB)) {
        std::swap(c.meshA, c.meshB);
        std::swap(c.elementA, c.elementB);
        std::swap(c.s, c.t);
        c.normal = -c.normal;
    }
    return c;
}

std::vector<BruteContact> BruteForceContacts(const std::vector<BruteMesh> &meshes, float margin) {
    Pass pass{meshes, margin, margin * margin, {}};
    const int n = static_cast<int>(meshes.size());
    // Starting j at i takes each pair of meshes once, including a mesh with itself.
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            SoupMesh &a = *meshes[static_cast<size_t>(i)].mesh, &b = *meshes[static_cast<size_t>(j)].mesh;
            if (Passive(a) && Passive(b)) continue;
            if (i == j && !SelfFlag(a)) continue;
            std::vector<Face> facesA, facesB;
            for (int f = 0; f < a.FaceCount(); ++f) facesA.push_back(MakeFace(a, f));
            for (int f = 0; f < b.FaceCount(); ++f) facesB.push_back(MakeFace(b, f));
            for (int v = 0; v < a.VertexCount(); ++v)
                for (int f = 0; f < b.FaceCount(); ++f) pass.VertexFace(i, v, j, f, facesB[static_cast<size_t>(f)]);
            // For a mesh against itself the loop above has already paired its vertices with all
            // its faces; a second pass would duplicate the contacts.
            if (i != j)
                for (int v = 0; v < b.VertexCount(); ++v)
                    for (int f = 0; f < a.FaceCount(); ++f) pass.VertexFace(j, v, i, f, facesA[static_cast<size_t>(f)]);
            // Within one mesh y starts after x, so three edges give the pairs 0-1, 0-2 and 1-2 and
            // no edge meets itself.
            for (int x = 0; x < a.EdgeCount(); ++x)
                for (int y = i == j ? x + 1 : 0; y < b.EdgeCount(); ++y) pass.EdgeEdge(i, x, j, y);
            for (int x = 0; x < a.VertexCount(); ++x)
                for (int y = i == j ? x + 1 : 0; y < b.VertexCount(); ++y) pass.VertexVertex(i, x, j, y);
            for (int v = 0; v < a.VertexCount(); ++v)
                for (int e = 0; e < b.EdgeCount(); ++e) pass.VertexEdge(i, v, j, e);
            if (i != j)
                for (int v = 0; v < b.VertexCount(); ++v)
                    for (int e = 0; e < a.EdgeCount(); ++e) pass.VertexEdge(j, v, i, e);
        }
    for (BruteContact &c : pass.out) c = Canonical(c);
    return pass.out;
}

int BruteForceIntersects(const std::vector<BruteMesh> &meshes, int withSelf) {
    const int n = static_cast<int>(meshes.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            SoupMesh &me = *meshes[static_cast<size_t>(i)].mesh, &mf = *meshes[static_cast<size_t>(j)].mesh;
            const bool same = i == j;
            if (same && (!withSelf || !SelfFlag(me))) continue;
            if (!same && Passive(me) && Passive(mf)) continue;
            for (int f = 0; f < mf.FaceCount(); ++f) {
                const Face face = MakeFace(mf, f);
                if (face.degenerate) continue;
                const auto &fc = mf.faces[static_cast<size_t>(f)];
                const Vec3 p0 = mf.positions[static_cast<size_t>(fc[0])];
                for (int e = 0; e < me.EdgeCount(); ++e) {
                    const auto &ed = me.edges[static_cast<size_t>(e)];
                    const uint32_t c = EdgeFlags(me, e) & face.flags;
                    if (same && (!(c & 0x2) || ed[0] == fc[0] || ed[0] == fc[1] || ed[0] == fc[2] ||
                                 ed[1] == fc[0] || ed[1] == fc[1] || ed[1] == fc[2]))
                        continue;
                    // Crossings need bit 0x4 as well, which the contact tests do not ask for.
                    if ((c & 0x8) || !(c & 0x4) || !(c & 0x1)) continue;
                    const Vec3 o = me.positions[static_cast<size_t>(ed[0])];
                    const Vec3 end = me.positions[static_cast<size_t>(ed[1])];
                    const float h0 = (o - p0).Dot(face.normal), h1 = (end - p0).Dot(face.normal);
                    if (h1 <= h0) {
                        if (h0 - h1 < 1e-6f || h0 < 1e-6f || h1 > -1e-6f) continue;
                    } else {
                        if (h1 - h0 < 1e-6f || h1 < 1e-6f || h0 > -1e-6f) continue;
                    }
                    // The ends lie on opposite sides, so k falls between 0 and 1: heights of -1
                    // and 3 give -1 / -4 = 0.25 of the way along the edge.
                    const float k = h0 / (h0 - h1);
                    const Vec3 x = o + (end - o) * k;
                    const float u = face.c0.Dot(x) + face.offset.x, v = face.c1.Dot(x) + face.offset.y;
                    if (u < 0 || v < 0 || u + v > 1) continue;
                    return 1;
                }
            }
        }
    return 0;
}
