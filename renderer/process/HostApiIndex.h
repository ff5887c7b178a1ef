/*
 * Keeps the call list in one macro that each user expands with its own X, so numbers, names and
 * signatures cannot drift apart between the enum below and the table HostApiForwarding.h builds.
 * There the name finds the entry at compile time, the number goes into the call record, and each
 * signature letter decides how one argument is packed and whether it is copied back. The numbers
 * are what crosses between the two processes, so host and renderer must be built from the same
 * list, and renumbering an entry on one side alone makes the other answer a different function.
 */
#pragma once
// The numbers of the forwarded host-API calls ('CAPI'), shared by the host,
// which answers them, and the renderer process's forwarding exports, which
// pack them.  Each entry: number, the host function's name without "TW_",
// and its signature "result:arguments", one letter each:
//   result    i int32, u handle or u32, v none, p address (answered apart)
//   by value  h handle, i int32, u u32, b byte, s int16, w uint16, f float, d double
//   by place  t zero-terminated text, B byte buffer (its size is the next
//             argument, an &int), r rectangle (four int32), c three-byte colour,
//             I &int32, U &u32, y &byte, S &int16, W &uint16, F &float, D &double
// The numbers missing from the list are reserved: answered 0, calling nothing.
#include <cstdint>

// The upper end of the number range, not the highest entry: the list stops at 218, so 219 and 220
// are reserved in the same way as the gaps at 26, 27 and 36. A number within this limit therefore
// need not have an entry.
constexpr std::uint32_t kHostApiLastNumber = 220;
// Must equal the number of the GetResource entry in the list, since TW_GetResource packs its
// record by hand with this constant instead of going through the table. Its result letter is the p
// case: the 32-bit result word cannot carry the bytes, so they are read from the record 8 bytes
// after the place of argument 4, the size. With that place at offset 1000, they start at 1008.
constexpr std::uint32_t kHostApiGetResource = 152;

