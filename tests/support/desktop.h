// Real programs on a real X server for the tests and benchmarks: child processes, and a
// virtual desktop (Xvfb with a window manager and a tray host).
#pragma once

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace kw::test {

// A child process started with execvp; killed when the object goes.
class Process {
 public:
  // cwd: the working directory (empty: ours).
  explicit Process(std::vector<std::string> argv, const std::string& cwd = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int sig) const;
  // The exit status (128 + signal when killed), or -1 when still running after the wait.
  int WaitExit(std::chrono::milliseconds limit);
  // SIGTERM, so the program can tidy up (an X server removes its socket), then SIGKILL.
  void Stop();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

template <class F>
bool WaitFor(F condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// Xvfb on a display it finds free, with openbox and trayer; DISPLAY and QT_QPA_PLATFORM are
// set for this process and its children.
class VirtualDesktop {
 public:
  VirtualDesktop();
  ~VirtualDesktop();
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Process> xvfb_, wm_, tray_;
  std::string display_;
};

// One virtual desktop for a whole test program.
class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override { desktop_.reset(); }

 private:
  std::unique_ptr<VirtualDesktop> desktop_;
};

// The main() of a test program that runs real programs on a virtual desktop: the first
// argument names them (made absolute into program), then the tests run.
int RunOnVirtualDesktop(int argc, char** argv, const char* usage, std::string& program);

// Makes folder/runtime (private, for the programs' endpoints) and folder/home, and sets them as
// XDG_RUNTIME_DIR and KRONWEL_HOME for the programs started from now on. Returns the home
// folder, which the clock and the memo pad then use as their program folder.
std::string PrepareProgramHome(const std::string& folder);

// The output of a shell command, trailing blanks and line ends removed.
std::string CommandOutput(const std::string& command);

// The title of the window that has the focus, as the window manager sees it.
std::string ActiveWindowName();

// Gives the window with this X id (decimal, as xdotool prints it) the input focus; true once
// it has it. A window manager marks a window active before a busy program takes the focus
// itself, and a key pressed in between goes nowhere, so this waits for the focus.
bool FocusWindow(const std::string& id, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Focuses the window and presses the keys (xdotool's names, blank-separated) there.
bool PressKeysIn(const std::string& id, const std::string& keys);

// The X id of the first visible window whose title is exactly title; empty when there is none.
std::string VisibleWindow(const std::string& title);

// The X ids of the visible windows whose class is exactly windowClass ("kronwel").
std::vector<std::string> VisibleWindowsOfClass(const std::string& windowClass);

// Where a window is on the screen and its size.
struct WindowBox {
  int x = 0, y = 0, width = 0, height = 0;
};
// The box of the window with this X id; nullopt when it is not there.
std::optional<WindowBox> WindowGeometry(const std::string& id);

// The type a program gave its window ("NORMAL", "DIALOG", "TOOLTIP", ...); empty when unknown.
std::string WindowType(const std::string& id);

// The window's _NET_WM_STATE as the window manager keeps it ("_NET_WM_STATE_ABOVE, ...").
std::string WindowStates(const std::string& id);

// The managed windows from the bottom to the top of the stack (decimal X ids).
std::vector<std::string> StackingOrder();

// Whether another client holds a passive grab of the key (an X keysym such as 0x6b, "k") with
// exactly these X modifiers (ShiftMask 1, ControlMask 4, Mod1Mask 8): a grab of our own is
// refused then. Our own grab, if any, is let go again.
bool KeyGrabbedElsewhere(uint32_t keysym, uint16_t modifiers);

}  // namespace kw::test
