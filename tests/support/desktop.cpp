/*
 * Runs the GUI tests on a private X desktop. Process forks and execs a helper program and reaps
 * it; VirtualDesktop starts Xvfb, then a window manager and a tray host on it, and points DISPLAY
 * and Qt at it; DesktopEnvironment holds one such desktop for the whole gtest run that
 * RunOnVirtualDesktop sets up. The remaining helpers query or drive windows by running xdotool,
 * xprop and sed through a shell and parsing their printed text, or, for key grabs, by talking to
 * the X server through xcb. The window helpers reach whatever display DISPLAY names, which
 * VirtualDesktop sets.
 */
#include "tests/support/desktop.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::test {

Process::Process(std::vector<std::string> argv, const std::string& cwd) {
  // The parent returns at once with pid_; in the child stdin becomes /dev/null while stdout and
  // stderr stay the test's, and exit 126 or 127 follow the shell's codes for a folder that cannot
  // be entered and a program that cannot be run.
  pid_ = fork();
  if (pid_ != 0) return;
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  std::vector<char*> args;
  // execvp wants mutable char pointers; argv is this function's own copy, so its strings live
  // until the exec.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

Process::~Process() {
  // A child still running is killed and reaped so that it does not outlive the object.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Process::Signal(int sig) const { kill(pid_, sig); }

void Process::Stop() {
  if (pid_ <= 0 || exited_) return;
  // The child gets three seconds to end on SIGTERM before SIGKILL.
  kill(pid_, SIGTERM);
  if (WaitExit(std::chrono::seconds(3)) == -1) {
    kill(pid_, SIGKILL);
    WaitExit(std::chrono::seconds(3));
  }
}

int Process::WaitExit(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The body runs before the time check, so a zero limit still polls once; a death by signal maps
  // to 128 plus the signal, as a shell reports it (SIGKILL gives 137), and -1 means still running.
  do {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

VirtualDesktop::VirtualDesktop() {
  // Xvfb picks a free display itself and names it on the pipe once it takes connections, so
  // desktops started side by side, or a server still shutting down, never share a number.
  int fds[2];
  if (pipe(fds) != 0) return;
  auto xvfb = std::make_unique<Process>(std::vector<std::string>{
      "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  // The parent's write end is closed so that if Xvfb dies, read sees end of file rather than
  // waiting on this process's own open descriptor.
  close(fds[1]);
  std::string number;
  pollfd ready{.fd = fds[0], .events = POLLIN, .revents = 0};
  char c = 0;
  while (poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // With no number, xvfb goes out of scope here and its destructor kills it, leaving the desktop
  // without a display.
  if (number.empty()) return;
  xvfb_ = std::move(xvfb);
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The programs show their balloons on this desktop's tray, unless a test puts a
  // notification server on a session bus of its own.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");

  // The window manager and the tray host, each started again should it end before it is up.
  const auto start = [this](std::unique_ptr<Process>& p, const std::vector<std::string>& argv, auto up) {
    // Each attempt waits up to ten seconds for the program to be up or to have exited; an exit
    // before it is up leads to another try, at most three, and a final failure is only logged.
    for (int attempt = 0; attempt < 3; ++attempt) {
      p = std::make_unique<Process>(argv);
      if (WaitFor([&] { return up() || p->WaitExit(std::chrono::milliseconds(0)) != -1; }, std::chrono::seconds(10)) && up())
        return;
      std::cerr << argv[0] << " did not come up on " << display_ << "\n";
    }
  };
  // openbox counts as up once the root window names a supporting window manager, trayer once
  // xdotool finds a window of its class.
  start(wm_, {"openbox", "--sm-disable"},
        [] { return CommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos; });
  start(tray_, {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
        [] { return !CommandOutput("xdotool search --class trayer 2>/dev/null").empty(); });
}

VirtualDesktop::~VirtualDesktop() {
  // Stopped in the reverse order of starting, Xvfb last, so the clients do not lose their display
  // first.
  for (auto* p : {&tray_, &wm_, &xvfb_})
    if (*p) (*p)->Stop();
}

void DesktopEnvironment::SetUp() {
  desktop_ = std::make_unique<VirtualDesktop>();
  ASSERT_TRUE(desktop_->ok()) << "Xvfb did not start";
}

int RunOnVirtualDesktop(int argc, char** argv, const char* usage, std::string& program) {
  // The application is made before InitGoogleTest, and gtest strips its own flags from argv, so
  // argv[1] is then the program under test.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::cerr << "usage: " << usage << "\n";
    return 2;
  }
  program = std::filesystem::absolute(argv[1]).string();
  ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);
  return RUN_ALL_TESTS();
}

std::string PrepareProgramHome(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string runtime = folder + "/runtime", home = folder + "/home";
  fs::create_directories(runtime);
  // A runtime folder under XDG_RUNTIME_DIR must be accessible to its owner alone, as the XDG base
  // directory rules require.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(home);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("KRONWEL_HOME", home.c_str(), 1);
  return home;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string ActiveWindowName() { return CommandOutput("xdotool getactivewindow getwindowname 2>/dev/null"); }

bool FocusWindow(const std::string& id, std::chrono::milliseconds limit) {
  if (id.empty()) return false;
  const auto focused = [&] { return CommandOutput("xdotool getwindowfocus 2>/dev/null") == id; };
  // Each round checks focus, otherwise asks xdotool to activate the window and waits up to a
  // second for the focus, repeating until limit runs out.
  return WaitFor([&] {
    if (focused()) return true;
    CommandOutput("xdotool windowactivate " + id + " 2>/dev/null");
    return WaitFor(focused, std::chrono::seconds(1));
  }, limit);
}

bool PressKeysIn(const std::string& id, const std::string& keys) {
  if (!FocusWindow(id)) return false;
  return std::system(("xdotool key " + keys).c_str()) == 0;
}

std::string VisibleWindow(const std::string& title) {
  // The title is a pattern anchored at both ends, so it must match the whole name; only the first
  // match is returned, empty if none.
  return CommandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
}

std::vector<std::string> VisibleWindowsOfClass(const std::string& windowClass) {
  std::vector<std::string> ids;
  std::istringstream lines(CommandOutput("xdotool search --onlyvisible --class '^" + windowClass + "$' 2>/dev/null"));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

std::optional<WindowBox> WindowGeometry(const std::string& id) {
  WindowBox b;
  // The shell-style output, joined onto one line, must yield X, Y, WIDTH and HEIGHT after WINDOW;
  // anything else, such as an unknown id, gives nullopt.
  if (std::sscanf(CommandOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null | tr '\\n' ' '").c_str(),
                  "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &b.x, &b.y, &b.width, &b.height) != 4)
    return std::nullopt;
  return b;
}

std::string WindowStates(const std::string& id) {
  return CommandOutput("xprop -id " + id + " _NET_WM_STATE 2>/dev/null | sed -n 's/^[^=]*= //p'");
}

std::vector<std::string> StackingOrder() {
  std::vector<std::string> ids;
  std::istringstream list(CommandOutput(
      "xprop -root _NET_CLIENT_LIST_STACKING | sed -e 's/^[^#]*# //' -e 's/,//g'"));
  // xprop lists hex ids; they become decimal so they compare with the ids xdotool prints.
  for (std::string hex; list >> hex;) ids.push_back(std::to_string(std::stoul(hex, nullptr, 16)));
  return ids;
}

// A probe grab on the root window from a fresh connection fails only if another client holds that
// key and modifiers; a successful probe is released at once, and a keysym with no keycode counts
// as not taken.
bool KeyGrabbedElsewhere(uint32_t keysym, uint16_t modifiers) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym);
  const xcb_keycode_t keycode = codes ? codes[0] : 0;
  std::free(codes);
  xcb_key_symbols_free(syms);
  bool taken = false;
  if (keycode != 0) {
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    taken = error != nullptr;
    std::free(error);
    if (!taken) xcb_ungrab_key(c, keycode, root, modifiers);
  }
  xcb_flush(c);
  xcb_disconnect(c);
  return taken;
}

std::string WindowType(const std::string& id) {
  // "_NET_WM_WINDOW_TYPE(ATOM) = _KDE_..._OVERRIDE, _NET_WM_WINDOW_TYPE_TOOLTIP, ...": the first
  // standard one.
  return CommandOutput("xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n -e 's/^[^=]*= //' "
                       "-e 's/_KDE_[A-Z_]*, //g' -e 's/^_NET_WM_WINDOW_TYPE_\\([A-Z_]*\\).*/\\1/p'");
}

}  // namespace kw::test
