# A file the project refers to is missing: locate it, leave it, drop it or
# give up the load.
resource 'WINT' 315 {
    view ParentWindow {
        frame 0 0 440 170
        view FWView { frame 14 14 426 80 id 10 }
        view PushButton { frame 14 92 110 116 id 5 title "Skip" }
        view PushButton { frame 116 92 212 116 id 6 title "Skip All" }
        view PushButton { frame 228 92 324 116 id 7 title "Remove" }
        view PushButton { frame 330 92 426 116 id 8 title "Remove All" }
        view CancelButton { frame 262 134 338 158 id 4 cancel title "Cancel" }
        view OKButton { frame 346 134 426 158 id 1 default title "Locate..." }
    }
}

resource 'STR#' 25508 {
    "^0 \"^1\" cannot be found on \"^2\". ^3"   # 1 ^0 what is missing, ^1 its name, ^2 where it was, ^3 more
}
