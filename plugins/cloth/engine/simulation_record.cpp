// The simulation record's life.  Kept apart from the run so that a tag
// that never runs does not bring the run's services into the module.
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/engine/substep_integrator.h"
#include "plugins/cloth/engine/veltrix_object.h"

void SimulationClearObjects(VeltrixToTW& record) {
  // Deleted as DynamicObjects (virtual destructors): the record's life needs
  // nothing of the object base's own code.
  for (VeltrixObject* o : record.objects) delete static_cast<DynamicObject*>(o);
  record.objects.clear();
  record.objects.shrink_to_fit();
  delete record.integrator;
  record.integrator = nullptr;
}

void SimulationInit(VeltrixToTW& record, CVeltrixTag* owner) {
  SimulationClear(record);
  record.timeInfo = {};
  record.setUpTick = 0;
  record.owner = owner;
}

void SimulationClear(VeltrixToTW& record) {
  if (record.integrator) record.integrator->Release();
  SimulationClearObjects(record);
  record.runState = 0;
}

