#pragma once
// Scope objects that put one piece of engine state back on every way out of
// a drawing step, exceptions and interruptions included.
#include "animator/views/TriD/trid_engine.h"

class ShadingModeGuard {
 public:
  explicit ShadingModeGuard(Engine3D::TriD_Engine* engine) : engine_(engine), saved_(engine->GetShadingMode()) {}
  ShadingModeGuard(Engine3D::TriD_Engine* engine, int mode) : ShadingModeGuard(engine) { engine->SetShadingMode(mode); }
  ~ShadingModeGuard() { engine_->SetShadingMode(saved_); }
  ShadingModeGuard(const ShadingModeGuard&) = delete;
  ShadingModeGuard& operator=(const ShadingModeGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  int saved_;
};

class CullModeGuard {
 public:
  explicit CullModeGuard(Engine3D::TriD_Engine* engine) : engine_(engine), saved_(engine->GetCullMode()) {}
  CullModeGuard(Engine3D::TriD_Engine* engine, int mode) : CullModeGuard(engine) { engine->SetCullMode(mode); }
  ~CullModeGuard() { engine_->SetCullMode(saved_); }
  CullModeGuard(const CullModeGuard&) = delete;
  CullModeGuard& operator=(const CullModeGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  int saved_;
};

class DepthFunctionGuard {
 public:
  DepthFunctionGuard(Engine3D::TriD_Engine* engine, int function)
      : engine_(engine), saved_(engine->GetDepthFunction()) {
    engine->SetDepthFunction(function);
  }
  ~DepthFunctionGuard() { engine_->SetDepthFunction(saved_); }
  DepthFunctionGuard(const DepthFunctionGuard&) = delete;
  DepthFunctionGuard& operator=(const DepthFunctionGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  int saved_;
};

class LineWidthGuard {
 public:
  LineWidthGuard(Engine3D::TriD_Engine* engine, float width) : engine_(engine), saved_(engine->GetLineWidth()) {
    engine->SetLineWidth(width);
  }
  ~LineWidthGuard() { engine_->SetLineWidth(saved_); }
  LineWidthGuard(const LineWidthGuard&) = delete;
  LineWidthGuard& operator=(const LineWidthGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  float saved_;
};

class ColorGuard {
 public:
  explicit ColorGuard(Engine3D::TriD_Engine* engine) : engine_(engine), saved_(engine->GetColor()) {}
  ~ColorGuard() { engine_->SetColor(saved_); }
  ColorGuard(const ColorGuard&) = delete;
  ColorGuard& operator=(const ColorGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  Engine3D::Fcolor saved_;
};

class CoordinateSpaceGuard {
 public:
  CoordinateSpaceGuard(Engine3D::TriD_Engine* engine, int space)
      : engine_(engine), saved_(engine->GetCoordinateSpace()) {
    engine->SetCoordinateSpace(space);
  }
  ~CoordinateSpaceGuard() { engine_->SetCoordinateSpace(saved_); }
  CoordinateSpaceGuard(const CoordinateSpaceGuard&) = delete;
  CoordinateSpaceGuard& operator=(const CoordinateSpaceGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  int saved_;
};

class BlendModeGuard {
 public:
  BlendModeGuard(Engine3D::TriD_Engine* engine, int mode) : engine_(engine), saved_(engine->GetBlendMode()) {
    engine->SetBlendMode(mode);
  }
  ~BlendModeGuard() { engine_->SetBlendMode(saved_); }
  BlendModeGuard(const BlendModeGuard&) = delete;
  BlendModeGuard& operator=(const BlendModeGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  int saved_;
};

class TexturingGuard {
 public:
  TexturingGuard(Engine3D::TriD_Engine* engine, bool on) : engine_(engine), saved_(engine->IsTexturingEnabled()) {
    engine->SetTexturingEnabled(on);
  }
  ~TexturingGuard() { engine_->SetTexturingEnabled(saved_); }
  TexturingGuard(const TexturingGuard&) = delete;
  TexturingGuard& operator=(const TexturingGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  bool saved_;
};

class FogGuard {
 public:
  FogGuard(Engine3D::TriD_Engine* engine, bool on) : engine_(engine), saved_(engine->IsFogEnabled()) {
    engine->SetFogEnabled(on);
  }
  ~FogGuard() { engine_->SetFogEnabled(saved_); }
  FogGuard(const FogGuard&) = delete;
  FogGuard& operator=(const FogGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  bool saved_;
};
