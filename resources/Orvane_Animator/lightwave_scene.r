# Messages of the LightWave scene import; ^0 the line of the file.

resource 'STR#' 25124 {
    "The file is not a LightWave scene this program can read (line ^0)."  # 1 a bad header
    "A joint limit could not be read (line ^0)."  # 2
    "The behaviour lines of a motion could not be read (line ^0)."  # 3
    "A key of a motion could not be read (line ^0)."  # 4
    "A channel of a motion could not be read (line ^0)."  # 5
    "An envelope could not be read (line ^0)."  # 6
    "A bone could not be read (line ^0)."  # 7
    ""  # 8
    "The objects of the scene could not be read (line ^0)."  # 9
    "The lights of the scene could not be read (line ^0)."  # 10
    "The camera of the scene could not be read (line ^0)."  # 11
    "The effects of the scene could not be read (line ^0)."  # 12
    "The output settings of the scene could not be read (line ^0)."  # 13
    "The layout view settings of the scene could not be read (line ^0)."  # 14
    "The frame settings of the scene could not be read (line ^0)."  # 15
    "Parts of the scene could not be imported. The file \"Missing Files.txt\" beside the project lists them."  # 16
    "Files missing when \"^0\" was imported"  # 17 the report's title, ^0 the scene
    "Objects:"  # 18
    "Images:"  # 19
    "Projection images:"  # 20
    "Items whose parent number was out of range or formed a cycle (left at the top):"  # 21
    "Parts of the scene could not be imported, and the list of them could not be written beside the project."  # 22
}
