/*
 * Holds a window's state in memory and a queue of commands, both guarded by one mutex. The setters
 * overwrite single fields, and state() hands out a copy, so describe can format it without holding
 * the lock. post adds a command at the back and wakes whoever waits in next_command, which takes
 * from the front; a close request travels the same queue as the word "close".
 */
#include "headless_frame.h"

#include "host/codepage.h"

namespace statusmon {

void HeadlessFrame::set_title(const std::u16string& title) {
    std::lock_guard lock(mutex_);
    state_.title = title;
}

void HeadlessFrame::set_control_text(int id, const std::u16string& text) {
    std::lock_guard lock(mutex_);
    state_.texts[id] = text;
}

void HeadlessFrame::enable_control(int id, bool enabled) {
    std::lock_guard lock(mutex_);
    state_.enabled[id] = enabled;
}

void HeadlessFrame::show_control(int id, bool shown) {
    std::lock_guard lock(mutex_);
    state_.shown[id] = shown;
}

void HeadlessFrame::show_frame(bool shown) {
    std::lock_guard lock(mutex_);
    state_.frame_shown = shown;
}

void HeadlessFrame::post_close() { post("close"); }

void HeadlessFrame::post(std::string command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    posted_.notify_all();
}

std::string HeadlessFrame::next_command() {
    std::unique_lock lock(mutex_);
    // The predicate is tested under the lock, so a command posted before the wait is not missed
    // and a spurious wake-up goes back to sleep.
    posted_.wait(lock, [this] { return !commands_.empty(); });
    std::string command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

FrameState HeadlessFrame::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

namespace {
// Keeps a field on one line; the backslash is doubled so that an escaped line break differs from a
// typed backslash and letter. Going byte by byte is sound, as UTF-8 uses no ASCII bytes inside
// longer sequences.
std::string escaped(const std::u16string& text) {
    std::string out;
    for (const char c : host::utf16_to_utf8(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}
std::string text_of(const FrameState& s, int id) {
    const auto it = s.texts.find(id);
    return it == s.texts.end() ? std::string() : escaped(it->second);
}
}  // namespace

std::string describe(const FrameState& s) {
    std::string out;
    out += "title=" + escaped(s.title) + "\n";
    out += "document=" + text_of(s, IDC_DOCUMENT) + "\n";
    out += "message=" + text_of(s, IDC_MESSAGE) + "\n";
    out += "button=" + text_of(s, IDC_BUTTON) + "\n";
    out += std::string("button_enabled=") + (s.enabled.at(IDC_BUTTON) ? "1" : "0") + "\n";
    out += std::string("retry_shown=") + (s.shown.at(IDC_RETRY) ? "1" : "0") + "\n";
    out += std::string("frame_shown=") + (s.frame_shown ? "1" : "0") + "\n";
    out += "end\n";
    return out;
}

}  // namespace statusmon
