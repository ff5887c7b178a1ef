# The key channel dialog: the channel's keys (list 1008) on the left; the
# chosen key's time, value and hold flag, and the page of its interpolation's
# parameters (group 11: nothing, TCB or Bezier) on the right.  Groups 19 and
# 24 hold the angle controls of the segments before and after the key.
resource 'WINT' 411 {
    view ParentWindow {
        frame 0 0 470 330
        view ListBox { frame 10 10 150 290 id 1008 focusable }
        view Popup { frame 10 298 150 318 id 7 entry "Seconds" entry "Frames" entry "Timecode" }
        view StaticText { frame 160 12 250 28 text "Interpolation" }
        view Popup { frame 254 10 460 30 id 3 entry "Linear" entry "Spline" entry "Tension, Continuity, Bias" entry "Step" entry "Hermite" entry "Bezier" entry "Weighted Bezier" }
        view StaticText { frame 160 40 250 56 text "Before keys" }
        view Popup { frame 254 38 460 58 id 4 entry "Hold" entry "Repeat" entry "Oscillate" entry "Repeat with offset" }
        view StaticText { frame 160 68 250 84 text "After keys" }
        view Popup { frame 254 66 460 86 id 5 entry "Hold" entry "Repeat" entry "Oscillate" entry "Repeat with offset" }
        view EditText { frame 160 96 310 115 id 9 focusable box 210 96 310 115 label "Time:" numbermode kind 3 }
        view EditText { frame 160 122 310 141 id 10 focusable box 210 122 310 141 label "Value:" numbermode kind 3 }
        view CheckBox { frame 320 122 460 140 id 27 title "Hold" }
        view Group { frame 160 150 460 290 id 11 title "Key"
            view BranchItem none { frame 160 150 460 290
                view StaticText { frame 170 176 450 192 text "No parameters" }
            }
            view BranchItem tcb { frame 160 150 460 290 hidden
                view EditText { frame 170 170 330 189 id 14 focusable box 260 170 330 189 label "Tension:" numbermode kind 3 }
                view EditText { frame 170 196 330 215 id 15 focusable box 260 196 330 215 label "Continuity:" numbermode kind 3 }
                view EditText { frame 170 222 330 241 id 16 focusable box 260 222 330 241 label "Bias:" numbermode kind 3 }
                view CheckBox { frame 170 250 450 268 id 17 title "Linear into this key" }
            }
            view BranchItem bezier { frame 160 150 460 290 hidden
                view Group { frame 166 166 454 208 id 19 title "Before"
                    view EditText { frame 172 182 320 201 id 20 focusable box 222 182 320 201 label "Angle:" numbermode kind 3 }
                    view CheckBox { frame 328 182 450 200 id 21 title "Straight" }
                }
                view Group { frame 166 212 454 254 id 24 title "After"
                    view EditText { frame 172 228 320 247 id 25 focusable box 222 228 320 247 label "Angle:" numbermode kind 3 }
                    view CheckBox { frame 328 228 450 246 id 26 title "Straight" }
                }
                view CheckBox { frame 170 262 300 280 id 22 title "Tied" }
                view CheckBox { frame 310 262 450 280 id 23 title "Automatic" }
            }
        }
        view EditText { frame 160 298 330 317 id 28 focusable box 250 298 330 317 label "Path scale:" numbermode kind 3 }
    }
}

# What a right-click on a key's check box carries to the other keys.
resource 'FMNU' 800 {
    stnd "Apply to All Keys" command 1     # 1
    stnd "Apply to Chosen Keys" command 2  # 2
}
