#pragma once
// Scope objects that hold a module started for as long as they live: a
// module is shut down only by the guard that started it, also when an
// exception leaves the scope.

class AtlasModuleGuard {
 public:
  AtlasModuleGuard();
  ~AtlasModuleGuard();
  AtlasModuleGuard(const AtlasModuleGuard&) = delete;
  AtlasModuleGuard& operator=(const AtlasModuleGuard&) = delete;

 private:
  bool started_ = false;
};

class TranslatorModuleGuard {
 public:
  TranslatorModuleGuard();
  ~TranslatorModuleGuard();
  TranslatorModuleGuard(const TranslatorModuleGuard&) = delete;
  TranslatorModuleGuard& operator=(const TranslatorModuleGuard&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};
