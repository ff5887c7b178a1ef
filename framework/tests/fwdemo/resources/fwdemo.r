# The framework's test program: its icon.
resource 'argb' 101 { png "icon.png" }
