#pragma once
// The TCP layer's exceptions; each answers its class name.
#include "base/env_exception.h"

#define FARM_NET_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                        \
   public:                                                          \
    const char* what() const noexcept override { return #Name; }   \
  };

FARM_NET_EXCEPTION(Net_ExceptionX, Atlas::Env_ExceptionX)
FARM_NET_EXCEPTION(Net_InitX, Net_ExceptionX)
FARM_NET_EXCEPTION(Net_DisconnectedX, Net_ExceptionX)
// No byte arrived within a receive's limit, or a connect took too long.
FARM_NET_EXCEPTION(Net_TimeOutX, Net_ExceptionX)
FARM_NET_EXCEPTION(Net_BadStateX, Net_ExceptionX)
FARM_NET_EXCEPTION(Net_BadNameX, Net_ExceptionX)
// Another thread aborted the send, receive or connect; the socket is closed.
FARM_NET_EXCEPTION(Net_AbortedX, Net_ExceptionX)
FARM_NET_EXCEPTION(Net_BindAddressUnavailableX, Net_ExceptionX)

#undef FARM_NET_EXCEPTION
