# What a shader map's settings tell the user when the shader's dialog cannot
# be shown: ^0 is the leaf name of the shader's resource file.

resource 'STR#' 25128 {
    "Invalid or missed '^0'"    # 1 the resource file does not open
    "Error loading shader"      # 2 the dialog could not be made or run
}
