#pragma once
// The contact tests and the edge-through-face test written straight from
// their definitions over every pair of primitives: the oracle of the tree
// path.  Meshes are compared with the rest positions taken at registration.

#include <vector>

#include "plugins/cloth/collision/tests/soup_mesh.h"

struct BruteMesh {
    SoupMesh *mesh;
    std::vector<Vec3> rest;
};

struct BruteContact {
    int kind;
    int meshA, elementA, meshB, elementB;  // mesh indices into the input
    float s, t;
    Vec3 normal;
    float target;
};

// Contacts with all four tests between every pair of meshes and within
// each, in a canonical side order (see Canonical).
std::vector<BruteContact> BruteForceContacts(const std::vector<BruteMesh> &meshes, float margin);
int BruteForceIntersects(const std::vector<BruteMesh> &meshes, int withSelf);
// Vertex-vertex and edge-edge pairs have no natural side A: the lower mesh
// index, then the lower element, is made side A.
BruteContact Canonical(BruteContact c);
