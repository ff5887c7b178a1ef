/*
 * Keeps the placement matrices of the latest record in one shared state that Get creates on first
 * use. Set copies all six before inverting the first two, while InverseOf works out an inverse on
 * each call, so it also reflects matrices put in by SetObjectMatrices.
 */
#include "plugins/cloth/model_transform_state.h"

#include "plugins/kit/matrix_utils.h"
#include "plugins/kit/plugin_shell.h"

ModelTransformState::ModelTransformState() {
  for (auto& m : matrix) SetIdentity(m);
  for (auto& m : inverse) SetIdentity(m);
}

ModelTransformState& ModelTransformState::Get() {
  static ModelTransformState state;
  return state;
}

void ModelTransformState::Set(const PlugInSetModelRecord& record) {
  frame = record.frame;
  time = record.time;
  frameDuration = record.frameDuration;
  for (int i = 0; i < 6; ++i) CopyMatrixRecord(matrix[i], record.matrix[i]);
  hostKind = GetHostKind();
  InvertMatrix(inverse[0], matrix[0]);
  InvertMatrix(inverse[1], matrix[1]);
}

void ModelTransformState::GetObjectMatrices(double (&out)[3][16]) const {
  // Block entries 0, 1, 2 are matrices 3, 4, 5.
  for (int i = 0; i < 3; ++i) CopyMatrixRecord(out[i], matrix[3 + i]);
}

void ModelTransformState::SetObjectMatrices(const double (&in)[3][16]) {
  for (int i = 0; i < 3; ++i) CopyMatrixRecord(matrix[3 + i], in[i]);
}

void ModelTransformState::InverseOf(int i, double* out) const { InvertMatrix(out, matrix[i]); }
