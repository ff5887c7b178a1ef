# The locator palette (layout 1001): the view's name (1002) and the x, y and
# z of the point (1006-1008).
resource 'WINT' 1001 {
    view ParentWindow {
        frame 0 0 150 76
        view StaticText { frame 6 4 144 18 id 1002 text "" }
        view StaticText { frame 6 20 20 34 text "X" }
        view StaticText { frame 24 20 144 34 id 1006 text "" }
        view StaticText { frame 6 38 20 52 text "Y" }
        view StaticText { frame 24 38 144 52 id 1007 text "" }
        view StaticText { frame 6 56 20 70 text "Z" }
        view StaticText { frame 24 56 144 70 id 1008 text "" }
    }
}

# What the locator shows with no view under the pointer: the name, then each
# coordinate.
resource 'STR#' 25114 {
    "No view"  # 1
    "-"        # 2
}
