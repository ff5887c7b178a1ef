#pragma once
// A movie played in a plain display window through the framework's movie
// view with its controller bar.
#include "animator/palettes/tw_display.h"

class FWQTView;

class TWDisplayPlayback : public TWDisplay {
 public:
  explicit TWDisplayPlayback(const VideoImage::Vid_FileLocator& source);
  ~TWDisplayPlayback() override;

  // Gives the view the movie on the first call; false when nothing plays.
  bool Play();
  bool MovieLoaded() const { return loaded_; }
  FWQTView* MovieView() const { return view_; }

 private:
  bool loaded_ = false;
  FWQTView* view_ = nullptr;
};

// The analysis window's play button: a new window playing the movie in
// front; false when it could not be made.
bool PlayMovieInNewWindow(const VideoImage::Vid_FileLocator& source);
