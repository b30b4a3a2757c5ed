#pragma once
// Display back ends, chosen at run time, and the input script.
//
// headless: nothing is shown. Any top-level window can be rendered to PNG, and input
//   comes from an input script (below). This is what tests use; it is also the back end
//   when none was started.
// desktop: each visible top-level window is a real window (SDL2, on the X11 display
//   named by DISPLAY); mouse and keyboard come from the user. start_display fails with
//   a clear message when no display can be opened.
//
// Input script (one command a line; '#' starts a comment; blank lines are skipped).
// Commands act on the active top-level window when the thread's queue is idle, in a
// message loop (a modal dialog's included):
//   click ID                   left press and release at the control's centre
//   right-click ID             right press and release (WM_CONTEXTMENU follows)
//   move ID                    the pointer moves onto the control's centre (tooltips)
//   click-at X Y               the same at a point of the window's client area
//   double-click ID
//   type ID TEXT...            focus the control, then one WM_CHAR per character of TEXT
//   pick ID INDEX              select item INDEX of a list box, combo box, list view or
//                              tab control as a user would (notifications included)
//   drag ID POSITION           drag a trackbar's thumb to POSITION (or an up-down's value)
//   key NAME                   press a key: tab, shift+tab, space, enter, esc, left,
//                              right, up, down, home, end, pageup, pagedown, f1 (help
//                              for the focused control: WM_HELP), f4, backspace, delete
//   check ID                   toggle a check box or select a radio button by clicking it
//   snapshot FILE.png          render the active window to FILE.png
//   wait MS                    let timers run for MS milliseconds
//   expect-text ID TEXT...     fail the script unless the control's text is TEXT
//   close                      WM_CLOSE to the active window
// An ID is a control id in decimal, or "window" for the active window itself. A command
// that cannot act (no such control, a disabled one, a bad index) stops the script with
// an error that script_error() returns. When the script is exhausted (or stopped) and a
// loop still waits for input, the active window gets WM_CLOSE, so a headless run never
// hangs; script_finished() tells the caller that happened.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "host/window/types.h"

namespace host::win {

enum class Backend { headless, desktop };

// Chooses a back end: the value of M3_DISPLAY ("headless" or "desktop") if set, else
// desktop when DISPLAY is set and can be opened, else headless.
HOST_WINDOW_API Backend preferred_backend();
HOST_WINDOW_API host::Status start_display(Backend backend);
HOST_WINDOW_API Backend current_backend() noexcept;
// Whether a desktop can be opened here (DISPLAY set and reachable).
HOST_WINDOW_API bool desktop_available();

// Renders a top-level window (with its caption) as PNG.
HOST_WINDOW_API host::Status render_window_png(HWND hwnd, const std::filesystem::path& file);
// The top-level window's pixels as shown (0x00RRGGBB, width × height, top-down),
// after any pending paint.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
HOST_WINDOW_API host::Result<WindowPixels> capture_window(HWND hwnd);

// Input scripts (headless back end). Loading checks every line; a bad line is refused
// with its number. Snapshot paths are relative to the script's folder.
HOST_WINDOW_API host::Status load_input_script(const std::filesystem::path& file);
HOST_WINDOW_API host::Status set_input_script(std::string_view text, const std::filesystem::path& base_dir = {});
HOST_WINDOW_API void clear_input_script() noexcept;
HOST_WINDOW_API std::string script_error();
HOST_WINDOW_API bool script_finished() noexcept;
HOST_WINDOW_API std::vector<std::filesystem::path> script_snapshots();

// For tests: called whenever a thread's loop has nothing to do (a modal dialog's loop
// included); answering true means it acted (posted or sent something). Empty: none.
HOST_WINDOW_API void set_idle_hook(std::function<bool()> hook);

// For programs: takes "--script FILE" out of argv (argc updated) and loads it, so that
// every program can be driven headless the same way. Returns false with a message in
// *error when the file cannot be read or is malformed; true when there was no option.
HOST_WINDOW_API bool take_script_option(int& argc, char** argv, std::string* error);

}  // namespace host::win
