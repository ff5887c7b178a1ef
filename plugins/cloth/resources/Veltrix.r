# The cloth plug-in's resource file: its dialog layouts and the pictures of
# its lists come with the settings dialog and the progress window.
