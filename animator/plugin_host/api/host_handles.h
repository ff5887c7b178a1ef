#pragma once
// Handles of the host API: 32-bit ids of the host's objects, never their
// addresses, so a plug-in cannot forge one and a handle means the same to a
// 32-bit plug-in record, a forwarded call and the host.  Each handle names
// its kind; looking one up as another kind finds nothing.  Ids are not
// reused while live (they count up and skip live ones).
//
// A handle is owned (it has a destroy function: the plug-in frees it) or
// borrowed (the object belongs to someone else).  A handle may depend on an
// owner handle: a control on its dialog, the directory inside a file
// reference, a disk image's picture, a context on the image it draws into.
// Removing a handle removes its dependents too, destroying the owned ones,
// so nothing is left pointing into an object that went.
#include <cstdint>

#include "base/fourcc.h"

using HostHandleDeleter = void (*)(void* object);

// A new handle for the object (0 for null, or when none is free).
std::uint32_t HostHandleAdd(Atlas::FourCC kind, void* object, HostHandleDeleter destroy = nullptr,
                            std::uint32_t owner = 0);
// The object of a live handle of that kind, else null.
void* HostHandleGet(Atlas::FourCC kind, std::uint32_t handle);
// The owner given when the handle was added; 0 when none or not live.
std::uint32_t HostHandleOwner(std::uint32_t handle);
// A live handle of the kind for the object under that owner; 0 when none.
std::uint32_t HostHandleFind(Atlas::FourCC kind, const void* object, std::uint32_t owner = 0);
// The handle of the kind for the object under the owner, added borrowed
// when there is none yet.
std::uint32_t HostHandleLend(Atlas::FourCC kind, void* object, std::uint32_t owner);
// Forgets the handle and its dependents (destroying the owned dependents)
// and answers its object, which is not destroyed; null when it was not live.
void* HostHandleRemove(Atlas::FourCC kind, std::uint32_t handle);
// Frees an owned handle of one of the kinds: it and its dependents leave the
// table and the owned ones are destroyed.  A borrowed, unknown or other-kind
// handle is left alone; answers whether something was freed.
bool HostHandleDestroy(std::uint32_t handle, const Atlas::FourCC* kinds, int kindCount);
// Live handles (for tests and leak checks).
std::size_t HostHandleCount();

// A host that outlives its jobs (the front end) brackets each job: the
// handles added in between are the job's plug-ins', which end with it, so
// its end frees what they left: the owned ones (and their dependents) are
// destroyed, the borrowed ones forgotten.  Handles added outside a job are
// never swept.  Answers how many handles left the table.
void HostHandleBeginJob();
std::size_t HostHandleEndJob();
