# The time-marker dialog (layout 421).  View 13 only marks where the marker
# list (1013) goes: the list is made in code in its frame.  Group 5 shows
# branch 0 with no marker selected, 1 with one (its time) and 2 with
# several (the earliest and latest time and the span in frames).
resource 'WINT' 421 {
    view ParentWindow {
        frame 0 0 260 330
        view FWView { frame 10 10 250 200 id 13 }
        view PushButton { frame 10 208 90 228 id 3 title "Go to" }
        view PushButton { frame 94 208 174 228 id 4 title "Select keys" }
        view PushButton { frame 178 208 250 228 id 14 title "Move keys" }
        view Group { frame 6 236 254 322 id 5 title "" style 2
            view BranchItem none { frame 6 236 254 322
                view StaticText { frame 14 250 246 266 text "No marker selected" }
            }
            view BranchItem one { frame 6 236 254 322 hidden
                view EditText { frame 14 250 200 269 id 8 focusable box 74 250 200 269 label "Time:" numbermode kind 3 }
            }
            view BranchItem several { frame 6 236 254 322 hidden
                view EditText { frame 14 250 200 269 id 10 focusable box 74 250 200 269 label "First:" numbermode kind 3 }
                view EditText { frame 14 274 200 293 id 11 focusable box 74 274 200 293 label "Last:" numbermode kind 3 }
                view EditText { frame 14 298 200 317 id 12 focusable box 74 298 200 317 label "Frames:" numbermode kind 1 }
            }
        }
    }
}
