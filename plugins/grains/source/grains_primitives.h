#pragma once
// The unit shapes a grain is built from: they stand on y = 0, reach y = 1
// and lie within -0.5..0.5 in x and z.  None has a bottom.
#include <cstdint>

struct GrainVec {
  double x, y, z;
};

// The settings that place a grain's vertices.
struct GrainFactors {
  double widthFactor, depthFactor, spacingX, heightScale, spacingZ;
};

struct GrainFace {
  int count;           // 3 or 4
  std::int32_t v[4];   // 0-based; -1 after a triangle's corners
};

struct GrainVertexOut {
  GrainVec position, secondPosition, normal, local;
};

class TDPrimitive {
 public:
  virtual ~TDPrimitive() = default;
  // u scaled by the factors around the grain centre, its height by the
  // pixel's value.
  virtual GrainVec PlaceVertex(const GrainVec& centre, const GrainVec& u, double value, const GrainFactors& f) const;
  virtual GrainVec VertexAt(int index) const = 0;
  virtual GrainVec NormalAt(int index) const = 0;
  // The position at the current value and, with motion, the second
  // position estimated from the previous and next values.
  virtual GrainVertexOut EmitVertex(const GrainVec& centre, int index, double current, double previous, double next,
                                    bool motion, const GrainFactors& f) const;
  virtual int VertexCount() const = 0;
  virtual int FaceCount() const = 0;
  virtual GrainFace FaceAt(int index) const = 0;
};

// The second position of a vertex placed at p now, a before and b after.
GrainVec GrainSecondPosition(const GrainVec& p, const GrainVec& a, const GrainVec& b);

// The built-in shape of a grain-shape value 0 to 5; any other value gives
// the plane.
const TDPrimitive& GrainPrimitive(std::int32_t shape);
