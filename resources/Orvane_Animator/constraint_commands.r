# The constraint dialog (layout 416), and the list of the elements a
# constraint command refused (layout 337, item 4 the list) with its rows,
# one per refusal code.
resource 'WINT' 416 {
    view ParentWindow {
        frame 0 0 300 250
        view StaticText { frame 10 12 90 26 text "Constraint" }
        view Popup { frame 90 8 290 28 id 3 }
        view StaticText { frame 10 38 290 52 text "Targets" }
        view ListBox { frame 10 56 290 190 id 1008 focusable }
        view PushButton { frame 10 198 100 218 id 5 title "Remove" }
        view StaticText { frame 150 201 200 215 text "Weight" }
        view EditText { frame 200 198 290 217 box 200 198 290 217 id 6 focusable numbermode kind 3 }
    }
}

resource 'WINT' 337 {
    view ParentWindow {
        frame 0 0 420 250
        view StaticText { frame 12 10 408 26 text "These elements were left unconstrained:" }
        view ListBox { frame 12 32 408 200 id 4 focusable }
        view OKButton { frame 322 214 408 238 id 1 default title "OK" }
    }
}

resource 'STR#' 26001 {
    "\"^0\" is moved by an IK handle, which turns it."  # 1
    "\"^0\" has skin, which the constraint would pull apart."  # 2
    "\"^0\" cannot take this kind of constraint."  # 3
    "\"^0\" already has a constraint that drives the same channels."  # 4
    "\"^0\" cannot be its own target."  # 5
    "\"^0\" does not accept this target."  # 6
    "\"^0\" would depend on itself through this target."  # 7
    "\"^0\" already has this target."  # 8
}
