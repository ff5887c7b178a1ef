# Pictures and cursors of outline views, list boxes and popups (drawn by art/make_art.py).
resource 'argb' 700 { png "art/popup_arrow.png" }              # the popup box's arrow
resource 'argb' 710 { png "art/expander_open.png" }            # expander, expanded
resource 'argb' 711 { png "art/expander_closed.png" }          # expander, collapsed
resource 'argb' 712 { png "art/expander_open_pressed.png" }    # pressed, expanded
resource 'argb' 713 { png "art/expander_closed_pressed.png" }  # pressed, collapsed
resource 'argb' 714 { png "art/expander_turning.png" }         # the expander animation's middle frame
resource 'argb' 720 { png "art/mark_dot.png" }                 # first mark
resource 'argb' 721 { png "art/mark_check.png" }               # check mark
resource 'argb' 722 { png "art/mark_radio.png" }               # radio mark
resource 'crsr' 1000 { png "art/help.png" hotspot 0 0 }            # help key held over an outline
resource 'crsr' 10001 { png "art/hand_open.png" hotspot 8 8 }      # Space held: the content can be moved
resource 'crsr' 10002 { png "art/hand_closed.png" hotspot 8 8 }    # the content moving with the mouse
