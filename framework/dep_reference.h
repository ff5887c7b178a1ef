#pragma once
// A reference from an owner (a Dependable) to a target.  A mutual reference
// makes the owner one of the target's dependants while it refers to it, so
// the owner hears of the target's changes and closing.  The owner passes its
// own closing notice on to the target.

#include <cstdint>

#include "framework/dependable.h"

template <class T>
class DepReference : public ReferenceLink {
 public:
  DepReference(Dependable* owner, bool mutual, T* target = nullptr) : owner_(owner), mutual_(mutual) {
    owner_->AddReference(this);
    Set(target);
  }
  ~DepReference() override {
    Set(nullptr);
    owner_->RemoveReference(this);
  }
  DepReference(const DepReference&) = delete;
  DepReference& operator=(const DepReference&) = delete;

  void Set(T* target) {
    if (mutual_ && IsReal(target_)) Dependable::RemoveDependent(target_, owner_);
    target_ = target;
    if (mutual_ && IsReal(target_)) target_->AddDependent(owner_);
  }
  // The target, or null (also while it is a serial reference not yet resolved).
  T* Get() const { return IsReal(target_) ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsMutual() const { return mutual_; }

  // The owner's notice: the target hears it first and may stop it; a
  // closing notice from the target itself drops the target.
  bool Notify(Dependable* object, std::int32_t message) override {
    if (IsReal(target_) && !target_->Update(object, message)) return false;
    if (message == kClosingMessage && IsReal(target_) && object == static_cast<Dependable*>(target_)) Set(nullptr);
    return true;
  }

 private:
  static bool IsReal(T* p) { return p && !Dependable::IsTaggedReference(p); }

  Dependable* owner_;
  bool mutual_;
  T* target_ = nullptr;
};
