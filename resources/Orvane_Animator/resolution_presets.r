# Resolution presets of the render and camera dialogs, numbered from 1
# without gaps.  Preset 8 stands for the main screen whatever size it
# stores.  Aspect: the pixel aspect ratio x 10000.

resource 'RSOL' 1 { name "NTSC D1 720 x 486"      width 720  height 486  aspect 9000 }
resource 'RSOL' 2 { name "NTSC DV 720 x 480"      width 720  height 480  aspect 9000 }
resource 'RSOL' 3 { name "PAL 720 x 576"          width 720  height 576  aspect 10667 }
resource 'RSOL' 4 { name "HD 720p 1280 x 720"     width 1280 height 720  aspect 10000 }
resource 'RSOL' 5 { name "HD 1080 1920 x 1080"    width 1920 height 1080 aspect 10000 }
resource 'RSOL' 6 { name "VGA 640 x 480"          width 640  height 480  aspect 10000 }
resource 'RSOL' 7 { name "QVGA 320 x 240"         width 320  height 240  aspect 10000 }
resource 'RSOL' 8 { name "Screen"                 width 1024 height 768  aspect 10000 }
resource 'RSOL' 9 { name "2K Academy 1828 x 1332" width 1828 height 1332 aspect 10000 }
resource 'RSOL' 10 { name "2K Full 2048 x 1556"   width 2048 height 1556 aspect 10000 }
resource 'RSOL' 11 { name "2K Scope 1828 x 1556"  width 1828 height 1556 aspect 20000 }
resource 'RSOL' 12 { name "UHD 3840 x 2160"       width 3840 height 2160 aspect 10000 }
resource 'RSOL' 13 { name "4K DCI 4096 x 2160"    width 4096 height 2160 aspect 10000 }
