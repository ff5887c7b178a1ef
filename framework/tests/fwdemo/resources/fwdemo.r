# The framework's test program: its icon.
resource 'argb' 101 { png "icon.png" }

resource 'vers' 1 {
    version 1.0.0
    stage release
    prerelease 0
    region 0
    short "1.0"
    long "1.0, the framework's test program"
}
