# Questions, status lines and progress texts of the render hand-off.  Items
# no code shows yet are left empty.

resource 'STR#' 25103 {
    ""  # 1
    "Change the project's frame rate? The animation keeps its length in time; its frames are counted anew."  # 2 the render dialog's frame-rate popup
    "Some of the frame files are there already. Replace them?"  # 3 a sequence export
    ""  # 4
    "The clipboard holds a large channel preset. Put it on the clipboard as text for other programs?"  # 5
    "Not to be handed on with collected project files."  # 6 the plug-in about box, under the copyright of a plug-in with 'INFO' flag bit 31
    "\"^0\" is already in this folder of the library. Replace it?"  # 7 a material dropped on the materials palette
    ""  # 8
    "\"^0\" is already there, from an earlier render. Replace it?"  # 9 the control file of the render commands
    ""  # 10
    "Set the render range and the project's length to the imported motion's frames?"  # 11 the motion import
    "Made from the scene \"^0\"."  # 12 the annotation of a project made from an imported scene
    "This map is animated. Move its keys with the fitted placement, leave the map as it is, or key the fitted placement at this frame?"  # 13 fitting an animated map: buttons Move Keys, Leave, Key Here
    "Locking the channel removes its animation. Lock it?"  # 14 the layout window's lock icons
    "The selected elements already have channels in the path window. Add their channels again, or replace them?"  # 15 buttons: Add, Replace, Cancel
    "That file is already a target of this morph set."  # 16 a morph set given a file it holds
    "No group of that file matches the group: nothing was added."  # 17 a group's morph set given a file none of whose groups pairs with it
    "A shader map takes no image, and a shader plug-in is no image: the map keeps what it has."  # 18 a new image for a map (texture lists, the texture dialog's image button)
    "The pasted material carries texture maps. Replace the maps there with them, add them to those maps, or leave them out?"  # 19 Edit > Paste of a material: buttons Replace, Add, Leave Out
    "Put every preference back to its default?"  # 20 the preferences' Defaults
    "The folder for the scene's converted files would get a name longer than 29 characters. Choose a shorter one."  # 21 a scene import's folder
    "^0Frames from ^1 to ^2."  # 22 the frame range questions: ^0 the caller's text, ^1 the first frame there is, ^2 the last
    "" "" ""  # 23-25
    "Load a strength map from:"  # 26
    "Track from the keys at or before this frame? Each track takes its pattern again at its latest key."  # 27 the tracker display's Track on a later frame
    "Tracked frames to work on. "  # 28 the camera dialog's commands on tracked frames
    "Delete the radiosity solution files? The solution in use is dropped."  # 29 the radiosity dialog's Delete
    "\"^0\" is already there, from an earlier radiosity export. Replace it?"  # 30 the radiosity render command's scene file
    "A radiosity solution is still being imported. Wait for it, stop the render, or render with the solution as it is now?"  # 31 buttons: Wait, Stop, Cancel
    "The radiosity import has not finished yet. Go on waiting?"  # 32
    "Save the changes to \"^0\"?"  # 33 buttons: Save, Don't Save, Cancel
    "Save the strength map as:"  # 34
    "Save the unfolded strengths as:"  # 35
    "This light works best with physical dropoff. Switch its range on and let it fall off physically?"  # 36 the light dialog, before a light becomes an area light
    "A photon map works best with physical dropoff. Switch the range on and let the light fall off physically?"  # 37 the light dialog, before the photon map goes on
    "This area light falls off physically. Turning its range off changes how its light falls off. Go on?"  # 38 asked by the light dialog before an area light's range goes off
    "This light's photons fall off physically. Turning its range off changes their falloff. Go on?"  # 39 the same for a light with photons
    "The strengths were written into the group's vertex colours."  # 40
    "Lock the projection of this map onto the objects the camera reaches where they are now?"  # 41
    "Unlock the projection of this map, so that it follows the objects again?"  # 42
    "The global illumination also uses photons. Use this photon mode as well?"  # 43 the light dialog's scene photon mode 1 with global illumination
    "The map's projection could not be changed. The map is left as it was."  # 44 the texture dialog's projection popups
    "The constraint locks the channels it drives. Go on?"  # 45 the constraint menu, before a kind locks an element's channels
    "That file is no picture or movie the program reads: the map keeps its image."  # 46 the texture dialog's image button
}

