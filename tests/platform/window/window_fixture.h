#pragma once
// Test support for the window system: a log of the messages windows and dialogs receive,
// a recording window class and dialog procedure, and running a loop until a condition.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/last_error.h"
#include "host/win.h"

namespace wintest {

using namespace host::win;

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    NMHDR notify{};  // WM_NOTIFY's header, copied when it arrived
};
// Adds a message to the log (procedures of the tests call it first).
void record(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// What the recording procedures saw, in order; tests clear it and read it.
std::vector<Logged>& log();
// The logged message numbers of one window (or of all windows), filtered to `only`.
std::vector<UINT> messages_of(HWND hwnd, const std::vector<UINT>& only);
std::vector<UINT> all_messages(const std::vector<UINT>& only);

// The WM_COMMAND and WM_NOTIFY codes a dialog saw, as "id:code" strings.
std::vector<std::string> commands_seen(HWND dialog);

// A window class "RecordingWindow" whose procedure logs every message and then answers as
// the default procedure does.
const char16_t* recording_class();
// A dialog procedure that logs every message, answers TRUE to WM_INITDIALOG, and ends the
// dialog with the id of an IDOK/IDCANCEL command.
INT_PTR CALLBACK_record(HWND, UINT, WPARAM, LPARAM);
inline INT_PTR recording_dialog_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return CALLBACK_record(h, m, w, l); }

// Runs the thread's messages until `done` holds or `limit_ms` passes; false on time-out.
bool pump_until(const std::function<bool()>& done, int limit_ms = 2000);
// Delivers everything already queued (paints included).
void pump_pending();

// Every test starts from no windows, no script and no idle hook.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A visible top-level recording window.
    HWND make_top(int width = 300, int height = 200);
};

}  // namespace wintest
