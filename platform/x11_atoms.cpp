/*
 * Interns an X11 atom by name in one blocking round trip; XCB_ATOM_NONE when no reply comes, and
 * the reply is freed here.
 */
#include "platform/x11_atoms.h"

#include <cstdlib>
#include <cstring>

namespace kw {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const auto length = static_cast<uint16_t>(std::strlen(name));
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

}  // namespace kw
