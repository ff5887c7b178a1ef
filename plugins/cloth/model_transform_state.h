#pragma once
// The plug-in's copy of the last 'SETM' record, one per process: the frame,
// its time and duration, the six placement matrices and the inverses of
// matrices 0 and 1.  Every matrix is the identity until the first 'SETM'.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct ModelTransformState {
  std::uint32_t hostKind = 0;
  std::int32_t frame = 0;
  double time = 0;
  double frameDuration = 0;
  double matrix[6][16];
  double inverse[2][16];

  static ModelTransformState& Get();
  // Stores the record; a singular matrix 0 or 1 keeps the identity as its
  // inverse.
  void Set(const PlugInSetModelRecord& record);
  // Matrices 3, 4, 5 as one block, saved and restored around a run.
  void GetObjectMatrices(double (&out)[3][16]) const;
  void SetObjectMatrices(const double (&in)[3][16]);
  // The inverse of matrix i (3, 4 or 5 for the import), identity when singular.
  void InverseOf(int i, double* out) const;

 private:
  ModelTransformState();
};
