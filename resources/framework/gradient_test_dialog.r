# The gradient control's test dialog: group 3 is the control's place (the
# dialog puts a gradient control there; turned upright it runs down the
# left side), blend and intensity as fields with sliders, the marker rows,
# the orientation and the frame.
resource 'WINT' 3011 {
    view ParentWindow {
        frame 0 0 470 300
        view Group { frame 10 10 250 50 id 3 style 0 }
        view StaticText { frame 270 12 340 25 text "Blend" }
        view EditText { frame 340 10 400 29 box 340 10 400 29 id 4 focusable tab 1 numbermode kind 3 }
        view ColorSlider { frame 270 34 460 52 id 5 range 0 4 1 steps 401 }
        view StaticText { frame 270 66 340 79 text "Intensity" }
        view EditText { frame 340 64 400 83 box 340 64 400 83 id 6 focusable tab 2 numbermode kind 3 }
        view ColorSlider { frame 270 88 460 106 id 7 range 0 4 1 steps 401 }
        view StaticText { frame 270 122 460 135 text "Markers" }
        view RadioButtonSet { frame 270 140 460 160 id 8 button "Above" button "Below" button "Both" labelwidth 55 }
        view StaticText { frame 270 172 460 185 text "Orientation" }
        view RadioButtonSet { frame 270 190 460 210 id 9 button "Across" button "Upright" labelwidth 80 }
        view CheckBox { frame 270 222 460 238 id 10 title "Thick frame" }
        view CancelButton { frame 300 262 370 284 id 2 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 380 260 454 289 id 1 default title "OK" picture 131 bold }
    }
}
