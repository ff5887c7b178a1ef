# The icon cache tests: an id with both a colour icon and a picture of
# different sizes (the icon wins), and one with a picture only.
resource 'cicn' 4790 { png "../../../resources/framework/art/grow_400.png" }
resource 'PICT' 4790 { png "../../../resources/framework/art/meter.png" }
resource 'PICT' 4791 { png "../../../resources/framework/art/meter.png" }
