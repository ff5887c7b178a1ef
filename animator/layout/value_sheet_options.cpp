/*
 * Hands out one shared options object, made on the first call.
 */
#include "animator/dialogs/value_sheet_services.h"

ValueSheetOptions& ValueSheet_Options() {
  static ValueSheetOptions options;
  return options;
}
