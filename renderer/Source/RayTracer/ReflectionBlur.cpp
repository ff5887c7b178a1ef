// Storage of the blurred rays.
#include "renderer/Source/RayTracer/ReflectionBlur.h"

#include <algorithm>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/services/errors/UError.h"

TVector<TVector<CRBVertex>> theVecRB;
TVector<TVector<std::uint32_t>> theVecPtrRB;

void InitReflectionBlur() {
  // The previous frame's tear-down emptied both; after an aborted frame
  // whose blocks were swept, the stale arrays are only forgotten.
  theVecRB.Abandon();
  theVecPtrRB.Abandon();
  const std::int32_t threads = std::max(1, RendererPreferences().threadCount);
  for (std::int32_t t = 0; t < threads; ++t) {
    TVector<CRBVertex>* samples = theVecRB.AppendNew();
    TVector<std::uint32_t>* list = theVecPtrRB.AppendNew();
    if (!samples || !list || !samples->SetCapacity(kBlurSamplesInitial) || !list->SetCapacity(kBlurListInitial)) {
      UEMemoryError(Atlas::MakeFourCC("RBLR"), 1, 100040, nullptr);
      return;
    }
  }
}

void DoneReflectionBlur() {
  theVecRB.SetCapacity(0);
  theVecPtrRB.SetCapacity(0);
}
