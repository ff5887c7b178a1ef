# The modify-axis dialog: each button swaps, mirrors or resets the axes of
# the selected groups; the boxes choose how.
resource 'WINT' 202 {
    view ParentWindow {
        frame 0 0 300 150
        view PushButton { frame 12 12 96 32 id 3 title "Swap X/Y" }
        view PushButton { frame 108 12 192 32 id 4 title "Swap X/Z" }
        view PushButton { frame 204 12 288 32 id 5 title "Swap Y/Z" }
        view PushButton { frame 12 40 96 60 id 6 title "Mirror X" }
        view PushButton { frame 108 40 192 60 id 9 title "Mirror Y" }
        view PushButton { frame 204 40 288 60 id 10 title "Mirror Z" }
        view PushButton { frame 12 68 96 88 id 11 title "Reset" }
        view CheckBox { frame 12 98 288 114 id 12 title "About the group's origin" }
        view CheckBox { frame 12 120 288 136 id 13 title "Move the position too" }
    }
}

resource 'STR#' 25513 {
    "Modify Axis"  # 1
}
