#pragma once
// Interpolation of the irradiance, glossy colour and light direction of
// grid points: the datum CIData with its blends, the corner lookup of a
// cell, and the interpolation of a sample inside a quad from its corners.
#include <cstdint>

class CBufferGI;
struct CRPoint;
struct CAPoint;
struct GICellTest;

struct CIData {
  double mWeight = 0;
  bool mUseDir = false;
  bool mUseGlossy = false;
  float mIrrad[3] = {};
  float mGlossy[3] = {};
  float mDir[3] = {};

  CIData(bool useDir, bool useGlossy) : mUseDir(useDir), mUseGlossy(useGlossy) {}
  void Set(const CRPoint* p, double weight);
  void Get(CRPoint* p) const;
  // Two data with linear weights into d.
  static void Interpolate(const CIData& a, double wa, const CIData& b, double wb, CIData* d);
  // Two data by their own weights into a point.
  static void Interpolate(const CIData& a, const CIData& b, CRPoint* out);
  // Three data with barycentric weights into a point.
  static void Interpolate(const CIData& a, double wa, const CIData& b, double wb, const CIData& c, double wc,
                          CRPoint* out);
  // Two points with weights into d.
  static void Interpolate(const CRPoint* p, double wa, const CRPoint* q, double wb, CIData* d);
};

// The best point of a cell list that stands for the sample (computed by
// rays or given its light by the mesh), at least weight 0.5, loaded into
// the datum; null when there is none.
CRPoint* FindBestCopy(const CRPoint* sample, CAPoint* list, const GICellTest* test, CIData* data);

// The sample's light inside the quad (col, row)-(col2, row2) from the
// points of its corners; false, the sample untouched, when no corner has
// one.  The test's position is overwritten.
bool InterpQuad(CBufferGI* buffer, CRPoint* sample, GICellTest* test, float x, float y, std::int32_t col,
                std::int32_t row, std::int32_t col2, std::int32_t row2, bool useDir, bool useGlossy);
