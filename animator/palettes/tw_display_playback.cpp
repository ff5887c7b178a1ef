#include "animator/palettes/tw_display_playback.h"

#include <algorithm>
#include <string>

#include "base/platform_text.h"
#include "framework/event_dispatcher.h"
#include "framework/qt_view.h"
#include "framework/quicktime_services.h"
#include "framework/view_manager.h"

namespace {

constexpr std::size_t kTitleLength = 30;
// The frame's edges and the controller bar's room around the picture.
constexpr int kSideRoom = 2, kBarRoom = 22;

}  // namespace

TWDisplayPlayback::TWDisplayPlayback(const VideoImage::Vid_FileLocator& source) : TWDisplay(source, 0, false) {
  FWRect movie;
  try {
    MovieFrameOfFile(Source().Locator(), movie);
  } catch (...) {
    movie = FWRect();
  }
  const int width = std::max(0, movie.Width()) + kSideRoom, height = std::max(0, movie.Height()) + kBarRoom;
  MoveTo(10, 60);
  SetSize(width, height);
  UpdateClientRect();
  // The frame's title and edges come on top of the content.
  const FWRect content = GetContentRect();
  SetSize(2 * width - content.Width(), 2 * height - content.Height());
  UpdateClientRect();
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  view_ = new FWQTView;
  view_->AttachToWindow(this, GetContentRect());
  ViewMngr().GetViewTree()->AddLastChild(view_);
  FWDynamicString title;
  Source().GetDisplayName(title);
  // Characters, not bytes: a cut never splits a letter of a UTF-8 name.
  const std::string name = FWFirstCharacters(title.CString(), kTitleLength);
  SetTitle(FWDynamicString(name.c_str()), false);
}

TWDisplayPlayback::~TWDisplayPlayback() = default;

bool TWDisplayPlayback::Play() {
  if (!loaded_) {
    view_->OpenMovie(Source().Locator(), true);
    loaded_ = true;
  }
  return view_->Start();
}

bool PlayMovieInNewWindow(const VideoImage::Vid_FileLocator& source) {
  try {
    auto* window = new TWDisplayPlayback(source);
    window->Show();
    window->Select();
    if (FWHasEventDispatcher()) FWGetEventDispatcher()->SetTargetWindow(window);
    return window->Play();
  } catch (...) {
    return false;
  }
}
