#pragma once
// The object-file fixture with what morph sets load their targets through:
// the deformer services and the morph-file scanner and reader, taken away
// again after the case, and the target match mode kept across it.
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/deformers/morph_file_services.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/deformers/morph_target_services.h"
#include "animator/files/morph_file_services.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/deformers_services.h"

namespace object_file_test {

class MorphFileFixture : public ObjectFileFixture {
 protected:
  void SetUp() override {
    ObjectFileFixture::SetUp();
    Deformers_Install();
    MorphFileServices_Install();
    mode_ = MorphMatchMode();
  }
  void TearDown() override {
    MorphMatchMode() = mode_;
    ObjectFileFixture::TearDown();
    MorphFiles::Install(nullptr);
    MorphTargets::Install(nullptr);
    Deformers::Install(nullptr);
    DeformerContexts::Install(nullptr);
    MeshDeforms::Install(nullptr);
    DeformRender::Install(nullptr);
  }

 private:
  std::int32_t mode_ = 0;
};

}  // namespace object_file_test
