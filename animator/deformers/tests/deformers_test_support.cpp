/*
 * Runs deformer code without a real element or window behind it. The resource file is opened once
 * per suite, while the window system, application and kinds are set up again for each test.
 * Contexts from NewContext send their requests to a static callback, which logs them in the test's
 * element through the shared current pointer.
 */
#include "animator/deformers/tests/deformers_test_support.h"

#include <memory>

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "base/files/atlas_modules.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/window_system.h"

namespace deformers_test {

RecordingElement* RecordingElement::current = nullptr;

std::int32_t RecordingElement::Count(const std::string& code) const {
  std::int32_t n = 0;
  for (const SentRequest& s : sent) n += s.code == code;
  return n;
}

// Needs current to be set, as it is used unchecked. Each request is logged before it is answered,
// and the result is 0 even for codes it does nothing with.
std::int32_t RecordingElement::Callback(Atlas::FourCC code, DeformerRequest* r) {
  RecordingElement* e = current;
  namespace R = DeformRequest;
  SentRequest s{Atlas::FourCCText(code), {}, r->name, r->id};
  if (code == R::kNotify || code == R::kTrack) s.detail = Atlas::FourCCText(r->code);
  if (code == R::kAddChannel || code == R::kGetChannel || code == R::kSetChannel || code == R::kTrackChannel)
    s.detail = Atlas::FourCCText(r->valueKind);
  e->sent.push_back(s);
  if (code == R::kAddChannel || code == R::kAddRegionFolder || code == R::kAddDeformerFolder) r->result = e->nextId++;
  // Copies the whole stored vector, so the caller's buffer must hold that many doubles; an id
  // without an entry leaves it as it was.
  if (code == R::kGetChannel)
    for (const auto& [id, v] : e->values)
      if (id == r->id && r->value) std::copy(v.begin(), v.end(), static_cast<double*>(r->value));
  if (code == R::kNotify && r->code == R::kRecordUndo && e->context && e->context->firstRegion)
    e->namesAtUndo.push_back(e->context->firstRegion->record.name);
  return 0;
}

void DeformersTest::SetUpTestSuite() {
  AtlasStartup();
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

void DeformersTest::TearDownTestSuite() {
  CloseResourceFile(resources_);
  AtlasShutdown();
}

void DeformersTest::SetUp() {
  ASSERT_NE(resources_, 0);
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  // Taken before the move below, which empties system; ws is valid until the tear-down replaces
  // the window system.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  new FWApp;  // the modal runs need the program's application object
  Deformers_Install();
  RegisterBuiltInDeformers();
  RecordingElement::current = &element;
}

void DeformersTest::TearDown() {
  // The contexts go first, while current still points at the element their callback would write
  // to.
  for (DeformerContext* c : contexts_) DeformerContextDelete(c);
  RecordingElement::current = nullptr;
  DeformerLists::Install(nullptr);
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
}

DeformerContext* DeformersTest::NewContext() {
  DeformerContext* c = NewDeformerContext(nullptr);
  c->callback = RecordingElement::Callback;
  element.context = c;
  contexts_.push_back(c);
  return c;
}

}  // namespace deformers_test
