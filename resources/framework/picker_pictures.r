# The colour picker's panel icons and drop mark (drawn by art/make_picker_art.py).
resource 'PICT' 900 { png "art/picker_rgb.png" }     # the RGB panel
resource 'PICT' 901 { png "art/picker_hsv.png" }     # the HSV panel
resource 'PICT' 902 { png "art/picker_cmyk.png" }    # the CMYK panel
resource 'PICT' 903 { png "art/picker_mixer.png" }   # the mixer panel
resource 'PICT' 904 { png "art/picker_swatch.png" }  # the swatch panel
resource 'PICT' 905 { png "art/picker_mark.png" }    # the drop mark's end pieces
