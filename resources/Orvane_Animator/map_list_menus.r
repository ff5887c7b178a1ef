# The context menus of a row of a texture list: 470 for an image map, 471
# for a shader map.  The item numbers are what the list acts on.
resource 'FMNU' 470 {
    stnd "Open"                    # 1: in the texture dialog
    stnd "Replace..."              # 2: the list's replace button
    stnd "-" disabled              # 3
    stnd "Delete"                  # 4: the list's delete button
    stnd "-" disabled              # 5
    stnd "Show in Folder"          # 6: the image file's folder
}

resource 'FMNU' 471 {
    stnd "Open"                    # 1: in the texture dialog
    stnd "Shader Settings..."      # 2
    stnd "Open and Settings"       # 3
    stnd "-" disabled              # 4
    stnd "Delete"                  # 5: the list's delete button
    stnd "-" disabled              # 6
    stnd "Show in Folder"          # 7
}
