# The 3-D view windows: titles (items 9 to 14 the orthographic views by
# their current view, 15 and 16 the camera window) and the hover help of the
# strip's controls (items 1 to 10 by control id).

resource 'STR#' 25104 {
    "" "" "" "" "" "" "" ""  # 1-8
    "Top (^0)"      # 9  view 1
    "Front (^0)"    # 10 view 2
    "Side (^0)"     # 11 view 3
    "Bottom (^0)"   # 12 view 4
    "Back (^0)"     # 13 view 5
    "Other side (^0)"  # 14 view 6
    "Camera (^0)"   # 15 no view element
    "^0 (^1)"       # 16 the view element's name, then the project's
}

resource 'STR#' 25600 {
    "Zoom: click to zoom in, Alt-click to zoom out"       # 1
    "Preview the animation in this view"                  # 2
    "Shading mode and the kinds of elements shown"        # 3
    "Snapshot: keep this view's picture"                  # 4
    "Rotoscope: the picture shown behind the camera view" # 5
    "Projection: the direction this view looks along"     # 6
    "Field chart: show the safe areas of the frame"       # 7
    "Camera control mode"                                 # 8
    "Camera effector"                                     # 9
    "View size: fit the scene into the view"              # 10
}
