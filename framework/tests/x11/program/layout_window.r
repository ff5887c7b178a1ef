# The window of the layout-window program: two views that take the focus.
resource 'WINT' 128 {
    ids 1002
    view ParentWindow {
        frame 0 0 94 22
        view FWView { frame 2 2 40 20 focusable tab 1 id 1 }
        view FWView { frame 50 2 90 20 focusable tab 2 id 2 }
    }
}
