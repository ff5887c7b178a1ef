# The controls gallery: every control class of the framework's layouts,
# enabled and disabled, with one toggle button latched; the outline and the
# list on the right get their rows in code.
resource 'WINT' 128 {
    view ParentWindow {
        frame 0 0 640 480
        view CheckBox { frame 10 8 100 24 id 1 title "Check box" }
        view CheckBox { frame 110 8 200 24 id 2 disabled title "Disabled" }
        view CheckBox { frame 210 8 300 24 id 3 title "Linked" unchecked links 4 }
        view PushButton { frame 10 34 90 58 id 4 title "Push" }
        view PushButton { frame 100 34 180 58 id 5 disabled title "Disabled" }
        view PushButton { frame 190 34 270 58 id 6 title "Latched" toggle 1 pressed }
        view PushButton { frame 280 34 350 58 id 7 title "Flat" style 1 }
        view PushButton { frame 360 34 410 58 id 8 picture 17 }
        view OKButton { frame 10 66 84 95 id 9 default title "OK" picture 131 bold }
        view CancelButton { frame 94 68 160 92 id 10 title "Cancel" picture 130 bold }
        view CancelButton { frame 170 68 236 92 id 11 disabled title "Cancel" picture 130 bold }
        view PictureBox { frame 250 68 270 88 id 12 picture 131 }
        view PictureBox { frame 280 68 300 88 id 13 picture 0 }
        view PictureBox { frame 310 68 330 88 id 14 disabled picture 17 }
        view Group { frame 10 104 200 164 id 15 title "Etched" style 2 }
        view Group { frame 210 104 410 164 id 16 disabled title "Embossed" style 3 position 4 }
        view Group { frame 20 124 100 156 id 17 style 0 }
        view Group { frame 110 124 190 156 id 18 style 4 }
        view Divider { frame 10 172 410 174 id 19 horizontal }
        view Divider { frame 205 180 207 200 id 20 }
        view StaticText { frame 10 182 100 195 id 21 text "A label" }
        view StaticText { frame 110 182 200 195 id 22 disabled text "Disabled" }
        view StaticText { frame 220 180 410 210 id 23 text "Wrapped text in bold inside its box" mode 1 }
        view TabControl { frame 10 220 200 320 id 24
            label "One" label "Two" label "Three"
            view BranchItem page1 { frame 10 220 200 320
                view CheckBox { frame 20 250 100 266 id 25 title "On page" }
            }
            view BranchItem page2 { frame 10 220 200 320 hidden }
            view BranchItem page3 { frame 10 220 200 320 hidden }
            current page1
        }
        view TabControl { frame 210 220 410 320 id 26 disabled
            label "Left" label "Side"
            side
            view BranchItem side1 { frame 210 220 410 320 }
            view BranchItem side2 { frame 210 220 410 320 hidden }
            current side1
        }
        view EditText { frame 10 404 150 423 id 30 focusable tab 1 box 40 404 150 423 label "Name" }
        view EditText { frame 160 404 250 423 id 31 focusable tab 2 box 160 404 250 423 numbermode kind 3 }
        view EditText { frame 260 404 330 423 id 32 focusable tab 3 box 260 404 330 423 numbermode kind 1 }
        view RadioButtonSet { frame 340 400 400 428 id 33 disabled button "Red" button "Green" labelwidth 40 }
        view Scroller { frame 10 432 200 448 id 34 scroll 20 100 30 80 0 0 0 }
        view FWOutlineView { frame 430 8 630 200 id 44 flags 104 }
        view ListBox { frame 430 210 630 300 id 45 focusable tab 4 flags 104 }
        view Popup { frame 430 310 530 326 id 46 selected 0 entry "Small" entry "Medium" entry "Large" }
        view Popup { frame 540 310 630 326 id 47 disabled selected 1 entry "Left" entry "Right" }
        view ColorButton { frame 430 336 460 356 id 49 color 255 0 64 128 prompt "Background" }
        view ColorButton { frame 470 336 500 356 id 50 disabled color 255 200 200 200 title "Aa" }
        view GradientControl { frame 430 366 500 394 id 55 thin }
    }
}
