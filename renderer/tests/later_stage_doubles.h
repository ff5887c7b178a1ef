#pragma once
// Stand-ins for services of render stages that are not built yet.  Each
// goes when its stage lands with the real function.
#include <cstdint>
#include <functional>
#include <vector>

struct GroupRec;
struct UFFileRec;

