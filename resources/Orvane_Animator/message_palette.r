# The message palette (layout 1003): view 3 is the tool's text, drawn by the
# palette; button 4 ends the tool mode.
resource 'WINT' 1003 {
    view ParentWindow {
        frame 0 0 320 34
        view FWView { frame 4 6 240 28 id 3 }
        view PushButton { frame 248 6 314 28 id 4 title "Done" }
    }
}
