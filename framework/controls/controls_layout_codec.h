#pragma once
// The control records in the source form of layouts.  After the statements
// of the view record (view_layout_codec.h), or of the branching control's
// for groups and tab controls (view_containers_layout_codec.h), each class
// takes its own; numbers default to 0 and flags to off unless said:
//
//   CheckBox      title "Text"  links 5 7 ...  invert  unchecked  light
//   PushButton    title "Text"  style 1  toggle 1  placement 2  align 1
//   OKButton      picture 131  picturerect l t r b  pressed  bold
//   CancelButton  titleorigin h v  titlelimit 60
//   Group         title "Text"  position 4  style 2  content l t r b
//                 titlerect l t r b  box l t r b  titleorigin h v
//                 layoutbranches (the stored skip flag cleared)
//   PictureBox    picture 17  picturerect l t r b
//   Divider       horizontal
//   StaticText    text "Text"  mode 1  textpoint h v
//   TabControl    stored  content l t r b  side
//                 label "Text" [l t r b h v width]   once per tab, in order
//   EditText      box l t r b  label "Text"  testmode  numbermode  expression
//                 kind 3  stored 4 (the default)
//   Scroller      scroll page total value maximum lastchange thumb free
//   RadioButtonSet  button "Text" [mark l t r b  hit l t r b  origin h v]
//                 once per button, in order;  value 1  stored 0  labelwidth 40
//   FWOutlineView, ListBox  flags 104  iconsize h w (16 16 the default)
//   Popup         label "Text"  notitle  selected 2 (-1 the default)  notifyall
//                 labelwidth 40  entry "Text"   once per entry, in order
//   ColorSlider   type 0 (the ramp)  range 0 4 1 (whole numbers)  steps 100
//   GradientControl  rows 3  thin  markers 3506 3507 3508 3509
//   GraphControl  background 5000  plot l t r b (from the control's corner)
//                 color r g b a  options 1
//
// A record the statements cannot give back byte for byte is dumped raw.

#include "framework/window_layout_text.h"

void RegisterControlLayoutCodecs(FWLayoutCodecs& codecs);
