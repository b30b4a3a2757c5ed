/*
 * Records what the monitor shows in a FrameState and queues posted commands, all under one mutex,
 * so passes and checks may run on different threads. Readers get a copy of the state, and commands
 * come out in the order they were posted.
 */
#include "recording_view.h"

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
    // Notifies after the lock is released, so the woken thread can take it at once.
    posted_.notify_all();
}

std::string HeadlessFrame::next_command() {
    std::unique_lock lock(mutex_);
    // The condition also covers commands posted before the wait and spurious wake-ups.
    posted_.wait(lock, [this] { return !commands_.empty(); });
    std::string command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

FrameState HeadlessFrame::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace statusmon
