#pragma once
// The farm's status windows (the verification of output files) as the
// framework's status dialog with one progress meter.
#include "farm/manager/farm_services.h"

class Fwg_StatusWindows : public FarmStatusWindowServices {
 public:
  std::unique_ptr<FarmStatusWindow> Create(const std::string& title) override;
};
