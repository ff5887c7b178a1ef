/*
 * Declares the call interface between a host program and its plug-ins for both C and C++, with one
 * macro list as the source of every function. Code that uses the list passes a macro X, which
 * receives each function's result type, bare name, parameters, arguments and failure value; the
 * last lines do this to produce the prototypes. A plug-in obtains handles from some calls, passes
 * them to others and registers callbacks through setter functions. The rows name the handle,
 * struct and callback types, so those have to be declared before the list is expanded.
 */
#pragma once
// The host API: plain C functions named "TW_..." that the programs export
// and plug-ins find by name (the kit's binding).  The host's definitions and
// the kit's forwarders are both made from the list below, so their
// signatures cannot drift apart.
//
// Handles are opaque pointer types whose value is a 32-bit id of the host's
// handle table, never an address; 0 is null.  An unknown, freed or other
// kind of handle counts as null.  Integers, enumerations and booleans are
// int32_t; strings are UTF-8 and NUL-terminated; every text the host hands
// out is copied into the caller's buffer with an in/out length (the length
// of the buffer in, the bytes written with the terminator out).  Failures are
// answered (0, null, -1 or -2 as each function says), never thrown.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The struct tag is never completed here, so a plug-in can pass the pointer around, but the
// compiler rejects dereferencing it. Each handle kind has a tag of its own, which lets the
// compiler catch a file passed where a directory is wanted. Directory handles come from
// MakeDirectoryRef, from the home, preferences and temporary directory calls and from
// GetFileDirectory; DestroyDirectoryRef is the release call for this kind.
typedef struct TW_DirectoryRec* TW_DirectoryRef;
// A file reference combines a directory, a name, a 32-bit type and an extension, and each part has
// its own setter and getter. Opening is a separate step: OpenFileStream and OpenResourceFile take
// the reference and answer another handle with its own close call. LoadImageBuffer is the
// exception among the calls that take a file, since it wants a pointer to this handle and not the
// handle itself.
typedef struct TW_FileRec* TW_FileRef;
// OpenResourceFile makes this handle from a file reference. GetResource, MakeDialog and
// MakeDiskImage need it together with an id, while MakeCursor and PopupMenuTrack work from an id
// with no file named. GetResource answers a plain data pointer instead of a handle, and that
// pointer goes back through ReleaseResource, which is not told the file it came from.
typedef struct TW_ResourceFileRec* TW_ResourceFileRef;
// Positions and sizes are int32_t, so the largest that can be expressed is 2147483647, one byte
// short of 2 GiB. GetStreamPosition and GetStreamSize fail with -1 because 0 is a real answer: the
// start of a stream, or the size of an empty one. The typed reads deliver their value through the
// out pointer and keep the result for status, so the status has to be checked before the value is
// used.
typedef struct TW_StreamRec* TW_Stream;
// A context draws into a dialog or into an image buffer, depending on which of the two Make calls
// produced it; the drawing calls are the same for both. It carries state between calls: clip, pen
// mode and location, fore and back colour, text size and style. Each of these can be read as well
// as set, so code that borrows a context can save a value, change it and put it back.
typedef struct TW_ContextRec* TW_Context;
// A dialog is run with ExecuteDialog, which has a result, or shown with ShowDialogModeless, which
// has none; a modeless dialog therefore reports to the plug-in through its callbacks. The dialog
// callbacks identify the dialog by this handle alone, so state that belongs to one dialog is
// attached with SetDialogExtraData and fetched again with GetDialogExtraData.
typedef struct TW_DialogRec* TW_Dialog;
// One type covers buttons, edit texts, lists, tab panels, user controls, graphs and OpenGL views,
// so the compiler cannot catch a list passed to an edit-text call; GetControlType tells them apart
// at run time. The list has no call that makes or destroys a control. They belong to a dialog and
// are looked up in it by index or by ID, or arrive as a callback's argument.
typedef struct TW_ControlRec* TW_Control;
// The handle is an id, so pixels are reached through GetBufferBaseAddress. Code that walks the
// pixels should step from row to row by GetBufferRowBytes instead of working the step out from the
// width, because a row may be longer than its visible pixels. A buffer can be a source for
// DrawImage, the target of CaptureImage, or a drawing surface through MakeContextForImageBuffer.
typedef struct TW_ImageBufferRec* TW_ImageBuffer;
// A disk image is picked by resource file, kind and id, and cannot be handed to the drawing calls
// directly. GetDiskImageBuffer answers the TW_ImageBuffer that DrawImage accepts. The two are
// different handle types with separate destroy calls, DestroyDiskImage for this one and
// DestroyImageBuffer for a buffer.
typedef struct TW_DiskImageRec* TW_DiskImageRef;
// A cursor is made from an id alone. SetCursor has no result and the list has no call that reads
// the current cursor, so a plug-in that wants to return to an earlier one must keep that handle
// itself.
typedef struct TW_CursorRec* TW_Cursor;
// MakeTimer takes neither a callback nor an interval. The callback comes from SetTimerFunction,
// and the interval from StartPeriodicTimer or StartOneShotTimer, whichever starts it. Set the
// function and the extra data before the start call, so that the first tick already finds both.
typedef struct TW_TimerRec* TW_Timer;

