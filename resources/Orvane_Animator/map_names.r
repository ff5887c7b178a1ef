# The names of texture maps: the two patterns of a map's description (the
# type name in ^0, the image's display name in ^1) and the display names of
# the map types, chosen by the map's role, type and projection.
resource 'STR#' 25510 {
    "^0"                           # 1 a map without an image file
    "^0: ^1"                       # 2 a map with its image file
    "Texture Map"                  # 3 any other type or role
    "Reflection Map"               # 4 a reflection map of another type
    "Reflection Texture"           # 5 texture map, type 12
    "Cubic Environment"            # 6 reflection map, cubic projection
    "Planar Reflection"            # 7 reflection map, planar projection
    "Effector Map"                 # 8 a map without an image
    "Bump Map"                     # 9 type 1
    "Clip Map"                     # 10 type 2
    "Map"                          # 11
    "Colour Map"                   # 12 type 5
    "Diffuse Map"                  # 13 type 6
    "Specular Map"                 # 14 type 7
    "Transparency Map"             # 15 type 8
    "Glow Map"                     # 16 type 10
    "Luminosity Map"               # 17 type 9
    "Reflectivity Map"             # 18 type 13
    "Specular Colour Map"          # 19 type 14
    "Roughness Map"                # 20 type 15
    "Displacement Map"             # 21 type 17
    "Illumination Image"           # 22 reflection map, type 18
    "Reflection Environment"       # 23 type 19
    "Refraction Environment"       # 24 type 20
    "Background Image"             # 25 type 21
    "Foreground Image"             # 26 type 22
    "Frame Overlay"                # 27 type 23
    "Translucency Map"             # 28 type 24
}
