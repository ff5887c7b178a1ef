# The camera: its film formats, dialog texts and questions.

# Film formats, numbered from 1 without gaps: the film-format popup shows
# them by position.  Format 1 is the free format (frame aspect 0.75) and
# measures the lens against a short side of 1; a new camera takes format 5.
# Sizes are in millionths of a millimetre.
resource 'Cine' 1 { name "Free"                      width 1333333 height 1000000 }
resource 'Cine' 2 { name "16 mm"                     width 10260000 height 7490000 }
resource 'Cine' 3 { name "Super 16"                  width 12520000 height 7410000 }
resource 'Cine' 4 { name "35 mm Academy"             width 21950000 height 16000000 }
resource 'Cine' 5 { name "35 mm full frame"          width 36000000 height 24000000 }
resource 'Cine' 6 { name "35 mm full aperture"       width 24890000 height 18670000 }
resource 'Cine' 7 { name "Super 35"                  width 24890000 height 13870000 }
resource 'Cine' 8 { name "6 x 6 medium format"       width 56000000 height 56000000 }
resource 'Cine' 9 { name "65 mm"                     width 52480000 height 23010000 }
resource 'Cine' 10 { name "IMAX"                     width 70410000 height 52630000 }

resource 'STR#' 25206 {
    "Custom..."    # 1 the custom film format
    "^0"           # 2 the project's frame rate in the layout's frame-rate menu
    "No objects"   # 3 the camera's maps reach nothing
    "All objects"  # 4 the camera's maps reach every object
    "No constraints"  # 5 the constraint dialog's popup for an element without any
}

# The names of a camera's rotoscope layers' channel folders, each naming the
# layer's file in ^0: entry 1 an older background layer, 2 any other.
resource 'STR#' 25516 {
    "Background ^0"   # 1
    "Layer ^0"        # 2
}
