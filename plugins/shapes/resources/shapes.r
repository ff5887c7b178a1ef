# The shapes plug-in's resources: its settings dialog, message boxes,
# preview pictures and polyhedron texts come here.
