# The cloth plug-in's resource file: its dialog layouts and the pictures of
# its lists come with the settings dialog and the progress window.

# The run's progress window: the total bar (4) and the substep bar (6) with
# their texts (7, 8), the frame, run and remaining times (13, 14, 15), the
# collision and iteration counts (19, 20), the message (21), Close and Stop.
resource 'WINT' 21001 {
    view ParentWindow {
        frame 0 0 420 230
        view StaticText { frame 10 10 300 26 id 7 text "Total simulation" }
        view FWUserControl { frame 10 30 300 44 id 4 }
        view StaticText { frame 10 54 300 70 id 8 text "Current frame" }
        view FWUserControl { frame 10 74 300 88 id 6 }
        view StaticText { frame 310 10 410 26 id 9 text "Frame time:" }
        view StaticText { frame 310 30 410 46 id 13 text "00:00:01" }
        view StaticText { frame 310 54 410 70 id 10 text "Elapsed:" }
        view StaticText { frame 310 74 410 90 id 14 text "00:00:01" }
        view StaticText { frame 310 98 410 114 id 11 text "Remaining:" }
        view StaticText { frame 310 118 410 134 id 15 text "00:00:01" }
        view StaticText { frame 10 100 90 116 id 16 text "Collisions:" }
        view StaticText { frame 95 100 160 116 id 19 text "0" }
        view StaticText { frame 170 100 250 116 id 17 text "Iterations:" }
        view StaticText { frame 255 100 300 116 id 20 text "0" }
        view StaticText { frame 10 140 410 170 id 21 text "" }
        view PushButton { frame 230 190 310 220 id 22 title "Close" }
        view PushButton { frame 320 190 410 220 id 23 title "Stop" }
    }
}

# The run's error window: "^0" takes the text, OK closes it.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 400 110
        view StaticText { frame 10 10 390 60 id 3 text "^0" }
        view OKButton { frame 320 70 390 100 id 1 default title "OK" }
    }
}
