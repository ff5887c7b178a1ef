/*
 * Counts the X errors that arrive during a trap's life by swapping Xlib's process-wide handler.
 * One counter serves all traps, so a nested trap would reset the outer one's count.
 */
#include "animator/views/TriD/GL/gl_x11_errors.h"

#include <X11/Xlib.h>

namespace Engine3D {

namespace {

int gErrors = 0;

int CountError(Display*, XErrorEvent*) {
  ++gErrors;
  return 0;
}

using Handler = int (*)(Display*, XErrorEvent*);

}  // namespace

GL_XErrorTrap::GL_XErrorTrap(_XDisplay* display) : display_(display) {
  // Errors of earlier requests still go to the old handler.
  XSync(display_, False);
  gErrors = 0;
  previous_ = reinterpret_cast<void*>(XSetErrorHandler(CountError));
}

GL_XErrorTrap::~GL_XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<Handler>(previous_));
}

bool GL_XErrorTrap::Failed() {
  XSync(display_, False);
  return gErrors > 0;
}

}  // namespace Engine3D
