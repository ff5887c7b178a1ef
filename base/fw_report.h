#pragma once
// The sentences shown when a command fails: "Could not <action> because
// <reason>." and "Sorry, <message>.", through the failure presenter of
// base/user_hooks.h. An exception already marked reported is not shown again.
#include "base/fw_exception.h"

void FWReportFailure(const char* reason, const char* action);
void FWReportExceptionFailure(FWException& exception, const char* action);
void FWReportException(FWException& exception);
