// The program's services installed again, as every started-program test and
// a restart do: the owners' steps of the reading's reference resolution are
// registered afresh, not twice (a second pass takes the references the first
// made for stored numbers).
#include <gtest/gtest.h>

#include "animator/elements/records/light_record.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/program/program_services.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"

namespace {

class ProgramRestartResolution : public started_program::StartedProgram {};

TEST_F(ProgramRestartResolution, AfterASecondInstallEachStoredReferenceIsResolvedOnce) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "lights.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  InstallProgramServices();  // the fixture's was the first
  const std::int32_t lights = Element_CountOfKind(kKindLight);
  Element* master = Element_Create(kKindLight);
  Element* follower = Element_Create(kKindLight);
  ASSERT_NE(follower, nullptr);
  Element_AddToScene(master);
  Element_AddToScene(follower);
  ASSERT_EQ(Element_NthOfKind(kKindLight, lights + 1), master);
  static_cast<LightElement*>(follower)->masterLight = StoredNumber<Element>(lights + 1);
  ResolveProjectReferences();
  EXPECT_EQ(static_cast<LightElement*>(follower)->masterLight, master);
  Menu(5);
}

}  // namespace
