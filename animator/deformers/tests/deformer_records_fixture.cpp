/*
 * Puts the deformer services on top of the element record fixture, whose own set-up runs first.
 * Tests then get elements from WithContext, and the tear-down empties the three service slots
 * named there, so that no later test finds them filled.
 */
#include "animator/deformers/tests/deformer_records_fixture.h"

#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/element_access.h"

namespace deformers_test {

void DeformerRecordsTest::SetUp() {
  ElementRecordTest::SetUp();
  Deformers_Install();
  RegisterBuiltInDeformers();
  DeformerElementChunks_Register();
}

void DeformerRecordsTest::TearDown() {
  ElementRecordTest::TearDown();
  MeshDeforms::Install(nullptr);
  DeformRender::Install(nullptr);
  DeformerContexts::Install(nullptr);
}

// The context is made for the element and then stored on it, so each can reach the other.
Element* DeformerRecordsTest::WithContext(std::int32_t kind) {
  Element* e = Add(kind);
  Element_SetDeformerData(e, NewDeformerContext(e));
  return e;
}

}  // namespace deformers_test
