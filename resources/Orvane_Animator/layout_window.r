# The layout window's header popups: item n is mode n.

resource 'FMNU' 523 {    # order of the element rows
    stnd "List Order"              # 1
    stnd "Hierarchy"               # 2
    stnd "By Name"                 # 3
    stnd "By Label"                # 4
    stnd "Materials and Groups"    # 5
    stnd "Model Files and Groups"  # 6
    stnd "By Vertex Count"         # 7
    stnd "Lights and Their Links"  # 8
    stnd "List Order, Flat"        # 9
}

resource 'FMNU' 525 {    # what element rows show
    stnd "All Channels"            # 1
    stnd "Channel Filter..."       # 2
    stnd "Position"                # 3
    stnd "Rotation Angles"         # 4
    stnd "Scale"                   # 5
    stnd "Colours"                 # 6
    stnd "Plug-in Folders"         # 7
    stnd "Transformable Elements"  # 8
}

resource 'FMNU' 529 {    # snapping of times in the time bar
    stnd "Free"                    # 1
    stnd "Frames"                  # 2
    stnd "Keys"                    # 3
}

# Layout settings: w0 to w8.  The grid's header is w4 tall, its rows w8 and
# its sheet columns w6 wide.
resource 'ALYT' 128 {
    words 9 9 0 15 18 31 62 18 18
}

# Time-bar marks (art/make_layout_art.py).
resource 'cicn' 600 { png "art/layout_key.png" }
resource 'cicn' 605 { png "art/layout_key_selected.png" }
resource 'cicn' 601 { png "art/layout_key_current.png" }
resource 'cicn' 606 { png "art/layout_key_selected_current.png" }
resource 'cicn' 602 { png "art/layout_start.png" }
resource 'cicn' 603 { png "art/layout_end.png" }
resource 'cicn' 607 { png "art/layout_range_first.png" }
resource 'cicn' 608 { png "art/layout_range_last.png" }
