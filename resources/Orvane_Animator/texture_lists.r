# The row icons of the element dialogs' texture lists, one per kind of map:
# its projection, the environment kinds and the layered maps.
resource 'cicn' 41 { png "art/map_list_mark.png" }    # the first mark of the world's texture lists
resource 'cicn' 750 { png "art/map_icon_sphere.png" }
resource 'cicn' 751 { png "art/map_icon_cylinder.png" }
resource 'cicn' 752 { png "art/map_icon_cube.png" }
resource 'cicn' 753 { png "art/map_icon_flat.png" }
resource 'cicn' 754 { png "art/map_icon_shader.png" }
resource 'cicn' 755 { png "art/map_icon_environment_sphere.png" }
resource 'cicn' 756 { png "art/map_icon_environment_light_probe.png" }
resource 'cicn' 757 { png "art/map_icon_environment_cross.png" }
resource 'cicn' 758 { png "art/map_icon_layered_image.png" }
resource 'cicn' 759 { png "art/map_icon_layered_shader.png" }
