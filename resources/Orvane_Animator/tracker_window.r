# The tracking options of the tracker display (7001): the default pattern
# size (6), the smoothing filter (8) and the axes it smooths (9, 10), and
# the loupe's size (12) and the image pixels it magnifies (13).
resource 'WINT' 7001 {
    view ParentWindow {
        frame 0 0 320 190
        view EditText { frame 12 12 200 31 id 6 focusable box 140 12 200 31 label "Pattern size:" numbermode kind 3 }
        view Popup { frame 12 40 300 60 id 8 label "Smoothing:" labelwidth 128 entry "Five points" entry "Seven points" }
        view CheckBox { frame 12 68 150 84 id 9 title "Horizontal" unchecked }
        view CheckBox { frame 160 68 300 84 id 10 title "Vertical" }
        view EditText { frame 12 96 200 115 id 12 focusable box 140 96 200 115 label "Loupe size:" numbermode kind 3 }
        view EditText { frame 12 122 200 141 id 13 focusable box 140 122 200 141 label "Loupe source:" numbermode kind 3 }
        view CancelButton { frame 148 156 224 180 id 2 cancel title "Cancel" }
        view OKButton { frame 232 156 308 180 id 1 default title "OK" }
    }
}