resource 'STR#' 25107 {
    "Copying channel values"  # 1 the layout window's copy of values
    "Pasting channel values"  # 2 the layout window's paste of values
    ""  # 3
    "Reverting groups from their object files"  # 4
    ""  # 5
    "Exporting the frames"  # 6 a sequence export
    "Pasting onto the selected elements"  # 7 Edit > Paste of a material, maps or camera settings
    ""  # 8
    "Refreshing the windows"  # 9
    "Reading files"  # 10 reading a project, or reading and loading object files
    "Writing the render job"  # 11
    "Solving the camera from its track points"  # 12 the camera solves
    "Generating plug-in geometry"  # 13 a model plug-in regenerates its group
    "Making cube crosses"  # 14 an image display's batch of cube crosses
    "Converting the image"  # 15 an image display's conversion
    "Remapping the light probe"  # 16 a probe conversion's remapping
    "Tracking the points"  # 17 the tracker display's Track
    "Exporting the Shockwave 3D scene"  # 18 the Shockwave 3D export
    "" "" "" "" "" "" "" "" ""  # 19-27
    "" "" "" "" "" "" "" "" "" "" ""  # 28-38
    "Fitting keys to the sampled values"  # 39 the curve fit of the layout window and the Animation menu
}

resource 'STR#' 25108 {
    "Byte"  # 1 the unit of reading a project or an object file
    "Row"  # 2 the unit of copying channel values
    ""  # 3
    "Frame"  # 4
    "Sound file"  # 5 the unit of opening a sound
    "Model file"  # 6 the unit of bringing model files up to date
    "Element"  # 7 the unit of writing a project
    "" ""  # 8-9
    "Sound"  # 10 the unit of loading a project's sounds
    "Step"  # 11 the unit of resolving references and refreshing
    "Group"  # 12 the unit of relinking groups and loading their meshes
    ""  # 13
    "Plug-in"  # 14 the unit of re-attaching plug-ins
    "Morph target"  # 15 the unit of loading morph targets
    "Channel"  # 16 the unit of fitting keys
    "Triangle"  # 17 the unit of compiling a Shockwave 3D mesh
}

resource 'STR#' 25109 {
    "Copying channel values"  # 1 the layout window's copy of values
    "Pasting channel values"  # 2 the layout window's paste of values
    "" "" ""  # 3-5
    "Fitting curves"  # 6 the curve fit
    "Pasting the material"  # 7 onto the selected groups and materials
    "Pasting the texture maps"  # 8 onto the selected elements
    "Pasting the camera settings"  # 9 onto the selected cameras
    ""  # 10
    "Exporting the frames"  # 11 a sequence export
    "" "" "" ""  # 12-15
    "Refreshing the windows"  # 16
    ""  # 17
    "Resolving references"  # 18
    "Checking referenced files"  # 19
    "Updating old model files"  # 20
    "Relinking model files"  # 21
    "Loading models"  # 22
    "Loading sounds"  # 23 a project's sounds, or a new sound
    ""  # 24
    "Loading morph targets"  # 25
    "Loading the radiosity solution"  # 26
    ""  # 27
    "Writing the render job"  # 28
    "" "" ""  # 29-31
    "Saving \"^0\""  # 32 ^0 the project
    "Reading \"^0\""  # 33 ^0 the project's, the object file's or the sound's name
    ""  # 34
    "Merging \"^0\""  # 35 ^0 the project file
    "" ""  # 36-37
    "Re-attaching plug-ins"  # 38
    "Sampling the frames"  # 39 the Shockwave 3D export's motions
    "Compiling "  # 40 the Shockwave 3D export's meshes, the element's name after it
    "Exporting the scene"  # 41 the Shockwave 3D export's elements
    "Tracking"  # 42 the tracker display's Track
    "Solving the camera"  # 43 the camera solves
    "Remapping \"^0\""  # 44 ^0 the light probe
}
