/*
 * Keeps one modal stack for the program, made on first use.
 */
#include "framework/modal_stack.h"

FWModalStack& FWGetModalStack() {
  static FWModalStack stack;
  return stack;
}
