// The X11 client list on a virtual X server: the test plays the window
// manager, which keeps _NET_CLIENT_LIST and _NET_WM_PID. It runs only
// under the xvfb test (AV_XVFB set), never on a real desktop, whose root
// window it would change.
#include "platform/DesktopPrograms.h"
#include "platform/Process.h"

#include "support/ScopedEnv.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {
// Interns the named atom and returns XCB_ATOM_NONE when no reply comes; the reply is freed either
// way.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(r);
  return a;
}

TEST(RealX11, ClientListNamesTheProgramsAndTheyCanBeEnded) {
  if (std::getenv("AV_XVFB") == nullptr) GTEST_SKIP() << "runs under the xvfb test only";
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // A long sleep gives a real PID for the windows to claim and a process to end.
  TProcessHandle sleeper = StartProcess("sleep 600");
  const uint32_t pid = static_cast<uint32_t>(sleeper.Pid());

  const xcb_window_t titled = xcb_generate_id(c), untitled = xcb_generate_id(c);
  for (xcb_window_t w : {titled, untitled}) {
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // Both windows claim the sleeper's PID, as a window manager would record it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  // The en dash checks that a UTF-8 title comes back unchanged; the terminator is left out of the
  // property.
  const char title[] = "Editor – notes";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, titled, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 8,
                      sizeof title - 1, title);
  // The untitled window comes first, so leaving it out does not depend on its position.
  const xcb_window_t list[] = {untitled, titled};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 2,
                      list);
  // Flushed so the server holds the properties before they are listed.
  xcb_flush(c);

  std::vector<TDesktopProgram> programs;
  std::string error;
  ASSERT_TRUE(ListDesktopPrograms(programs, error)) << error;
  ASSERT_EQ(programs.size(), 1u) << "a window without title is left out";
  EXPECT_EQ(programs[0].Pid, static_cast<pid_t>(pid));
  EXPECT_EQ(programs[0].Title, title);
  EXPECT_TRUE(programs[0].Program.ends_with("/sleep")) << programs[0].Program;
  EXPECT_TRUE(TerminateProgram(programs[0].Pid, error)) << error;
  // The sleeper is expected to end by SIGKILL, reported as 128 plus the signal number with
  // ProgramCodeFlag set.
  EXPECT_EQ(WaitProcess(sleeper, 0), (128u + SIGKILL) | ProgramCodeFlag);
  // Removes the client list again, so the root window keeps no list naming these windows.
  xcb_delete_property(c, screen->root, Atom(c, "_NET_CLIENT_LIST"));
  xcb_disconnect(c);
}
}  // namespace
