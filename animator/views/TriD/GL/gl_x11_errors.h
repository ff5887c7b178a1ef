#pragma once
// X errors of GLX and window requests (BadMatch, BadAlloc) caught for the
// time of a creation: the framework's handler would only print them, and
// Xlib's default one would end the program.
struct _XDisplay;

namespace Engine3D {

class GL_XErrorTrap {
 public:
  explicit GL_XErrorTrap(_XDisplay* display);
  // Waits for the server's answers, then puts the previous handler back.
  ~GL_XErrorTrap();
  GL_XErrorTrap(const GL_XErrorTrap&) = delete;
  GL_XErrorTrap& operator=(const GL_XErrorTrap&) = delete;
  // Whether any request so far failed (waits for the answers).
  bool Failed();

 private:
  _XDisplay* display_;
  void* previous_;
};

}  // namespace Engine3D
