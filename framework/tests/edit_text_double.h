#pragma once
// A stand-in for the edit field the text question makes by class name,
// registered only while the program has no such class of its own.

#include <memory>

#include "framework/view.h"
#include "framework/view_factory.h"

class EditTextDouble : public FWView {
 public:
  void GetClassName(FWString& name) const override { name = "EditText"; }
};

class EditTextDoubleFactory {
 public:
  EditTextDoubleFactory() {
    if (!FindViewFactory(FWStr<63>("EditText")))
      factory_ = std::make_unique<SubClassFactory<FWView, EditTextDouble>>("EditText");
  }

 private:
  std::unique_ptr<ObjectFactory<FWView>> factory_;
};
