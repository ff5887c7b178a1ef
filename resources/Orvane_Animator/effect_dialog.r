# The effect settings dialog (layout 424): the effect type (entries 0 to 9
# stand for types 0 to 9, entry 10 for type 11), its option, the effect
# value and the L and P parts of the item line.
resource 'WINT' 424 {
    view ParentWindow {
        frame 0 0 360 250
        view StaticText { frame 14 16 110 30 text "Effect type" }
        view Popup { frame 110 12 346 32 id 3 entry "Type 0" entry "Type 1" entry "Type 2" entry "Type 3" entry "Type 4" entry "Type 5" entry "Type 6" entry "Type 7" entry "Type 8" entry "Type 9" entry "Type 11" }
        view StaticText { frame 14 44 110 58 text "Option" }
        view Popup { frame 110 40 346 60 id 4 entry "Option 0" entry "Option 1" entry "Option 2" entry "Option 3" }
        view StaticText { frame 14 72 110 86 text "Value" }
        view EditText { frame 110 70 190 89 box 110 70 190 89 id 5 focusable numbermode kind 3 }
        view CheckBox { frame 14 98 346 114 id 6 title "Option flag" }
        view CheckBox { frame 14 126 60 142 id 7 title "L" }
        view EditText { frame 110 124 170 143 box 110 124 170 143 id 9 focusable numbermode kind 1 }
        view EditText { frame 180 124 240 143 box 180 124 240 143 id 8 focusable numbermode kind 1 }
        view CheckBox { frame 14 154 60 170 id 10 title "P" }
        view EditText { frame 110 152 170 171 box 110 152 170 171 id 11 focusable numbermode kind 1 }
        view CancelButton { frame 170 214 250 238 id 2 cancel title "Cancel" }
        view OKButton { frame 260 214 346 238 id 1 default title "OK" }
    }
}
