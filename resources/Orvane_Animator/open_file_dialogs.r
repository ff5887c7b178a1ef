# The texture open dialog's panel: the pop-up, the check box and what the
# preview shows.
resource 'STR#' 27007 {
    "Show"                     # 1 the pop-up's label
    "Color"                    # 2
    "Alpha"                    # 3
    "Info"                     # 4
    "Compute Preview Image"    # 5
    "Image size is zero."      # 6
    "Not an Image file."       # 7
    "Image"                    # 8 one frame
    "Movie"                    # 9
    "Size: ^0 x ^1"            # 10 ^0 width, ^1 height
    "Color: ^0"                # 11 ^0 depth
    "Alpha: ^0"                # 12 ^0 alpha depth
    "Alpha: None"              # 13
    "Total: ^0 frames"         # 14 ^0 frame count
    "Still Frame"              # 15
    "Shader plug-in"           # 16 a shader's alpha and facts
}