// A signature needs exactly one letter per parameter after the two characters of the result part,
// or the forwarding template does not compile: SetRect's "v:riiii" has 7 characters for 5
// parameters. B must be followed by I, because the packing reads the buffer's size from the next
// argument. In "v:hiBI" the buffer is argument 3 and its size argument 4; on return the size is
// copied first, then the text, bounded by the size given before the call. An entry alone does not
// make a call travel: SetEditTextInternational is listed, yet its proxy returns without sending.
#define HOST_API_CALLS(X) \
  X(0, GetAPIVersion, "i:") \
  X(1, PickColor, "i:tcc") \
  X(2, PickColorWithAlpha, "i:tcbcy") \
  X(3, GetControlID, "i:h") \
  X(4, SetControlID, "v:hi") \
  X(5, CountControls, "i:h") \
  X(6, FindControlByIndex, "u:hi") \
  X(7, FindControlByID, "u:hi") \
  X(8, InvalControl, "v:h") \
  X(9, GetControlDialog, "u:h") \
  X(10, GetControlType, "i:h") \
  X(11, GetControlBounds, "v:hr") \
  X(12, SetControlBounds, "v:hr") \
  X(13, SetControlDrawImmediate, "v:hi") \
  X(14, GetControlDrawImmediate, "i:h") \
  X(15, SetControlVisible, "v:hi") \
  X(16, GetControlVisible, "i:h") \
  X(17, GetControlEnable, "i:h") \
  X(18, SetControlEnable, "v:hi") \
  X(19, SetControlTitle, "v:ht") \
  X(20, GetControlTitleSize, "i:h") \
  X(21, GetControlTitle, "v:hBI") \
  X(22, GetControlValue, "i:h") \
  X(23, SetControlValue, "v:hi") \
  X(24, GetControlMax, "i:h") \
  X(25, SetControlMax, "v:hi") \
  X(28, SetKeyControl, "v:h") \
  X(29, GetKeyControl, "u:h") \
  X(30, SetEditTextString, "v:ht") \
  X(31, GetEditTextStringSize, "i:h") \
  X(32, GetEditTextString, "v:hBI") \
  X(33, SetEditTextSelection, "v:hii") \
  X(34, GetEditTextSelection, "v:hII") \
  X(35, SetEditTextInternational, "v:hi") \
  X(37, GetColorButtonColor, "v:hIIII") \
  X(38, SetColorButtonColor, "v:hiiii") \
  X(39, TrackMouseDown, "i:hII") \
  X(40, SetListString, "v:hit") \
  X(41, GetListStringSize, "i:hi") \
  X(42, GetListString, "v:hiBI") \
  X(43, SetListItemStyle, "v:hii") \
  X(44, GetListItemStyle, "i:hi") \
  X(45, GetListSelectedItem, "i:h") \
  X(46, SelectListItem, "v:hii") \
  X(47, IsListItemSelected, "i:hi") \
  X(48, CountListItems, "i:h") \
  X(49, InsertListItem, "v:hit") \
  X(50, RemoveListItem, "v:hi") \
  X(51, SetListFlags, "v:hi") \
  X(52, GetListFlags, "i:h") \
  X(58, MakeDialog, "u:hi") \
  X(59, DestroyDialog, "v:h") \
  X(60, SetDialogTitle, "v:ht") \
  X(61, MoveDialog, "v:hii") \
  X(62, GetDialogPosition, "v:hII") \
  X(65, ExecuteDialog, "i:h") \
  X(66, StopDialog, "v:hi") \
  X(68, GetDialogFrameOffset, "v:hII") \
  X(69, MakeDiskImage, "u:hui") \
  X(70, DestroyDiskImage, "v:h") \
  X(72, MakeContextForImageBuffer, "u:h") \
  X(73, MakeContextForDialog, "u:h") \
  X(74, DestroyContext, "v:h") \
  X(75, SetClip, "v:hr") \
  X(76, GetClip, "v:hr") \
  X(77, SetPenMode, "v:hi") \
  X(78, GetPenMode, "i:h") \
  X(79, MoveTo, "v:hii") \
  X(80, LineTo, "v:hii") \
  X(81, GetPenLocation, "v:hII") \
  X(82, SetForeColor, "v:hc") \
  X(83, GetForeColor, "v:hc") \
  X(84, SetBackColor, "v:hc") \
  X(85, GetBackColor, "v:hc") \
  X(86, FrameRect, "v:hr") \
  X(87, PaintRect, "v:hr") \
  X(88, EraseRect, "v:hr") \
  X(89, FrameOval, "v:hr") \
  X(90, PaintOval, "v:hr") \
  X(91, DrawImage, "v:hhrr") \
  X(92, CaptureImage, "v:hhrr") \
  X(93, SetTextSize, "v:hi") \
  X(94, GetTextSize, "i:h") \
  X(95, SetTextStyle, "v:hi") \
  X(96, GetTextStyle, "i:h") \
  X(97, MeasureText, "i:hti") \
  X(98, GetFontMetrics, "v:hIII") \
  X(99, DrawText, "v:hti") \
  X(100, DrawTextToFit, "v:htiii") \
  X(101, DrawTextInRect, "v:htir") \
  X(102, HiliteRect, "v:hrcc") \
  X(103, MakeDirectoryRef, "u:") \
  X(104, DestroyDirectoryRef, "v:h") \
  X(105, AppendDirectoryName, "v:ht") \
  X(106, RemoveLastDirectoryName, "v:h") \
  X(107, GetNumDirectoryNames, "i:h") \
  X(108, GetDirectoryNameSize, "i:hi") \
  X(109, GetDirectoryName, "v:hiBI") \
  X(110, GetDirectoryPathNameSize, "i:h") \
  X(111, GetDirectoryPathName, "v:hBI") \
  X(112, GetHomeDirectory, "u:") \
  X(113, GetPreferencesDirectory, "u:") \
  X(114, GetTemporaryDirectory, "u:") \
  X(115, SetHomePath, "v:t") \
  X(116, CreateDirectory, "i:h") \
  X(117, MakeEmptyFileRef, "u:") \
  X(118, MakeFileRef, "u:htut") \
  X(119, DestroyFileRef, "v:h") \
  X(120, GetFileDirectory, "u:h") \
  X(121, SetFileDirectory, "v:hh") \
  X(122, SetFileRefType, "v:hu") \
  X(123, GetFileRefType, "u:h") \
  X(124, SetFileRefExtension, "v:ht") \
  X(125, GetFileRefExtensionSize, "i:h") \
  X(126, GetFileRefExtension, "v:hBI") \
  X(127, SetFileName, "v:ht") \
  X(128, GetFileNameSize, "i:h") \
  X(129, GetFileName, "v:hBI") \
  X(130, GetFilePathNameSize, "i:h") \
  X(131, GetFilePathName, "v:hBI") \
  X(132, AskUserForNewFile, "u:t") \
  X(133, AskUserForExistingFile, "u:t") \
  X(134, DeleteFile, "i:h") \
  X(135, MakeImageBuffer, "u:r") \
  X(136, DestroyImageBuffer, "v:h") \
  X(137, GetBufferRowBytes, "i:h") \
  X(139, GetBufferBounds, "v:hr") \
  X(140, GetRectWidth, "i:r") \
  X(141, GetRectHeight, "i:r") \
  X(142, SetRect, "v:riiii") \
  X(143, IsRectEmpty, "i:r") \
  X(144, IsPtInRect, "i:rii") \
  X(145, UnionRects, "v:rrr") \
  X(146, IntersectRects, "i:rrr") \
  X(147, InsetRect, "v:rii") \
  X(148, OffsetRect, "v:rii") \
  X(149, AreRectsEqual, "i:rr") \
  X(150, OpenResourceFile, "u:h") \
  X(151, CloseResourceFile, "v:h") \
  X(152, GetResource, "p:huiI") \
  X(154, OpenFileStream, "u:hi") \
  X(155, CloseStream, "v:h") \
  X(156, SetStreamPosition, "i:hi") \
  X(157, GetStreamPosition, "i:h") \
  X(158, GetStreamSize, "i:h") \
  X(159, ReadStream, "i:hBI") \
  X(160, WriteStream, "i:hBI") \
  X(161, WriteUInt8, "i:hb") \
  X(162, WriteSInt16, "i:hs") \
  X(163, WriteUInt16, "i:hw") \
  X(164, WriteSInt32, "i:hi") \
  X(165, WriteUInt32, "i:hu") \
  X(166, WriteFloat32, "i:hf") \
  X(167, WriteFloat64, "i:hd") \
  X(168, ReadUInt8, "i:hy") \
  X(169, ReadSInt16, "i:hS") \
  X(170, ReadUInt16, "i:hW") \
  X(171, ReadSInt32, "i:hI") \
  X(172, ReadUInt32, "i:hU") \
  X(173, ReadFloat32, "i:hF") \
  X(174, ReadFloat64, "i:hD") \
  X(178, MakeTimer, "u:") \
  X(179, DestroyTimer, "v:h") \
  X(183, StartPeriodicTimer, "v:hi") \
  X(184, StartOneShotTimer, "v:hi") \
  X(185, StopTimer, "v:h") \
  X(188, BeginGLDrawing, "i:h") \
  X(189, EndGLDrawing, "v:h") \
  X(190, WindowToGL, "v:hII") \
  X(191, GLToWindow, "v:hII") \
  X(192, GetNumTabPanels, "i:h") \
  X(193, GetCurrentTabPanel, "i:h") \
  X(194, SetCurrentTabPanel, "v:hi") \
  X(195, GetDialogSize, "v:hII") \
  X(196, SetDialogSize, "v:hii") \
  X(197, GetMonitorBounds, "v:r") \
  X(199, GetControlImageID, "i:h") \
  X(200, SetControlImageID, "v:hi") \
  X(201, MakeCursor, "u:i") \
  X(202, DestroyCursor, "v:h") \
  X(203, SetCursor, "v:h") \
  X(206, GetPushButtonLayout, "v:hII") \
  X(207, SetPushButtonLayout, "v:hii") \
  X(208, SetListItemFlags, "v:hiii") \
  X(209, GetListItemFlags, "i:hi") \
  X(210, SetListItemIcon, "v:hih") \
  X(211, SetListIcon, "v:hih") \
  X(212, InsertListItemEx, "v:hitiiih") \
  X(213, GetListItemID, "i:hi") \
  X(214, GetListHitInfo, "v:hIIII") \
  X(215, ScrollList2Item, "v:hi") \
  X(216, PopupMenuTrack, "i:hiiiII") \
  X(217, ShowDialogModeless, "v:h") \
  X(218, HideDialogModeless, "v:h")

// These values are call numbers, not positions in the table built from the same list. The gaps
// make the two differ: SetKeyControl is number 28 but sits at index 26, so an index from
// FindHostCall must not be compared with these. The compiler rejects a name listed twice, but two
// entries sharing a number pass here unnoticed.
enum HostApiIndex : std::uint32_t {
// The signature is dropped here and only the number is kept, so GetPenMode becomes
// kHostApi_GetPenMode = 78. Changing an entry's letters leaves this enum as it is, while the
// packing of its arguments changes.
#define HOST_API_INDEX(number, name, signature) kHostApi_##name = number,
  HOST_API_CALLS(HOST_API_INDEX)
#undef HOST_API_INDEX
};
