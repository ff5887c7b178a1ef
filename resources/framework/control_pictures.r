# The framework's control pictures (drawn by art/make_art.py).
resource 'argb' 17 { png "art/fallback.png" }      # stands in for missing pictures
resource 'argb' 5008 { png "art/check_mark.png" }  # the check box's mark
resource 'argb' 130 { png "art/cancel.png" }       # Cancel buttons
resource 'argb' 131 { png "art/ok.png" }           # OK buttons
resource 'PICT' 14 { png "art/meter.png" }         # the progress meter's fill
