# The renderer front end's resources.

# Backgrounds of the statistics window, normal and paused; the places of the
# texts, the status box, the frame bar and the preview are plain.
resource 'PICT' 128 { png "art/statistics_normal.png" }
resource 'PICT' 129 { png "art/statistics_paused.png" }

# Region 0: the fonts of the western editions.
resource 'vers' 1 {
    version 9.0.0
    stage release
    prerelease 0
    region 0
    short "9.0"
    long "9.0, Orvane Radeda"
}

# The questions of the settings dialog: 2 memory above the machine's,
# 3 more threads than processors.
resource 'STR#' 1 {
    ""
    "The memory limit is above this computer's memory."
    "More rendering threads are set than this computer has processors."
}

# The settings: 6 the 64-bit box, 7 memory (MB), 8 threads, 11 the physical
# memory, 13 the processor count, 14 the defaults button.
resource 'WINT' 1000 {
    view ParentWindow {
        frame 0 0 360 190
        view StaticText { frame 14 16 150 30 id 20 text "Memory limit (MB):" }
        view EditText { frame 160 14 240 33 id 7 focusable tab 1 }
        view StaticText { frame 250 16 346 30 id 21 text "Physical:" }
        view StaticText { frame 250 32 346 46 id 11 text "" }
        view StaticText { frame 14 56 150 70 id 22 text "Rendering threads:" }
        view EditText { frame 160 54 240 73 id 8 focusable tab 2 }
        view StaticText { frame 250 56 346 70 id 23 text "Processors:" }
        view StaticText { frame 250 72 346 86 id 13 text "" }
        view CheckBox { frame 14 96 240 112 id 6 title "Render with the 64-bit renderer" }
        view PushButton { frame 14 150 104 174 id 14 title "Defaults" }
        view CancelButton { frame 196 150 262 174 id 3 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 272 148 346 177 id 2 default title "OK" picture 131 bold }
    }
}

# A question of the settings: the text of string list 1 in item 6; "Change"
# goes back to the settings, "Keep" keeps the value entered.
resource 'WINT' 3009 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 46 46 id 7 }
        view StaticText { frame 60 14 346 66 id 6 text "" }
        view CancelButton { frame 196 76 262 100 id 3 cancel title "Keep" picture 130 bold }
        view OKButton { frame 272 74 346 103 id 2 default title "Change" picture 131 bold }
    }
}
