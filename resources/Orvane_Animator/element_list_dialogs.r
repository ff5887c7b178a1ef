# The parent choice of an object file import; view 14 marks where the list
# (1014) goes, made in code in its frame.  Item 3 is OK, item 4 "none".
resource 'WINT' 314 {
    view ParentWindow {
        frame 0 0 340 280
        view StaticText { frame 12 10 328 26 text "Put the imported objects under:" }
        view FWView { frame 12 32 328 236 id 14 }
        view PushButton { frame 12 246 92 270 id 4 title "None" }
        view CancelButton { frame 164 246 240 270 id 2 cancel title "Cancel" }
        view OKButton { frame 252 246 328 270 id 3 default title "OK" }
    }
}

# The selection sets to add an element to; view 5 marks where the list
# (1005) goes.  Item 3 is OK.
resource 'WINT' 384 {
    view ParentWindow {
        frame 0 0 300 260
        view StaticText { frame 12 10 288 26 text "Add to these selection sets:" }
        view FWView { frame 12 32 288 216 id 5 }
        view CancelButton { frame 124 226 200 250 id 2 cancel title "Cancel" }
        view OKButton { frame 212 226 288 250 id 3 default title "OK" }
    }
}

# The groups of an opened or merged project that found no model (list 14):
# OK goes on, Cancel stops the opening.
resource 'WINT' 304 {
    view ParentWindow {
        frame 0 0 380 280
        view StaticText { frame 12 10 368 42 text "These groups found no model. Open the project without them?" }
        view ListBox { frame 12 48 368 236 id 14 }
        view CancelButton { frame 204 246 280 270 id 2 cancel title "Cancel" }
        view OKButton { frame 292 246 368 270 id 1 default title "OK" }
    }
}

# The groups of a morph target with no counterpart in the model (list 11).
resource 'WINT' 336 {
    view ParentWindow {
        frame 0 0 340 260
        view StaticText { frame 12 10 328 42 text "These groups of the morph target have no counterpart in the model. Drop the target?" }
        view ListBox { frame 12 48 328 216 id 11 }
        view CancelButton { frame 164 226 240 250 id 2 cancel title "Cancel" }
        view OKButton { frame 252 226 328 250 id 1 default title "OK" }
    }
}

# Rows of the unmatched-model list.
resource 'STR#' 25507 {
    "^1 (model file ^0)"        # 1 ^0 the model file, ^1 its group
    "^0 (no model file)"        # 2 ^0 the group
    "^0 (plug-in ^1)"           # 3 ^0 the group, ^1 the plug-in's file name
}
