# The sizes of what the views draw over the scene: the manipulator palette
# (layout 1100: the handles' cube 6/8, axis length 3/5 and line width
# 10/11) and the light, camera, effector and IK handle icon palettes (1101
# to 1104: icon size 3/5, line width 7/8).  Each slider has its number field to the right.
resource 'WINT' 1100 {
    view ParentWindow {
        frame 0 0 236 84
        view StaticText { frame 6 8 76 22 text "Cube" }
        view ColorSlider { frame 76 6 170 24 id 6 range 0 10 0 steps 100 }
        view EditText { frame 176 5 230 24 box 176 5 230 24 id 8 focusable numbermode kind 3 }
        view StaticText { frame 6 34 76 48 text "Length" }
        view ColorSlider { frame 76 32 170 50 id 3 range 0 100 0 steps 100 }
        view EditText { frame 176 31 230 50 box 176 31 230 50 id 5 focusable numbermode kind 3 }
        view StaticText { frame 6 60 76 74 text "Line width" }
        view ColorSlider { frame 76 58 170 76 id 10 range 1 10 1 steps 90 }
        view EditText { frame 176 57 230 76 box 176 57 230 76 id 11 focusable numbermode kind 3 }
    }
}

resource 'WINT' 1101 {
    view ParentWindow {
        frame 0 0 236 58
        view StaticText { frame 6 8 76 22 text "Size" }
        view ColorSlider { frame 76 6 170 24 id 3 range 0 10 0 steps 100 }
        view EditText { frame 176 5 230 24 box 176 5 230 24 id 5 focusable numbermode kind 3 }
        view StaticText { frame 6 34 76 48 text "Line width" }
        view ColorSlider { frame 76 32 170 50 id 7 range 1 10 1 steps 90 }
        view EditText { frame 176 31 230 50 box 176 31 230 50 id 8 focusable numbermode kind 3 }
    }
}

resource 'WINT' 1102 {
    view ParentWindow {
        frame 0 0 236 58
        view StaticText { frame 6 8 76 22 text "Size" }
        view ColorSlider { frame 76 6 170 24 id 3 range 0 10 0 steps 100 }
        view EditText { frame 176 5 230 24 box 176 5 230 24 id 5 focusable numbermode kind 3 }
        view StaticText { frame 6 34 76 48 text "Line width" }
        view ColorSlider { frame 76 32 170 50 id 7 range 1 10 1 steps 90 }
        view EditText { frame 176 31 230 50 box 176 31 230 50 id 8 focusable numbermode kind 3 }
    }
}

resource 'WINT' 1103 {
    view ParentWindow {
        frame 0 0 236 58
        view StaticText { frame 6 8 76 22 text "Size" }
        view ColorSlider { frame 76 6 170 24 id 3 range 0 200 1 steps 200 }
        view EditText { frame 176 5 230 24 box 176 5 230 24 id 5 focusable numbermode kind 3 }
        view StaticText { frame 6 34 76 48 text "Line width" }
        view ColorSlider { frame 76 32 170 50 id 7 range 1 10 1 steps 90 }
        view EditText { frame 176 31 230 50 box 176 31 230 50 id 8 focusable numbermode kind 3 }
    }
}

resource 'WINT' 1104 {
    view ParentWindow {
        frame 0 0 236 58
        view StaticText { frame 6 8 76 22 text "Size" }
        view ColorSlider { frame 76 6 170 24 id 3 range 0 10 0 steps 100 }
        view EditText { frame 176 5 230 24 box 176 5 230 24 id 5 focusable numbermode kind 3 }
        view StaticText { frame 6 34 76 48 text "Line width" }
        view ColorSlider { frame 76 32 170 50 id 7 range 1 10 1 steps 90 }
        view EditText { frame 176 31 230 50 box 176 31 230 50 id 8 focusable numbermode kind 3 }
    }
}

# The manipulator palette's title.
resource 'STR#' 30007 {
    "Manipulators"  # 1
}
