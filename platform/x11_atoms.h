// X11 atoms by name, on an xcb connection.
#pragma once

#include <xcb/xcb.h>

namespace kw {

// The atom of the name, interned when the server does not know it yet; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

}  // namespace kw