// One plug-in word, kept for dialogs, controls, timers and list rows and
// handed back unchanged: wide enough for a pointer.
typedef intptr_t TW_ExtraData;

// Left, top, right, bottom; right and bottom exclusive.
typedef struct TW_Rect {
  // With right and bottom exclusive, the width is right minus left and the height bottom minus
  // top: 10, 20, 110, 70 is 100 wide and 50 high, and its last pixel is at column 109, row 69.
  // Rectangles that only touch, such as columns 0 to 10 and 10 to 20, have no pixel in common.
  // Four int32_t members leave no padding, so the struct is 16 bytes on both sides of the
  // interface.
  int32_t left, top, right, bottom;
} TW_Rect;

// Three bytes in memory: blue, green, red.
typedef struct TW_Color {
  // An initializer has to be written blue first: {0, 0, 255} is pure red. Three single-byte
  // members need no padding, so an array of n colours takes 3n bytes and cannot be laid over
  // 32-bit pixels. There is no alpha member; PickColorWithAlpha passes alpha beside the colour,
  // and the colour-button calls use separate int32_t values in the order red, green, blue, alpha.
  uint8_t blue, green, red;
} TW_Color;

// TW_Modifiers bits: 1 Shift, 2 and 16 the context modifier (right button
// or F1), 4 Control, 8 Alt.
enum { kTW_ShiftKey = 1, kTW_ContextKey = 2, kTW_ControlKey = 4, kTW_AltKey = 8, kTW_ContextKeyToo = 16 };

// Callbacks the host calls on its user-interface thread; results marked
// "ignored" are not read.
typedef int32_t (*TW_DialogHitProc)(TW_Dialog dialog);                                      // ignored
// Registered once for a dialog, so the filter is told the dialog but not the control;
// GetKeyControl can supply that. The modifiers are bits that may be combined, so test them with a
// mask and not for equality: Shift with Control is 1 + 4 = 5. For the context modifier the mask is
// 2 + 16 = 18. Answer 0 for each key the filter has no use for, since a non-zero answer claims the
// key.
typedef int32_t (*TW_KeyFilterProc)(TW_Dialog dialog, int32_t character, int32_t modifiers);  // non-zero: taken
// Unlike the hit callback, this one has its answer read, so each path needs a deliberate result: a
// stray 0 refuses to let the dialog end. Only the dialog is passed, so the function fetches the
// fields it checks itself, for example with FindControlByID followed by GetEditTextString.
typedef int32_t (*TW_ValidateProc)(TW_Dialog dialog);                                       // non-zero: may end
// Registered for a single control with SetControlHitFunction, where TW_DialogHitProc is registered
// for a whole dialog. One function may serve several controls and tell them apart by GetControlID;
// GetControlDialog leads from the control to its dialog, and GetControlExtraData to the word the
// plug-in attached to it.
typedef int32_t (*TW_ControlHitProc)(TW_Control control, TW_Context context);               // ignored
// Belongs to lists only and is set with SetListDoubleClickFunction, separately from the hit
// function. A row number is a position, so one that is kept past an insertion or a removal may
// name a different row. InsertListItemEx lets a row carry an id and a data word for identifying it
// over a longer time.
typedef int32_t (*TW_ListDoubleClickProc)(TW_Control list, int32_t row, TW_Context context);  // ignored
// The callback is not told which row moved or where to. To learn the new order it has to walk the
// list, with CountListItems for the length and GetListItemID for each row. Row numbers the plug-in
// stored before the reorder may now point at other rows.
typedef int32_t (*TW_ListReorderProc)(TW_Control list, TW_Context context);                 // ignored
// The sense is the reverse of TW_KeyFilterProc: there non-zero takes the key away, here it lets
// the character in, so one function cannot serve as both without inverting its answer. It sees a
// single character and not the finished text. A rule on the whole value, such as a number from 1
// to 100, therefore belongs in the dialog's validate function.
typedef int32_t (*TW_EditFilterProc)(TW_Control control, int32_t character);                // non-zero: accept
// No rectangle is passed, so the function asks GetControlBounds for the area it has to fill,
// whereas TW_GraphBackgroundProc is given its frame. When the plug-in's data changes, it should
// call InvalControl instead of this function, because the context to draw into comes from the
// host.
typedef int32_t (*TW_UserDrawProc)(TW_Control control, TW_Context context);                 // ignored
// Non-zero: the press counts as a use of the control.
typedef int32_t (*TW_UserClickProc)(TW_Control control, TW_Context context, int32_t modifiers, int32_t h,
                                    int32_t v);
// Phase 1 enter, 2 move, 4 leave; ignored.
typedef int32_t (*TW_UserMouseProc)(TW_Control control, TW_Context context, int32_t modifiers, int32_t h,
                                    int32_t v, int32_t phase);
