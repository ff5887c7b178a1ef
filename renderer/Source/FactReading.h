#pragma once
// State of the group the FACT model reader is reading, shared by its chunk
// and element readers.
#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"

struct GroupRec;

constexpr ModuleTag kFactTag = Atlas::MakeFourCC("RFAC");

struct GroupReading {
  GroupRec* group = nullptr;
  // Vertex chunks read so far.
  bool colours = false, normals = false, texture = false, bump = false;
  bool inCamera = false;  // the vertices are morphed and in camera space
};

extern GroupReading gGroupReading;

// One coordinate of a 'CORD' (floats) or 'DCOR' (doubles) chunk.
inline void ReadPosition(UFFileRec* stream, bool doubles, double out[3]) {
  if (doubles) {
    ReadDCoordinate(stream, out);
    return;
  }
  float f[3];
  ReadCoordinate(stream, f);
  for (int k = 0; k < 3; ++k) out[k] = f[k];
}

// The byte width of a vertex index in a group of `vertices` vertices.
inline int IndexWidth(unsigned vertices) {
  return vertices <= 255 ? 1 : vertices <= 65535 ? 2 : vertices <= 16777215 ? 3 : 4;
}
