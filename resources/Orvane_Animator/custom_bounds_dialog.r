# The custom bounding box of a map (layout 440): the two corners of the box
# in number fields 3 to 5 (first corner x, y, z) and 6 to 8 (second corner),
# and button 14, which puts the owner's own box back.
resource 'WINT' 440 {
    view ParentWindow {
        frame 0 0 300 150
        view StaticText { frame 12 10 288 26 text "First corner" }
        view EditText { frame 12 30 96 49 id 3 focusable box 30 30 96 49 label "X:" numbermode kind 3 }
        view EditText { frame 104 30 188 49 id 4 focusable box 122 30 188 49 label "Y:" numbermode kind 3 }
        view EditText { frame 196 30 280 49 id 5 focusable box 214 30 280 49 label "Z:" numbermode kind 3 }
        view StaticText { frame 12 58 288 74 text "Second corner" }
        view EditText { frame 12 78 96 97 id 6 focusable box 30 78 96 97 label "X:" numbermode kind 3 }
        view EditText { frame 104 78 188 97 id 7 focusable box 122 78 188 97 label "Y:" numbermode kind 3 }
        view EditText { frame 196 78 280 97 id 8 focusable box 214 78 280 97 label "Z:" numbermode kind 3 }
        view PushButton { frame 12 116 100 140 id 14 title "Reset" }
        view CancelButton { frame 124 116 200 140 id 2 cancel title "Cancel" }
        view OKButton { frame 212 116 288 140 id 1 default title "OK" }
    }
}
