#pragma once
// The kit's binding of the host API: one forwarder for every "TW_" name of
// plugins/abi/host_api.h, carrying the host's name.  Each resolves its name
// in the program that loaded the plug-in on first use and keeps the answer;
// a name the program lacks answers the function's failure value without a
// call and is looked up again next time.  Plug-ins include host_api.h and
// call the functions by their names.
#include "plugins/abi/host_api.h"

// Lookups made so far (for tests: a bound name is looked up once).
int PlugInHostApiLookups();
