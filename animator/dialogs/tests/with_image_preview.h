#pragma once
// A dialog fixture with the program's image preview installed around it:
// the dialogs make their previews at start-up, so it comes first.
#include "animator/dialogs/image_preview.h"

template <class Base>
class WithImagePreview : public Base {
 protected:
  void SetUp() override {
    ImagePreview_Install();
    Base::SetUp();
  }
  void TearDown() override {
    Base::TearDown();
    ImagePreviews::Install(nullptr);
  }
};
