# The model dialog: the element list 1005 is made in code inside view 5, the
# preview draws in view 9; the projection button pops menu 217, the filter
# button the previews' menu 244, the zoom button zooms by a drag; their
# pictures are the views' zoom and shading icons.
resource 'WINT' 414 {
    view ParentWindow {
        frame 0 0 520 340
        view StaticText { frame 10 8 330 22 id 4 text "" }
        view FWView { frame 10 28 200 330 id 5 }
        view FWView { frame 210 28 510 300 id 9 }
        view PushButton { frame 210 306 300 326 id 1006 title "Projection" }
        view PushButton { frame 310 306 336 326 id 1007 picture 4006 }
        view PushButton { frame 342 306 368 326 id 1008 picture 4002 }
    }
}

# A listed group: ^0 its element name, ^1 its name in the object file.
resource 'STR#' 25518 {
    "^0 (^1)"  # 1
}
