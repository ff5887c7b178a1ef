/*
 * Each guard reads a state from the engine in its constructor and writes it back in its
 * destructor, so the lifetime of a local decides how long a change lasts. Guards in one scope undo
 * their changes in reverse order of declaration. They hold a plain pointer and do not own the
 * engine, which must be non-null and outlive them.
 */
#pragma once
// Scope objects that put one piece of engine state back on every way out of
// a drawing step, exceptions and interruptions included.
#include "animator/views/TriD/trid_engine.h"

// Saves the state read by Get; given a value, sets it at once; the saved
// state goes back through Set on destruction.
template <class T, T (Engine3D::TriD_Engine::*Get)(), void (Engine3D::TriD_Engine::*Set)(T)>
class EngineStateGuard {
 public:
  explicit EngineStateGuard(Engine3D::TriD_Engine* engine) : engine_(engine), saved_((engine->*Get)()) {}
  // The delegated constructor has finished by the time Set runs, so the object already counts as
  // built: should Set throw, the destructor still restores the saved value.
  EngineStateGuard(Engine3D::TriD_Engine* engine, T value) : EngineStateGuard(engine) { (engine->*Set)(value); }
  ~EngineStateGuard() { (engine_->*Set)(saved_); }
  // A copy would restore the state a second time, possibly after later code had changed it.
  EngineStateGuard(const EngineStateGuard&) = delete;
  EngineStateGuard& operator=(const EngineStateGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  T saved_;
};

using ShadingModeGuard =
    EngineStateGuard<int, &Engine3D::TriD_Engine::GetShadingMode, &Engine3D::TriD_Engine::SetShadingMode>;
using CullModeGuard = EngineStateGuard<int, &Engine3D::TriD_Engine::GetCullMode, &Engine3D::TriD_Engine::SetCullMode>;
using DepthFunctionGuard =
    EngineStateGuard<int, &Engine3D::TriD_Engine::GetDepthFunction, &Engine3D::TriD_Engine::SetDepthFunction>;
using LineWidthGuard =
    EngineStateGuard<float, &Engine3D::TriD_Engine::GetLineWidth, &Engine3D::TriD_Engine::SetLineWidth>;
using CoordinateSpaceGuard =
    EngineStateGuard<int, &Engine3D::TriD_Engine::GetCoordinateSpace, &Engine3D::TriD_Engine::SetCoordinateSpace>;
using BlendModeGuard = EngineStateGuard<int, &Engine3D::TriD_Engine::GetBlendMode, &Engine3D::TriD_Engine::SetBlendMode>;
using TexturingGuard =
    EngineStateGuard<bool, &Engine3D::TriD_Engine::IsTexturingEnabled, &Engine3D::TriD_Engine::SetTexturingEnabled>;
using FogGuard = EngineStateGuard<bool, &Engine3D::TriD_Engine::IsFogEnabled, &Engine3D::TriD_Engine::SetFogEnabled>;

// Sets no colour itself; the caller changes it after construction. The saved colour is a copy held
// by value, so later changes in the engine do not reach it.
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

// Works like ColorGuard for the model matrix, writing it back through SetModelMatrixAuto.
class ModelMatrixGuard {
 public:
  explicit ModelMatrixGuard(Engine3D::TriD_Engine* engine) : engine_(engine), saved_(engine->GetModelMatrix()) {}
  ~ModelMatrixGuard() { engine_->SetModelMatrixAuto(saved_); }
  ModelMatrixGuard(const ModelMatrixGuard&) = delete;
  ModelMatrixGuard& operator=(const ModelMatrixGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  Engine3D::Fmat44 saved_;
};
