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
