#pragma once
// Drawing contexts as plug-ins hold them, and the contexts lent to
// callbacks for the length of one call.
#include <cstdint>

#include "animator/plugin_host/api/api_support.h"

class FWDrawContext;

namespace HostApi {

FWDrawContext* ContextOf(TW_Context context);

// Registers a context the host owns as a borrowed handle for the scope;
// the handle is gone (and means nothing) once the scope ends.
class LentContext {
 public:
  LentContext(FWDrawContext* context, std::uint32_t owner);
  ~LentContext();
  LentContext(const LentContext&) = delete;
  LentContext& operator=(const LentContext&) = delete;
  TW_Context Handle() const { return HostApi::ToHandle<TW_Context>(id_); }

 private:
  std::uint32_t id_;
};

}  // namespace HostApi
