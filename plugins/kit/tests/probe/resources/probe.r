# The probe's default instance data: its script (see probe.cpp).
resource 'TWCM' 1 raw {
    232070726f62652064656661756c74733a2065766572792073656c6563746f722068616e646c65642c20657665727920616e7377657220300a
}

# The dialog of the host-API tests: every kind of control a plug-in dialog
# holds, with the ids the tests look for.
resource 'WINT' 1000 {
    view ParentWindow {
        frame 0 0 400 300
        view OKButton { frame 320 260 390 290 id 1 default title "OK" }
        view CancelButton { frame 240 260 310 290 id 2 cancel title "Cancel" }
        view EditText { frame 10 10 150 29 id 3 focusable tab 1 box 10 10 150 29 }
        view Scroller { frame 10 40 150 56 id 4 }
        view ListBox { frame 160 10 300 100 id 5 focusable tab 2 }
        view Popup { frame 10 64 150 80 id 6 selected 0 entry "Small" entry "Medium" entry "Large" }
        view TabControl { frame 10 110 150 190 id 7
            label "One" label "Two"
            view BranchItem page1 { frame 10 110 150 190 }
            view BranchItem page2 { frame 10 110 150 190 hidden }
            current page1
        }
        view PictureBox { frame 310 10 330 30 id 8 picture 128 }
        view Group { frame 160 110 300 190 id 9 style 5 }
        view Group { frame 160 200 300 250 id 10 style 5
            view BranchItem panel1 { frame 160 200 300 250 }
            current panel1
        }
        view TW_GLView { frame 10 200 150 250 id 11 }
        view PushButton { frame 320 200 390 230 id 12 title "Push" }
        view StaticText { frame 310 40 390 56 id 13 text "Label" }
        view CheckBox { frame 310 64 390 80 id 14 title "Check" }
    }
}

# A picture for the disk-image and picture-box tests, and a cursor.
resource 'PICT' 128 { png "art/square.png" }
resource 'crsr' 3000 {
    hotspot 1 1
    "##.............."
    "#o#............."
    "#oo#............"
    "#ooo#..........."
    "#oooo#.........."
    "#ooooo#........."
    "#oooooo#........"
    "#ooooooo#......."
    "#oooo####......."
    "#o##o#.........."
    "##..#o#........."
    "....#o#........."
    ".....#o#........"
    ".....#o#........"
    "......#........."
    "................"
}
