# The movie compression settings (layout 445).  Item 9 shows the test image,
# drawn by the code; group 8 (the frame and key-frame rates) is hidden for
# a still image.
resource 'WINT' 445 {
    view ParentWindow {
        frame 0 0 420 236
        view Popup { frame 12 12 260 32 id 3 label "Compressor:" labelwidth 90 selected 0 entry "Animation" entry "None" entry "Photo - JPEG" entry "PNG" }
        view Popup { frame 12 38 260 58 id 4 label "Depth:" labelwidth 90 selected 1 entry "Thousands of Colors" entry "Millions of Colors" entry "Millions of Colors+" entry "256 Grays" }
        view Popup { frame 12 64 260 84 id 5 label "Quality:" labelwidth 90 selected 4 entry "Least" entry "Low" entry "Normal" entry "High" entry "Best" }
        view Group { frame 8 92 264 184 id 8 title "Motion" style 2
            view EditText { frame 16 110 256 129 id 6 focusable box 176 110 256 129 label "Frames per second:" }
            view EditText { frame 16 136 256 155 id 7 focusable box 176 136 256 155 label "Key frame every:" }
            view StaticText { frame 16 160 256 176 text "frames (0: none)" }
        }
        view FWView { frame 272 12 408 148 id 9 }
        view CancelButton { frame 248 200 324 224 id 2 cancel title "Cancel" }
        view OKButton { frame 332 200 408 224 id 1 default title "OK" }
    }
}