// Draws a graph control's background before its curve; the rectangle is the
// control's frame.  Ignored.
typedef int32_t (*TW_GraphBackgroundProc)(TW_Control control, TW_Context context, const TW_Rect* frame);
// There is no TW_Context among the parameters, because the view is drawn with OpenGL and not with
// the drawing-context calls. SetGLDrawFunction answers a value of this same type, unlike
// SetUserControlDraw, which answers nothing. BeginGLDrawing and EndGLDrawing form the pair around
// OpenGL work on a view, and the first has a result to check before drawing.
typedef int32_t (*TW_GLDrawProc)(TW_Control view);                                                // ignored
// It has the parameters of TW_UserClickProc without the context. A function written for one must
// not be cast and registered as the other, since the arguments after the first would be read from
// the wrong places. WindowToGL and GLToWindow convert a point in place through their pointers, so
// keep a copy of h and v when the original position is still needed.
typedef int32_t (*TW_GLClickProc)(TW_Control view, int32_t modifiers, int32_t h, int32_t v);        // non-zero: used
// The counterpart of TW_UserMouseProc for an OpenGL view, again without a context. The phase is an
// argument of its own and not part of the modifiers: the number 1 is entering in one and the Shift
// key in the other. Anything the plug-in switches on when the pointer enters should be switched
// off when it leaves.
typedef int32_t (*TW_GLMouseProc)(TW_Control view, int32_t modifiers, int32_t h, int32_t v, int32_t phase);
// Because the result is not read, a callback cannot end a periodic timer by what it returns; it
// calls StopTimer with the handle it was given. It runs on the user-interface thread, so long work
// here holds up the host's windows. Timers that share one function are told apart through
// GetTimerExtraData.
typedef int32_t (*TW_TimerProc)(TW_Timer timer);  // ignored

#ifdef __cplusplus
}
#endif

// TW_HOST_API_FUNCTIONS(X): every exported name, by family, as
//   X(result, name without "TW_", (parameters), (arguments), failure value)
// where the failure value is what a forwarder answers when the host lacks
// the name (empty for functions without a result).  The gradient and graph
// requests answer selectors of their own and stand apart.
#define TW_HOST_API_FUNCTIONS(X) TW_HOST_API_DEFINED_FUNCTIONS(X) TW_HOST_API_CONTROL_REQUESTS(X)

