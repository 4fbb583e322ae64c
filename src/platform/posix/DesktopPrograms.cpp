/*
 * Lists programs that own top-level windows on the X11 display and ends programs by process id.
 * ListDesktopPrograms reads _NET_CLIENT_LIST from the root window of the connection's screen. For
 * each window it then reads _NET_WM_PID and a title, keeping one entry per process with its
 * executable taken from /proc. TerminateProgram sends SIGKILL to a single id.
 */
#include "platform/DesktopPrograms.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
using TConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // Passing 1 for only_if_exists stops the server from creating the atom; an unknown name gives
  // XCB_ATOM_NONE, which Property treats as absent.
  const auto cookie = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(xcb_intern_atom_reply(c, cookie, nullptr), &free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The whole value of a property (at most 64 KiB), empty when absent.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
  if (prop == XCB_ATOM_NONE) return {};
  // The length is counted in 32-bit units, so 16384 units are 64 KiB; a longer value is cut there.
  const auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 16384);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(xcb_get_property_reply(c, cookie, nullptr), &free);
  if (!r) return {};
  const int len = xcb_get_property_value_length(r.get());
  if (len <= 0) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<size_t>(len));
}

std::string ExecutableOf(pid_t pid) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink adds no terminator, so the string is built from the n bytes it returned; a failure
  // gives the empty string.
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
}  // namespace

bool ListDesktopPrograms(std::vector<TDesktopProgram>& Programs, std::string& Error) {
  Programs.clear();
  Error.clear();
  int screenNo = 0;
  // A null display name uses DISPLAY, and screenNo receives the screen that DISPLAY names.
  TConnection conn(xcb_connect(nullptr, &screenNo), &xcb_disconnect);
  if (!conn || xcb_connection_has_error(conn.get())) {
    Error = "No X11 display";
    return false;
  }
  xcb_connection_t* c = conn.get();
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps the roots iterator to that screen; if the setup lists fewer screens, the check below
  // fails.
  for (int i = 0; i < screenNo && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    Error = "No X11 screen";
    return false;
  }
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const xcb_atom_t wmName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const std::string list = Property(c, it.data->root, clientList, XCB_ATOM_WINDOW);
  if (clientList == XCB_ATOM_NONE || list.empty()) {
    Error = "The window manager keeps no client list (_NET_CLIENT_LIST)";
    return false;
  }
  // The list is an array of 32-bit window ids; memcpy reads each one without relying on the
  // string's alignment.
  for (size_t off = 0; off + sizeof(xcb_window_t) <= list.size(); off += sizeof(xcb_window_t)) {
    xcb_window_t w;
    std::memcpy(&w, list.data() + off, sizeof w);
    const std::string pidBytes = Property(c, w, wmPid, XCB_ATOM_CARDINAL);
    // Windows without a process id are skipped.
    if (pidBytes.size() < sizeof(uint32_t)) continue;
    uint32_t pid;
    std::memcpy(&pid, pidBytes.data(), sizeof pid);
    std::string title = Property(c, w, wmName, utf8);
    // Falls back to the plain WM_NAME string when _NET_WM_NAME is missing.
    if (title.empty()) title = Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (title.empty() || pid == 0) continue;
    bool known = false;
    // One entry per process: later windows of the same pid are dropped, so the first window's
    // title is kept.
    for (const TDesktopProgram& p : Programs) known = known || p.Pid == static_cast<pid_t>(pid);
    if (known) continue;
    TDesktopProgram p;
    p.Pid = static_cast<pid_t>(pid);
    p.Title = title;
    p.Program = ExecutableOf(p.Pid);
    // When the /proc link cannot be read, the title stands in for the program.
    if (p.Program.empty()) p.Program = title;
    Programs.push_back(std::move(p));
  }
  return true;
}

bool TerminateProgram(pid_t Pid, std::string& Error) {
  // Ids of 0 or below never reach kill, where they would address a process group or every process;
  // they report the text of ESRCH instead.
  if (Pid > 0 && kill(Pid, SIGKILL) == 0) return true;
  Error = std::strerror(Pid > 0 ? errno : ESRCH);
  return false;
}
