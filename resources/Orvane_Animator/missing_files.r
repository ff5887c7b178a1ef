# The prompts of the verify-file dialog when a project, model or material
# refers to a file that is neither where it says nor in a search folder; the
# missing-file check picks one per pass, the second texts say more.
resource 'STR#' 25118 {
    "An image map of the scene is missing."                        # 1 maps of map kind 1
    "A map of the scene is missing."                               # 2 maps of map kind 2
    "A shader the scene uses is missing."                          # 3 shader maps and shader references
    "A model file of the scene is missing."                        # 4 model files
    "An image of a camera or a lighting stage is missing."         # 5 camera and stage items
    "The background image of a camera is missing."                 # 6
    "A sound of the scene is missing."                             # 7
    "A plug-in the scene uses is missing."                         # 8
    "A morph target's model file is missing."                      # 9
    ""                                                             # 10
    "Without it the model's element is left out of the scene."     # 11 the second text of model files
    "Without it the plug-in's element renders without it."         # 12 the second text of plug-ins
    "A photon map file of the scene is missing."                   # 13
}