// Parameters and arguments keep their own parentheses, so each list passes through X as one macro
// argument despite its commas. For AppendDirectoryName, X can form a declaration with
// (TW_DirectoryRef directory, const char* name) and a call with (directory, name). Argument names
// must therefore match the parameter names and their order. A failure value may name a parameter:
// SetRect gives rect, so the caller still gets its own pointer back. Comments between rows must
// use the block form, because the backslashes join all rows into one line and a line comment would
// swallow the rest.
#define TW_HOST_API_DEFINED_FUNCTIONS(X)                                                                           \
  X(int32_t, GetAPIVersion, (void), (), 0)                                                                         \
  /* directories */                                                                                                \
  X(TW_DirectoryRef, MakeDirectoryRef, (void), (), 0)                                                              \
  X(void, DestroyDirectoryRef, (TW_DirectoryRef directory), (directory), )                                         \
  X(TW_DirectoryRef, GetHomeDirectory, (void), (), 0)                                                              \
  X(int32_t, SetHomePath, (const char* path), (path), 0)                                                           \
  X(TW_DirectoryRef, GetPreferencesDirectory, (void), (), 0)                                                       \
  X(TW_DirectoryRef, GetTemporaryDirectory, (void), (), 0)                                                         \
  X(int32_t, AppendDirectoryName, (TW_DirectoryRef directory, const char* name), (directory, name), -1)            \
  X(void, RemoveLastDirectoryName, (TW_DirectoryRef directory), (directory), )                                     \
  X(int32_t, GetNumDirectoryNames, (TW_DirectoryRef directory), (directory), 0)                                    \
  X(int32_t, GetDirectoryNameSize, (TW_DirectoryRef directory, int32_t index), (directory, index), 0)              \
  X(void, GetDirectoryName, (TW_DirectoryRef directory, int32_t index, char* buffer, int32_t* length),             \
    (directory, index, buffer, length), )                                                                          \
  X(int32_t, GetDirectoryPathNameSize, (TW_DirectoryRef directory), (directory), 0)                                \
  X(void, GetDirectoryPathName, (TW_DirectoryRef directory, char* buffer, int32_t* length),                        \
    (directory, buffer, length), )                                                                                 \
  X(int32_t, CreateDirectory, (TW_DirectoryRef directory), (directory), -1)                                        \
  /* file references */                                                                                            \
  X(TW_FileRef, MakeFileRef, (TW_DirectoryRef directory, const char* name, uint32_t type, const char* extension),  \
    (directory, name, type, extension), 0)                                                                         \
  X(TW_FileRef, MakeEmptyFileRef, (void), (), 0)                                                                   \
  X(void, DestroyFileRef, (TW_FileRef file), (file), )                                                             \
  X(TW_DirectoryRef, GetFileDirectory, (TW_FileRef file), (file), 0)                                               \
  X(int32_t, SetFileDirectory, (TW_FileRef file, TW_DirectoryRef directory), (file, directory), -1)                \
  X(int32_t, SetFileRefType, (TW_FileRef file, uint32_t type), (file, type), -1)                                   \
  X(uint32_t, GetFileRefType, (TW_FileRef file), (file), 0)                                                        \
  X(int32_t, SetFileRefExtension, (TW_FileRef file, const char* extension), (file, extension), -1)                 \
  X(int32_t, GetFileRefExtensionSize, (TW_FileRef file), (file), 0)                                                \
  X(void, GetFileRefExtension, (TW_FileRef file, char* buffer, int32_t* length), (file, buffer, length), )         \
  X(int32_t, SetFileName, (TW_FileRef file, const char* name), (file, name), -1)                                   \
  X(int32_t, GetFileNameSize, (TW_FileRef file), (file), 0)                                                        \
  X(void, GetFileName, (TW_FileRef file, char* buffer, int32_t* length), (file, buffer, length), )                 \
  X(int32_t, GetFilePathNameSize, (TW_FileRef file), (file), 0)                                                    \
  X(void, GetFilePathName, (TW_FileRef file, char* buffer, int32_t* length), (file, buffer, length), )             \
  X(int32_t, DeleteFile, (TW_FileRef file), (file), -1)                                                            \
  X(TW_FileRef, AskUserForNewFile, (const char* defaultName), (defaultName), 0)                                    \
  X(TW_FileRef, AskUserForExistingFile, (const char* prompt), (prompt), 0)                                         \
  X(int32_t, FileRefToFSSpec, (TW_FileRef file, void* spec), (file, spec), -1)                                     \
  /* rectangles */                                                                                                 \
  X(TW_Rect*, SetRect, (TW_Rect * rect, int32_t left, int32_t top, int32_t right, int32_t bottom),                 \
    (rect, left, top, right, bottom), rect)                                                                        \
  X(int32_t, GetRectWidth, (const TW_Rect* rect), (rect), 0)                                                       \
  X(int32_t, GetRectHeight, (const TW_Rect* rect), (rect), 0)                                                      \
  X(int32_t, IsRectEmpty, (const TW_Rect* rect), (rect), 0)                                                        \
  X(int32_t, IsPtInRect, (const TW_Rect* rect, int32_t h, int32_t v), (rect, h, v), 0)                             \
  X(TW_Rect*, InsetRect, (TW_Rect * rect, int32_t dh, int32_t dv), (rect, dh, dv), rect)                           \
  X(TW_Rect*, OffsetRect, (TW_Rect * rect, int32_t dh, int32_t dv), (rect, dh, dv), rect)                          \
  X(int32_t, AreRectsEqual, (const TW_Rect* a, const TW_Rect* b), (a, b), 0)                                       \
  X(void, UnionRects, (const TW_Rect* a, const TW_Rect* b, TW_Rect* out), (a, b, out), )                           \
  X(int32_t, IntersectRects, (const TW_Rect* a, const TW_Rect* b, TW_Rect* out), (a, b, out), 0)                   \
  /* drawing contexts */                                                                                           \
  X(TW_Context, MakeContextForDialog, (TW_Dialog dialog), (dialog), 0)                                             \
  X(TW_Context, MakeContextForImageBuffer, (TW_ImageBuffer buffer), (buffer), 0)                                   \
  X(void, DestroyContext, (TW_Context context), (context), )                                                       \
  X(void, SetClip, (TW_Context context, const TW_Rect* rect), (context, rect), )                                   \
  X(void, GetClip, (TW_Context context, TW_Rect* out), (context, out), )                                           \
  X(void, SetPenMode, (TW_Context context, int32_t mode), (context, mode), )                                       \
  X(int32_t, GetPenMode, (TW_Context context), (context), 0)                                                       \
  X(void, MoveTo, (TW_Context context, int32_t h, int32_t v), (context, h, v), )                                   \
  X(void, LineTo, (TW_Context context, int32_t h, int32_t v), (context, h, v), )                                   \
  X(void, GetPenLocation, (TW_Context context, int32_t* h, int32_t* v), (context, h, v), )                         \
  X(void, SetForeColor, (TW_Context context, const TW_Color* color), (context, color), )                           \
  X(void, GetForeColor, (TW_Context context, TW_Color* out), (context, out), )                                     \
  X(void, SetBackColor, (TW_Context context, const TW_Color* color), (context, color), )                           \
  X(void, GetBackColor, (TW_Context context, TW_Color* out), (context, out), )                                     \
  X(void, FrameRect, (TW_Context context, const TW_Rect* rect), (context, rect), )                                 \
  X(void, PaintRect, (TW_Context context, const TW_Rect* rect), (context, rect), )                                 \
  X(void, EraseRect, (TW_Context context, const TW_Rect* rect), (context, rect), )                                 \
  X(void, FrameOval, (TW_Context context, const TW_Rect* rect), (context, rect), )                                 \
  X(void, PaintOval, (TW_Context context, const TW_Rect* rect), (context, rect), )                                 \
  X(void, HiliteRect, (TW_Context context, const TW_Rect* rect, const TW_Color* a, const TW_Color* b),             \
    (context, rect, a, b), )                                                                                       \
  X(void, DrawImage, (TW_Context context, TW_ImageBuffer buffer, const TW_Rect* source, const TW_Rect* destination), \
    (context, buffer, source, destination), )                                                                      \
  X(void, CaptureImage,                                                                                            \
    (TW_Context context, TW_ImageBuffer buffer, const TW_Rect* source, const TW_Rect* destination),                \
    (context, buffer, source, destination), )                                                                      \
  X(void, SetTextSize, (TW_Context context, int32_t size), (context, size), )                                      \
  X(int32_t, GetTextSize, (TW_Context context), (context), 0)                                                      \
  X(void, SetTextStyle, (TW_Context context, int32_t style), (context, style), )                                   \
  X(int32_t, GetTextStyle, (TW_Context context), (context), 0)                                                     \
  X(int32_t, MeasureText, (TW_Context context, const char* text, int32_t count), (context, text, count), 0)        \
  X(void, GetFontMetrics, (TW_Context context, int32_t* ascent, int32_t* descent, int32_t* leading),               \
    (context, ascent, descent, leading), )                                                                         \
  X(void, DrawText, (TW_Context context, const char* text, int32_t count), (context, text, count), )               \
  X(void, DrawTextToFit, (TW_Context context, const char* text, int32_t count, int32_t width, int32_t flag),       \
    (context, text, count, width, flag), )                                                                         \
  X(void, DrawTextInRect, (TW_Context context, const char* text, int32_t count, const TW_Rect* rect),              \
    (context, text, count, rect), )                                                                                \
  /* resource files */                                                                                             \
  X(TW_ResourceFileRef, OpenResourceFile, (TW_FileRef file), (file), 0)                                            \
  X(void, CloseResourceFile, (TW_ResourceFileRef file), (file), )                                                  \
  X(void*, GetResource, (TW_ResourceFileRef file, uint32_t type, int32_t id, int32_t* size),                       \
    (file, type, id, size), 0)                                                                                     \
  X(int32_t, ReleaseResource, (void* data), (data), 0)                                                             \
  /* streams */                                                                                                    \
  X(TW_Stream, OpenFileStream, (TW_FileRef file, int32_t mode), (file, mode), 0)                                   \
  X(void, CloseStream, (TW_Stream stream), (stream), )                                                             \
  X(int32_t, SetStreamPosition, (TW_Stream stream, int32_t position), (stream, position), -1)                      \
  X(int32_t, GetStreamPosition, (TW_Stream stream), (stream), -1)                                                  \
  X(int32_t, GetStreamSize, (TW_Stream stream), (stream), -1)                                                      \
  X(int32_t, ReadStream, (TW_Stream stream, void* buffer, int32_t* count), (stream, buffer, count), -1)            \
  X(int32_t, WriteStream, (TW_Stream stream, const void* buffer, int32_t* count), (stream, buffer, count), -1)      \
  X(int32_t, ReadUInt8, (TW_Stream stream, uint8_t* out), (stream, out), -1)                                       \
  X(int32_t, ReadSInt16, (TW_Stream stream, int16_t* out), (stream, out), -1)                                      \
  X(int32_t, ReadUInt16, (TW_Stream stream, uint16_t* out), (stream, out), -1)                                     \
  X(int32_t, ReadSInt32, (TW_Stream stream, int32_t* out), (stream, out), -1)                                      \
  X(int32_t, ReadUInt32, (TW_Stream stream, uint32_t* out), (stream, out), -1)                                     \
  X(int32_t, ReadFloat32, (TW_Stream stream, float* out), (stream, out), -1)                                       \
  X(int32_t, ReadFloat64, (TW_Stream stream, double* out), (stream, out), -1)                                      \
  X(int32_t, WriteUInt8, (TW_Stream stream, uint32_t value), (stream, value), -1)                                  \
  X(int32_t, WriteSInt16, (TW_Stream stream, int32_t value), (stream, value), -1)                                  \
  X(int32_t, WriteUInt16, (TW_Stream stream, uint32_t value), (stream, value), -1)                                 \
  X(int32_t, WriteSInt32, (TW_Stream stream, int32_t value), (stream, value), -1)                                  \
  X(int32_t, WriteUInt32, (TW_Stream stream, uint32_t value), (stream, value), -1)                                 \
  X(int32_t, WriteFloat32, (TW_Stream stream, float value), (stream, value), -1)                                   \
  X(int32_t, WriteFloat64, (TW_Stream stream, double value), (stream, value), -1)                                  \
  /* dialogs */                                                                                                    \
  X(TW_Dialog, MakeDialog, (TW_ResourceFileRef file, int32_t id), (file, id), 0)                                   \
  X(void, DestroyDialog, (TW_Dialog dialog), (dialog), )                                                           \
  X(int32_t, ExecuteDialog, (TW_Dialog dialog), (dialog), 0)                                                       \
  X(void, StopDialog, (TW_Dialog dialog, int32_t ok), (dialog, ok), )                                              \
  X(void, ShowDialogModeless, (TW_Dialog dialog), (dialog), )                                                      \
  X(void, HideDialogModeless, (TW_Dialog dialog), (dialog), )                                                      \
  X(void, MoveDialog, (TW_Dialog dialog, int32_t h, int32_t v), (dialog, h, v), )                                  \
  X(void, GetDialogPosition, (TW_Dialog dialog, int32_t* h, int32_t* v), (dialog, h, v), )                         \
  X(void, GetDialogSize, (TW_Dialog dialog, int32_t* width, int32_t* height), (dialog, width, height), )           \
  X(void, SetDialogSize, (TW_Dialog dialog, int32_t width, int32_t height), (dialog, width, height), )             \
  X(void, GetDialogFrameOffset, (TW_Dialog dialog, int32_t* h, int32_t* v), (dialog, h, v), )                      \
  X(void, SetDialogTitle, (TW_Dialog dialog, const char* title), (dialog, title), )                                \
  X(TW_ExtraData, GetDialogExtraData, (TW_Dialog dialog), (dialog), 0)                                             \
  X(void, SetDialogExtraData, (TW_Dialog dialog, TW_ExtraData data), (dialog, data), )                             \
  X(void, SetDialogHitFunction, (TW_Dialog dialog, TW_DialogHitProc function), (dialog, function), )               \
  X(void, SetDialogKeyFilterFunction, (TW_Dialog dialog, TW_KeyFilterProc function), (dialog, function), )         \
  X(void, SetDialogValidateFunction, (TW_Dialog dialog, TW_ValidateProc function), (dialog, function), )           \
  X(TW_Rect*, GetMonitorBounds, (TW_Rect * out), (out), out)                                                       \
  X(int32_t, DialogToWindowPtr, (TW_Dialog dialog, void** port), (dialog, port), -1)                               \
  X(int32_t, PickColor, (const char* prompt, const TW_Color* color, TW_Color* out), (prompt, color, out), 0)       \
  X(int32_t, PickColorWithAlpha,                                                                                   \
    (const char* prompt, const TW_Color* color, int32_t alpha, TW_Color* out, uint8_t* alphaOut),                  \
    (prompt, color, alpha, out, alphaOut), 0)                                                                      \
  /* controls */                                                                                                   \
  X(int32_t, CountControls, (TW_Dialog dialog), (dialog), 0)                                                       \
  X(TW_Control, FindControlByIndex, (TW_Dialog dialog, int32_t index), (dialog, index), 0)                         \
  X(TW_Control, FindControlByID, (TW_Dialog dialog, int32_t id), (dialog, id), 0)                                  \
  X(int32_t, GetControlID, (TW_Control control), (control), -1)                                                    \
  X(void, SetControlID, (TW_Control control, int32_t id), (control, id), )                                         \
  X(int32_t, GetControlType, (TW_Control control), (control), 0)                                                   \
  X(TW_Dialog, GetControlDialog, (TW_Control control), (control), 0)                                               \
  X(void, InvalControl, (TW_Control control), (control), )                                                         \
  X(void, GetControlBounds, (TW_Control control, TW_Rect* out), (control, out), )                                  \
  X(void, SetControlBounds, (TW_Control control, const TW_Rect* rect), (control, rect), )                          \
  X(int32_t, GetControlVisible, (TW_Control control), (control), 0)                                                \
  X(void, SetControlVisible, (TW_Control control, int32_t visible), (control, visible), )                          \
  X(int32_t, GetControlEnable, (TW_Control control), (control), 0)                                                 \
  X(void, SetControlEnable, (TW_Control control, int32_t enable), (control, enable), )                             \
  X(int32_t, GetControlTitleSize, (TW_Control control), (control), 0)                                              \
  X(void, GetControlTitle, (TW_Control control, char* buffer, int32_t* length), (control, buffer, length), )       \
  X(void, SetControlTitle, (TW_Control control, const char* title), (control, title), )                            \
  X(int32_t, GetControlValue, (TW_Control control), (control), 0)                                                  \
  X(void, SetControlValue, (TW_Control control, int32_t value), (control, value), )                                \
  X(int32_t, GetControlMax, (TW_Control control), (control), 0)                                                    \
  X(void, SetControlMax, (TW_Control control, int32_t maximum), (control, maximum), )                              \
  X(int32_t, GetControlImageID, (TW_Control control), (control), 0)                                                \
  X(void, SetControlImageID, (TW_Control control, int32_t id), (control, id), )                                    \
  X(TW_ExtraData, GetControlExtraData, (TW_Control control), (control), 0)                                         \
  X(void, SetControlExtraData, (TW_Control control, TW_ExtraData data), (control, data), )                         \
  X(void, SetControlHitFunction, (TW_Control control, TW_ControlHitProc function), (control, function), )          \
  X(TW_Control, GetKeyControl, (TW_Dialog dialog), (dialog), 0)                                                    \
  X(void, SetKeyControl, (TW_Control control), (control), )                                                        \
  X(int32_t, GetControlDrawImmediate, (TW_Control control), (control), 0)                                          \
  X(void, SetControlDrawImmediate, (TW_Control control, int32_t on), (control, on), )                              \
  X(int32_t, TrackMouseDown, (TW_Control control, int32_t* h, int32_t* v), (control, h, v), 0)                     \
  X(void, GetPushButtonLayout, (TW_Control button, int32_t* alignment, int32_t* arrangement),                      \
    (button, alignment, arrangement), )                                                                            \
  X(void, SetPushButtonLayout, (TW_Control button, int32_t alignment, int32_t arrangement),                        \
    (button, alignment, arrangement), )                                                                            \
  X(int32_t, GetEditTextStringSize, (TW_Control control), (control), 0)                                            \
  X(void, GetEditTextString, (TW_Control control, char* buffer, int32_t* length), (control, buffer, length), )     \
  X(void, SetEditTextString, (TW_Control control, const char* text), (control, text), )                            \
  X(void, GetEditTextSelection, (TW_Control control, int32_t* start, int32_t* end), (control, start, end), )       \
  X(void, SetEditTextSelection, (TW_Control control, int32_t start, int32_t end), (control, start, end), )         \
  X(void, SetEditTextInternational, (TW_Control control, int32_t on), (control, on), )                             \
  X(void, SetEditTextFilter, (TW_Control control, int32_t kind, TW_EditFilterProc function),                       \
    (control, kind, function), )                                                                                   \
  X(void, GetColorButtonColor, (TW_Control button, int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha),   \
    (button, red, green, blue, alpha), )                                                                           \
  X(void, SetColorButtonColor, (TW_Control button, int32_t red, int32_t green, int32_t blue, int32_t alpha),       \
    (button, red, green, blue, alpha), )                                                                           \
  X(int32_t, GetNumTabPanels, (TW_Control control), (control), 0)                                                  \
  X(int32_t, GetCurrentTabPanel, (TW_Control control), (control), 0)                                               \
  X(void, SetCurrentTabPanel, (TW_Control control, int32_t index), (control, index), )                             \
  X(void, SetUserControlDraw, (TW_Control control, TW_UserDrawProc function), (control, function), )               \
  X(void, SetUserControlClick, (TW_Control control, TW_UserClickProc function), (control, function), )             \
  X(void, SetUserControlMouseMoved, (TW_Control control, TW_UserMouseProc function), (control, function), )        \
  X(int32_t, PopupMenuTrack,                                                                                       \
    (TW_Dialog dialog, int32_t menuId, int32_t initial, int32_t marked, int16_t* h, int16_t* v),                   \
    (dialog, menuId, initial, marked, h, v), 0)                                                                    \
  /* lists */                                                                                                      \
  X(int32_t, CountListItems, (TW_Control list), (list), 0)                                                         \
  X(void, InsertListItem, (TW_Control list, int32_t index, const char* text), (list, index, text), )               \
  X(int32_t, InsertListItemEx,                                                                                     \
    (TW_Control list, int32_t index, const char* text, int32_t id, int32_t flags, int32_t style,                   \
     TW_ExtraData data),                                                                                           \
    (list, index, text, id, flags, style, data), 0)                                                                \
  X(void, RemoveListItem, (TW_Control list, int32_t row), (list, row), )                                           \
  X(int32_t, GetListStringSize, (TW_Control list, int32_t row), (list, row), 0)                                    \
  X(void, GetListString, (TW_Control list, int32_t row, char* buffer, int32_t* length),                            \
    (list, row, buffer, length), )                                                                                 \
  X(void, SetListString, (TW_Control list, int32_t row, const char* text), (list, row, text), )                    \
  X(int32_t, GetListItemID, (TW_Control list, int32_t row), (list, row), -1)                                       \
  X(int32_t, GetListItemStyle, (TW_Control list, int32_t row), (list, row), 0)                                     \
  X(void, SetListItemStyle, (TW_Control list, int32_t row, int32_t style), (list, row, style), )                   \
  X(int32_t, GetListItemFlags, (TW_Control list, int32_t row), (list, row), 0)                                     \
  X(void, SetListItemFlags, (TW_Control list, int32_t row, int32_t flags, int32_t mask), (list, row, flags, mask), ) \
  X(void, SetListItemIcon, (TW_Control list, int32_t row, TW_ImageBuffer image), (list, row, image), )             \
  X(void, SetListIcon, (TW_Control list, int32_t selector, TW_ImageBuffer image), (list, selector, image), )       \
  X(int32_t, GetListFlags, (TW_Control list), (list), 0)                                                           \
  X(void, SetListFlags, (TW_Control list, int32_t flags), (list, flags), )                                         \
  X(int32_t, GetListSelectedItem, (TW_Control list), (list), -1)                                                   \
  X(void, SelectListItem, (TW_Control list, int32_t row, int32_t select), (list, row, select), )                   \
  X(int32_t, IsListItemSelected, (TW_Control list, int32_t row), (list, row), 0)                                   \
  X(int32_t, ScrollList2Item, (TW_Control list, int32_t row), (list, row), 0)                                      \
  X(int32_t, GetListHitInfo, (TW_Control list, int32_t* row, int32_t* action, int32_t* h, int32_t* v),             \
    (list, row, action, h, v), 0)                                                                                  \
  X(void, SetListDoubleClickFunction, (TW_Control list, TW_ListDoubleClickProc function), (list, function), )      \
  X(void, SetListReorderFunction, (TW_Control list, TW_ListReorderProc function), (list, function), )              \
  /* OpenGL views in dialogs */                                                                                    \
  X(TW_GLDrawProc, SetGLDrawFunction, (TW_Control view, TW_GLDrawProc function), (view, function), 0)              \
  X(TW_GLClickProc, SetGLClickFunction, (TW_Control view, TW_GLClickProc function), (view, function), 0)           \
  X(TW_GLMouseProc, SetGLControlMouseMoved, (TW_Control view, TW_GLMouseProc function), (view, function), 0)       \
  X(int32_t, BeginGLDrawing, (TW_Control view), (view), 0)                                                         \
  X(void, EndGLDrawing, (TW_Control view), (view), )                                                               \
  X(void, WindowToGL, (TW_Dialog dialog, int32_t* h, int32_t* v), (dialog, h, v), )                                \
  X(void, GLToWindow, (TW_Dialog dialog, int32_t* h, int32_t* v), (dialog, h, v), )                                \
  /* images and cursors */                                                                                         \
  X(TW_ImageBuffer, MakeImageBuffer, (const TW_Rect* bounds), (bounds), 0)                                         \
  X(TW_ImageBuffer, LoadImageBuffer, (TW_FileRef * file, int32_t unused, int32_t* error), (file, unused, error), 0) \
  X(void, DestroyImageBuffer, (TW_ImageBuffer buffer), (buffer), )                                                 \
  X(void*, GetBufferBaseAddress, (TW_ImageBuffer buffer), (buffer), 0)                                             \
  X(void, GetBufferBounds, (TW_ImageBuffer buffer, TW_Rect* out), (buffer, out), )                                 \
  X(int32_t, GetBufferRowBytes, (TW_ImageBuffer buffer), (buffer), 0)                                              \
  X(int32_t, ImageBufferToGWorld, (TW_ImageBuffer buffer, void** world), (buffer, world), -1)                      \
  X(TW_DiskImageRef, MakeDiskImage, (TW_ResourceFileRef file, uint32_t kind, int32_t id), (file, kind, id), 0)     \
  X(TW_ImageBuffer, GetDiskImageBuffer, (TW_DiskImageRef image), (image), 0)                                       \
  X(void, DestroyDiskImage, (TW_DiskImageRef image), (image), )                                                    \
  X(TW_Cursor, MakeCursor, (int32_t id), (id), 0)                                                                  \
  X(void, DestroyCursor, (TW_Cursor cursor), (cursor), )                                                           \
  X(void, SetCursor, (TW_Cursor cursor), (cursor), )                                                               \
  /* timers */                                                                                                     \
  X(TW_Timer, MakeTimer, (void), (), 0)                                                                            \
  X(void, DestroyTimer, (TW_Timer timer), (timer), )                                                               \
  X(void, SetTimerFunction, (TW_Timer timer, TW_TimerProc function), (timer, function), )                          \
  X(void, SetTimerExtraData, (TW_Timer timer, TW_ExtraData data), (timer, data), )                                 \
  X(TW_ExtraData, GetTimerExtraData, (TW_Timer timer), (timer), 0)                                                 \
  X(int32_t, StartPeriodicTimer, (TW_Timer timer, int32_t interval), (timer, interval), -1)                        \
  X(int32_t, StartOneShotTimer, (TW_Timer timer, int32_t interval), (timer, interval), -1)                         \
  X(int32_t, StopTimer, (TW_Timer timer), (timer), -1)

