# The selection-sets dialog (layout 412): the list of sets (1007) above, the
# chosen set's members (1013) below.  The frames come after what they hold:
# a click goes to the first view under it.
resource 'WINT' 412 {
    view ParentWindow {
        frame 0 0 300 430
        view ListBox { frame 14 24 286 156 id 1007 focusable }
        view PushButton { frame 14 162 84 182 id 4 title "New..." }
        view PushButton { frame 88 162 158 182 id 5 title "Delete" }
        view PushButton { frame 162 162 286 182 id 8 title "Delete Empty" }
        view Popup { frame 14 188 286 208 id 6 entry "In their order" entry "By name, Z to A" entry "By name, A to Z" }
        view Group { frame 6 6 294 214 id 3 title "Sets" }
        view ListBox { frame 14 238 286 368 id 1013 focusable }
        view PushButton { frame 14 374 140 394 id 10 title "Add Selection" }
        view PushButton { frame 146 374 286 394 id 11 title "Remove" }
        view Popup { frame 14 400 286 420 id 12 entry "As added" entry "By kind, then name" entry "By name" }
        view Group { frame 6 220 294 424 id 9 title "Members" }
    }
}
