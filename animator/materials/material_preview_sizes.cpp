/*
 * Hands out one writable array for the whole process, 200 a side at first.
 */
#include "animator/materials/material_preview_sizes.h"

double* MaterialPreviewSizes() {
  static double sizes[3] = {200, 200, 200};
  return sizes;
}
