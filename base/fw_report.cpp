/*
 * Builds each sentence in a fixed 255-character string, which cuts longer text, and hands it to
 * the failure presenter.
 */
#include "base/fw_report.h"

#include "base/fw_string.h"
#include "base/user_hooks.h"

void FWReportFailure(const char* reason, const char* action) {
  FWStr<255> sentence("Could not ");
  sentence.AppendCString(action);
  sentence.AppendCString(" because ");
  sentence.AppendCString(reason);
  sentence.AppendChar('.');
  User_PresentFailure(sentence);
}

void FWReportExceptionFailure(FWException& exception, const char* action) {
  if (exception.IsReported()) return;
  FWReportFailure(exception.GetMessage(), action);
  // Set only after the presenter returns, so if presenting throws, the exception still counts as
  // not shown.
  exception.SetReported();
}

void FWReportException(FWException& exception) {
  if (exception.IsReported()) return;
  FWStr<255> sentence("Sorry, ");
  sentence.AppendCString(exception.GetMessage());
  sentence.AppendChar('.');
  User_PresentFailure(sentence);
  exception.SetReported();
}
