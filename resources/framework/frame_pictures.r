# The window frames' pictures (drawn by art/make_art.py): frame parts
# of layers 0, 2 and 5 (60 to 65) and of layer 3 (66 to 71), normal and
# pressed: close box, host part, zoom box; the grow boxes.
resource 'argb' 60 { png "art/frame_60.png" }
resource 'argb' 61 { png "art/frame_61.png" }
resource 'argb' 62 { png "art/frame_62.png" }
resource 'argb' 63 { png "art/frame_63.png" }
resource 'argb' 64 { png "art/frame_64.png" }
resource 'argb' 65 { png "art/frame_65.png" }
resource 'argb' 66 { png "art/frame_66.png" }
resource 'argb' 67 { png "art/frame_67.png" }
resource 'argb' 68 { png "art/frame_68.png" }
resource 'argb' 69 { png "art/frame_69.png" }
resource 'argb' 70 { png "art/frame_70.png" }
resource 'argb' 71 { png "art/frame_71.png" }
resource 'PICT' 400 { png "art/grow_400.png" }   # the corner grip
resource 'PICT' 401 { png "art/grow_401.png" }   # bottom edge only
resource 'PICT' 402 { png "art/grow_402.png" }   # top edge only
resource 'PICT' 403 { png "art/grow_403.png" }   # right edge only
resource 'PICT' 404 { png "art/grow_404.png" }   # left edge only
