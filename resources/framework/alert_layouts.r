# The layouts of the standard alerts.  The picture and message items are
# plain views the alert draws into; OK is item 2 unless told otherwise.

# The error alert.
resource 'WINT' 3004 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 46 46 id 7 }
        view FWView { frame 60 14 346 66 id 8 }
        view OKButton { frame 272 74 346 103 id 2 default title "OK" picture 131 bold }
    }
}

# The warning.
resource 'WINT' 3005 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 46 46 id 7 }
        view FWView { frame 60 14 346 66 id 8 }
        view OKButton { frame 272 74 346 103 id 2 default title "OK" picture 131 bold }
    }
}

# The range check: the message, the field with the value (item 10) and the
# buttons that put the lowest, the highest and the preset value in it.
resource 'WINT' 3006 {
    view ParentWindow {
        frame 0 0 360 150
        view FWView { frame 14 14 46 46 id 4 }
        view FWView { frame 60 14 346 58 id 5 }
        view EditText { frame 60 66 160 83 id 10 box 60 66 160 83 numbermode kind 3 focusable tab 1 }
        view PushButton { frame 170 64 222 86 id 6 title "Lowest" }
        view PushButton { frame 228 64 280 86 id 7 title "Highest" }
        view PushButton { frame 286 64 346 86 id 8 title "Preset" }
        view CancelButton { frame 196 114 262 138 id 3 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 272 112 346 141 id 2 default title "OK" picture 131 bold }
    }
}

# The question with a third answer: Save, Don't Save (item 10), Cancel.
resource 'WINT' 3007 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 46 46 id 7 }
        view FWView { frame 60 14 346 66 id 8 }
        view PushButton { frame 14 76 104 100 id 10 title "Don't Save" }
        view CancelButton { frame 196 76 262 100 id 3 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 272 74 346 103 id 2 default title "Save" picture 131 bold }
    }
}

# The yes-or-no question.
resource 'WINT' 3008 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 46 46 id 7 }
        view FWView { frame 60 14 346 66 id 8 }
        view CancelButton { frame 196 76 262 100 id 3 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 272 74 346 103 id 2 default title "OK" picture 131 bold }
    }
}

# The warning with a choice: the group (item 5) holds the choice; Skip and
# Skip All (items 7 and 10) end it with their own answers; OK (item 8) or
# Replace (item 11) is the default.
resource 'WINT' 3012 {
    view ParentWindow {
        frame 0 0 420 150
        view FWView { frame 14 14 46 46 id 3 }
        view FWView { frame 60 14 406 58 id 4 }
        view Group { frame 60 64 406 100 id 5 style 2 }
        view PushButton { frame 14 114 84 138 id 7 title "Skip" }
        view PushButton { frame 90 114 170 138 id 10 title "Skip All" }
        view CancelButton { frame 176 114 242 138 id 1 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 248 112 322 141 id 11 title "Replace" picture 131 bold }
        view OKButton { frame 332 112 406 141 id 8 default title "OK" picture 131 bold }
    }
}

# OK, Cancel or All: the message is the text of item 5.
resource 'WINT' 3013 {
    view ParentWindow {
        frame 0 0 360 100
        view StaticText { frame 14 14 346 58 id 5 text "" mode 1 }
        view PushButton { frame 14 66 84 90 id 3 title "All" }
        view CancelButton { frame 196 66 262 90 id 4 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 272 64 346 93 id 2 default title "OK" picture 131 bold }
    }
}