// The value pointer is untyped, so the compiler cannot check that it points at what the request
// number calls for; the caller has to match the two. One pair of functions starts from a control
// handle, the other from a data pointer. Code that wants only the remaining functions expands
// TW_HOST_API_DEFINED_FUNCTIONS, while TW_HOST_API_FUNCTIONS covers both lists. The last row has
// no backslash, which ends the macro, so a row added below it needs one placed here first.
#define TW_HOST_API_CONTROL_REQUESTS(X)                                                                            \
  X(int32_t, GradientControlRequest, (TW_Control control, int32_t request, int32_t reserved, void* value),         \
    (control, request, reserved, value), -1)                                                                       \
  X(int32_t, GradientDataRequest, (void* data, int32_t request, int32_t reserved, void* value),                    \
    (data, request, reserved, value), -1)                                                                          \
  X(int32_t, GraphControlRequest, (TW_Control control, int32_t request, int32_t reserved, void* value),            \
    (control, request, reserved, value), -1)                                                                       \
  X(int32_t, GraphDataRequest, (void* data, int32_t request, int32_t reserved, void* value),                       \
    (data, request, reserved, value), -1)

// Names that share one function's body: X(name, the function it is).
#define TW_HOST_API_SHARED_NAMES(X)    \
  X(WriteSInt16, WriteUInt16)          \
  X(WriteSInt32, WriteUInt32)          \
  X(ReadSInt16, ReadUInt16)            \
  X(ReadSInt32, ReadUInt32)            \
  X(DestroyContext, CloseStream)       \
  X(DestroyDialog, CloseStream)        \
  X(DestroyImageBuffer, CloseStream)

#ifdef __cplusplus
extern "C" {
#endif
// Turns a row into a prototype: GetAPIVersion with (void) becomes int32_t TW_GetAPIVersion (void).
// The last two parameters go unused but must be listed, because each row passes five arguments; in
// the void rows the fifth is empty, which C99 and C++11 allow. The name is an operand of ##, so it
// is not macro-expanded first, and a platform macro with the same name, such as DrawText, cannot
// change the declared function.
#define TW_HOST_API_DECLARE(result, name, parameters, arguments, failure) result TW_##name parameters;
// Declares both lists at once, inside extern "C" so that the names stay unmangled and can be
// looked up as plain text. No semicolon follows, because each expanded row brings its own. A new
// function needs only a row in the list to get its prototype here. The whole expansion counts as
// this single line, so a compiler message about any row may point here and not at the row itself.
TW_HOST_API_FUNCTIONS(TW_HOST_API_DECLARE)
#undef TW_HOST_API_DECLARE
#ifdef __cplusplus
}
#endif
