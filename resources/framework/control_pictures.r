# The framework's control pictures (drawn by art/make_art.py).
resource 'argb' 17 { png "art/fallback.png" }      # stands in for missing pictures
resource 'argb' 5008 { png "art/check_mark.png" }  # the check box's mark
resource 'argb' 130 { png "art/cancel.png" }       # Cancel buttons
resource 'argb' 131 { png "art/ok.png" }           # OK buttons
resource 'PICT' 14 { png "art/meter.png" }         # the progress meter's fill
resource 'argb' 5005 { png "art/radio_selected.png" }  # radio mark, selected
resource 'argb' 5006 { png "art/radio_off.png" }       # radio mark, not selected
resource 'argb' 5007 { png "art/radio_pressed.png" }   # radio mark, pressed
resource 'argb' 5003 { png "art/radio_disabled.png" }  # radio mark, disabled
