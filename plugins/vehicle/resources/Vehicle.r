# The vehicle plug-in's settings dialog: the control values, the vehicle's
# parameters and its layout, one tab each.
resource 'WINT' 21000 {
    view ParentWindow {
        frame 0 0 460 400
        view TabControl { frame 8 8 452 352 id 5
            label "Controls" label "Vehicle" label "Layout"
            view BranchItem controls { frame 8 8 452 352
                view StaticText { frame 20 44 170 60 text "Force" }
                view EditText { frame 180 42 260 61 id 7 focusable tab 1 box 180 42 260 61 }
                view StaticText { frame 20 72 170 88 text "Brake" }
                view EditText { frame 180 70 260 89 id 8 focusable tab 2 box 180 70 260 89 }
                view StaticText { frame 20 100 170 116 text "Maximum speed" }
                view EditText { frame 180 98 260 117 id 13 focusable tab 3 box 180 98 260 117 }
                view StaticText { frame 20 128 170 144 text "Steering (degrees)" }
                view EditText { frame 180 126 260 145 id 10 focusable tab 4 box 180 126 260 145 }
                view Scroller { frame 20 156 430 172 id 11 }
                view StaticText { frame 20 184 430 216 id 12 text "" }
            }
            view BranchItem vehicle { frame 8 8 452 352 hidden
                view Popup { frame 20 42 300 60 id 16 label "Forward direction:" labelwidth 150 selected 0 entry "+X" entry "-X" entry "-Z" entry "+Z" }
                view Popup { frame 20 68 300 86 id 17 label "Driven wheels:" labelwidth 150 selected 0 entry "Rear" entry "Front" entry "All" entry "The first N" }
                view StaticText { frame 310 70 340 86 text "N" }
                view EditText { frame 350 68 410 87 id 18 focusable tab 5 box 350 68 410 87 }
                view Popup { frame 20 94 300 112 id 19 label "Chassis shape:" labelwidth 150 selected 0 entry "Box" entry "Chassis geometry" }
                view StaticText { frame 20 124 170 140 text "Suspension stiffness" }
                view EditText { frame 180 122 260 141 id 21 focusable tab 6 box 180 122 260 141 }
                view StaticText { frame 20 152 170 168 text "Suspension damping" }
                view EditText { frame 180 150 260 169 id 22 focusable tab 7 box 180 150 260 169 }
                view StaticText { frame 20 180 170 196 text "Suspension compression" }
                view EditText { frame 180 178 260 197 id 23 focusable tab 8 box 180 178 260 197 }
                view StaticText { frame 20 208 170 224 text "Friction slip" }
                view EditText { frame 180 206 260 225 id 15 focusable tab 9 box 180 206 260 225 }
                view PushButton { frame 20 240 120 264 id 24 title "Defaults" }
            }
            view BranchItem layout { frame 8 8 452 352 hidden
                view ListBox { frame 20 42 200 300 id 27 focusable tab 10 }
                view StaticText { frame 210 44 270 60 text "Chassis:" }
                view StaticText { frame 272 44 440 60 id 29 text "N/A" }
                view Popup { frame 210 70 440 88 id 31 label "Show:" labelwidth 60 selected 0 entry "Objects" entry "Body and wheels" entry "Body" entry "Wheels" }
                view CheckBox { frame 210 98 380 114 id 32 title "Proxies only" }
                view StaticText { frame 210 124 300 140 text "Proxy colour" }
                view ColorButton { frame 310 122 350 141 id 33 prompt "Proxy colour" }
                view CheckBox { frame 210 152 440 168 id 35 title "Move the chassis pivot to its centre" }
                view PushButton { frame 210 180 300 204 id 36 title "Update" }
            }
            current controls
        }
        view OKButton { frame 370 364 440 388 id 1 default title "OK" }
        view CancelButton { frame 290 364 360 388 id 2 cancel title "Cancel" }
    }
}

# A message and a second line.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 420 130
        view StaticText { frame 10 10 410 50 id 3 text "^0" }
        view StaticText { frame 10 56 410 80 id 4 text "^1" }
        view OKButton { frame 340 92 410 118 id 1 default title "OK" }
    }
}

# A question: OK ends it with 1.
resource 'WINT' 9002 {
    view ParentWindow {
        frame 0 0 420 130
        view StaticText { frame 10 10 410 50 id 3 text "^0" }
        view StaticText { frame 10 56 410 80 id 4 text "^1" }
        view OKButton { frame 340 92 410 118 id 1 default title "OK" }
        view CancelButton { frame 260 92 330 118 id 2 cancel title "Cancel" }
    }
}

# A notice.
resource 'WINT' 9003 {
    view ParentWindow {
        frame 0 0 420 110
        view StaticText { frame 10 10 410 66 id 3 text "^0" }
        view OKButton { frame 340 74 410 100 id 1 default title "OK" }
    }
}

# The wheel list's icons: a wheel whose object is visible, and a hidden one.
resource 'PICT' 12000 { png "art/wheel_visible.png" }
resource 'PICT' 12001 { png "art/wheel_hidden.png" }
