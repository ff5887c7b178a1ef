# Collect Files: the questions, reports and progress of copying a project's
# files into one folder.  ^0 a file or folder name, ^1 the reason.
resource 'STR#' 25532 {
    "\"^0\" is already in the folder. Replace it with the project's file, or keep the one there?"  # 1
    "The folder \"^0\" for an image sequence is already there. Replace it with the sequence, or keep it?"  # 2
    "\"^0\" could not be copied: ^1. Go on with the next file?"  # 3
    "A file \"^0\" stands where the folder is to go. Replace it with the folder?"  # 4
    "Collecting the project's files"  # 5
    "Copying files"  # 6
    "File"  # 7
    "The folder \"^0\" could not be made."  # 8
    "another of the project's files of that name was copied into the folder"  # 9 a reason of 3
    "The folder \"^0\" cannot be made: the project's file \"^0\" stands there."  # 10
}
