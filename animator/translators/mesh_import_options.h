#pragma once
// How the groups an importer read are scaled, re-oriented, cleaned and
// split.  Each registered importer keeps one for the whole run, so the
// choices for one file are the defaults for the next of its format.
struct MeshImportOptions {
  float Scale = 1.0f;
  int FlipAxis = 0;      // 0 none; 1, 2, 3 negate x, y, z
  int ExchangeAxis = 0;  // 0 none; 1 swap x and y, 2 y and z, 3 x and z
  int CalcNormals = 0;   // 0 only for groups that bring none; else always
  float SmoothAngle = 40.0f;  // degrees
  bool InvertNormals = false;
  int HierarchyMode = 0;
  int SeparateMode = 0;  // 0 none; 1 by material; 2 by piece; 3 both
  bool Chk_WeldVertices = true;
  bool Chk_RemoveNonPlanar = true;
  bool Chk_RemoveDblSide = true;
  bool Chk_RemoveOrphan = true;
  bool Chk_FixWind = true;
  bool Chk_BreakConcaveQuads = true;
  bool Chk_BreakNonPlanarQuads = true;
  bool Chk_ReportProbs = false;
  bool reversePolygons = false;  // set per call
  float artFlatness = 0.5f;      // the vector-art importer's curve flatness, 0 .. 1
  bool dropMaterials = false;
};
