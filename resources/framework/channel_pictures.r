# The channel tree's folder image (drawn by art/make_channel_art.py).
resource 'argb' 735 { png "art/channel_folder.png" }
