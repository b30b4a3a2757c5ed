// Windows and messages: checked handles, subclassing, send/post across threads, timers,
// painting with an update region, hit-testing, capture, focus and activation.
#include <atomic>
#include <chrono>
#include <thread>

#include "window_fixture.h"

namespace wintest {
namespace {

using CoreTest = WindowTest;

// Every call on a handle refuses one whose window is gone, or that never was one.
struct BadHandleCase {
    // It is printed when an expectation fails and also becomes the test's suffix, so two cases
    // must still differ once their punctuation has turned into underscores.
    const char* name;
    std::function<bool(HWND)> call;  // true when the call reported failure
};

class BadHandleTest : public WindowTest, public ::testing::WithParamInterface<BadHandleCase> {};

// Each call is tried on two bad handles: one whose window has been destroyed and one that is just
// a number. Failure has to show twice, in the call's own result and in the last error.
TEST_P(BadHandleTest, StaleAndForeignHandlesAreRefused) {
    HWND stale = create_window(0, recording_class(), u"gone", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(destroy_window(stale));
    // The slot is reused at once; the old handle must still be refused.
    HWND reuse = create_window(0, recording_class(), u"new", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    // Were the two handles equal, the stale one would name a live window and the loop below would
    // prove nothing, so the test stops here.
    ASSERT_NE(reuse, stale);
    HWND foreign = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12345678));
    for (HWND bad : {stale, foreign}) {
        // Cleared before each call, so that a code left by the previous one cannot satisfy the
        // check below.
        host::set_last_error(0);
        EXPECT_TRUE(GetParam().call(bad)) << GetParam().name;
        EXPECT_EQ(host::last_error(), kErrorInvalidWindowHandle) << GetParam().name;
    }
    // The calls above include a destroy, and none of them may have reached the window that now
    // holds the slot.
    EXPECT_TRUE(is_window(reuse));
}

// Each lambda turns the call's own failure value into true. A zero from send_message or
// set_window_long_ptr can also be an ordinary answer, so the last error checked in the test body
// is what settles those cases. The show_window case makes two calls, and the error must still be
// set after the second.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadHandleTest,
    ::testing::Values(
        BadHandleCase{"send_message", [](HWND h) { return send_message(h, WM_USER, 0, 0) == 0; }},
        BadHandleCase{"post_message", [](HWND h) { return !post_message(h, WM_USER, 0, 0); }},
        BadHandleCase{"set_window_text", [](HWND h) { return !set_window_text(h, u"x"); }},
        BadHandleCase{"set_window_long_ptr", [](HWND h) { return set_window_long_ptr(h, GWLP_USERDATA, 5) == 0; }},
        BadHandleCase{"show_window", [](HWND h) { return !show_window(h, SW_SHOW) && !is_window_visible(h); }},
        BadHandleCase{"destroy_window", [](HWND h) { return !destroy_window(h); }},
        BadHandleCase{"get_dlg_item", [](HWND h) { return get_dlg_item(h, 1) == nullptr; }},
        BadHandleCase{"invalidate_rect", [](HWND h) { return !invalidate_rect(h, nullptr, 1); }},
        BadHandleCase{"set_timer", [](HWND h) { return set_timer(h, 1, 10, nullptr) == 0; }},
        BadHandleCase{"create_window as parent", [](HWND h) {
            // The class is a built-in one and the style is WS_CHILD, so the bad parent handle is
            // the only thing that can make this creation fail.
            return create_window(0, WC_BUTTON, u"", WS_CHILD, 0, 0, 5, 5, h, 1, nullptr, nullptr) == nullptr;
        }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores: "create_window as parent"
        // becomes "create_window_as_parent". The cast matters because isalnum is undefined for
        // negative char values.
        std::string n = info.param.name;
        for (auto& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(CoreTest, CreationAndDestructionMessagesComeInOrder) {
    HWND top = make_top();
    HWND child = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 7, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(get_dlg_ctrl_id(child), 7);
    EXPECT_EQ(get_parent(child), top);
    log().clear();
    destroy_window(top);
    // The parent hears WM_DESTROY before its children, WM_NCDESTROY last.
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log())
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seen.push_back({l.hwnd, l.msg});
    // WM_DESTROY travels down from top to child and WM_NCDESTROY comes back up. Comparing pairs of
    // handle and message checks how the two windows interleave, which a list for one window could
    // not show.
    std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(is_window(child));
}

TEST_F(CoreTest, OwnedWindowsGoWithTheirOwner) {
    HWND owner = make_top();
    // With WS_POPUP instead of WS_CHILD, the handle in the parent position becomes the owner,
    // which is why GW_OWNER is asked for below and not get_parent.
    HWND owned = create_window(0, recording_class(), u"owned", WS_POPUP, 0, 0, 10, 10, owner, 0, nullptr, nullptr);
    EXPECT_EQ(get_window(owned, GW_OWNER), owner);
    destroy_window(owner);
    EXPECT_FALSE(is_window(owned));
}

TEST_F(CoreTest, WmCreateAnsweringMinusOneFailsTheCreation) {
    WNDCLASS wc;
    // Every message but WM_CREATE gets the default answer, so the -1 is the only refusal on the
    // way to a finished window.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return m == WM_CREATE ? -1 : def_window_proc(h, m, w, l); };
    wc.lpszClassName = u"RefusesCreate";
    register_class(wc);
    EXPECT_EQ(create_window(0, u"RefusesCreate", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr);
    // An unregistered class has no procedure to ask, so this creation fails for a different
    // reason, and the error code checked next belongs to it alone.
    EXPECT_EQ(create_window(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(host::last_error(), kErrorClassDoesNotExist);
}

// A window procedure is a plain function pointer with no state of its own, so what it sees and
// what it chains to are kept in globals. The test clears this list before it installs the
// procedure.
std::vector<UINT> g_subclass_seen;
// It must stay valid for as long as a window is subclassed, which here lasts into TearDown: the
// window is destroyed with subclass_proc still in place.
WNDPROC g_previous = nullptr;
// Notes every message first, then either answers it or hands it to the procedure that was there
// before. A message answered here never shows up in the recording log.
LRESULT subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    g_subclass_seen.push_back(m);
    if (m == WM_USER + 1) return 42;  // taken here, never reaches the original
    return call_window_proc(g_previous, h, m, w, l);
}

TEST_F(CoreTest, SubclassingSeesMessagesFirstAndChains) {
    HWND top = make_top();
    g_subclass_seen.clear();
    // The call returns the procedure it replaces. subclass_proc is already installed when
    // g_previous is assigned, so no message may be sent or pumped between the two, or it would
    // chain to an old or null pointer.
    g_previous = reinterpret_cast<WNDPROC>(set_window_long_ptr(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
    ASSERT_NE(g_previous, nullptr);
    log().clear();
    EXPECT_EQ(send_message(top, WM_USER + 1, 0, 0), 42);
    send_message(top, WM_USER + 2, 0, 0);
    EXPECT_EQ(g_subclass_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // The recording class sits behind the subclass, so its log holds only the message that was
    // passed on.
    EXPECT_EQ(messages_of(top, {WM_USER + 1, WM_USER + 2}), (std::vector<UINT>{WM_USER + 2}));
    set_window_long_ptr(top, GWLP_USERDATA, 1234);
    EXPECT_EQ(get_window_long_ptr(top, GWLP_USERDATA), 1234);
    // Removing a property hands back its value, and a property that is not there reads as 0.
    set_prop(top, u"name", 99);
    EXPECT_EQ(get_prop(top, u"name"), 99);
    EXPECT_EQ(remove_prop(top, u"name"), 99);
    EXPECT_EQ(get_prop(top, u"name"), 0);
}

TEST_F(CoreTest, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
    HWND top = make_top();
    // Delivers what creating the window left in the queue, so that only this test's messages are
    // in play afterwards.
    pump_pending();
    log().clear();
    post_message(top, WM_USER + 1, 0, 0);
    post_message(top, WM_USER + 2, 0, 0);
    send_message(top, WM_USER + 3, 0, 0);
    // Nothing has been pumped yet, so the two posted messages are still waiting although they were
    // issued first.
    EXPECT_EQ(messages_of(top, {WM_USER + 1, WM_USER + 2, WM_USER + 3}), (std::vector<UINT>{WM_USER + 3}));
    pump_pending();
    EXPECT_EQ(messages_of(top, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST_F(CoreTest, QuitEndsTheLoopWithItsCode) {
    // Posted before any loop runs: the request has to wait on the thread until run_message_loop
    // picks it up.
    post_quit_message(7);
    EXPECT_EQ(run_message_loop(), 7);
}

TEST_F(CoreTest, ASendFromAnotherThreadRunsOnTheWindowsThread) {
    HWND top = make_top();
    std::thread::id seen_on;
    WNDCLASS wc;
    // A lambda that captures cannot become a window procedure, so the procedure reaches the test's
    // local through this static pointer.
    static std::thread::id* where = nullptr;
    where = &seen_on;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 5) {
            *where = std::this_thread::get_id();
            return 77;
        }
        return def_window_proc(h, m, w, l);
    };
    wc.lpszClassName = u"ThreadProbe";
    register_class(wc);
    HWND probe = create_window(0, u"ThreadProbe", u"", WS_POPUP, 0, 0, 1, 1, top, 0, nullptr, nullptr);
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    // The send blocks this second thread until the window's own thread pumps. Joining before the
    // pump below would leave both threads waiting for each other.
    std::thread other([&] {
        answer = send_message(probe, WM_USER + 5, 0, 0);
        done = true;
    });
    // done is set after answer, so once the pump ends on it the answer is in place. An ASSERT here
    // would return with the thread still joinable, and that terminates the process.
    EXPECT_TRUE(pump_until([&] { return done.load(); }));
    other.join();
    EXPECT_EQ(answer.load(), 77);
    EXPECT_EQ(seen_on, std::this_thread::get_id());
}

TEST_F(CoreTest, ASendToAThreadThatDoesNotPumpTimesOut) {
    HWND top = make_top();
    // A value no procedure returns here, so the check below can tell that a timed-out send leaves
    // the result alone.
    LRESULT result = -5;
    bool ok = true;
    DWORD error = 0;
    std::thread other([&] {
        ok = send_message_timeout(top, WM_USER, 0, 0, 50, &result);
        // Read on the thread that made the call, before anything else can change it.
        error = host::last_error();
    });
    // The join also makes ok, error and result, which are not atomic, readable from this thread.
    other.join();  // this thread never pumps meanwhile
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, kErrorTimeout);
    EXPECT_EQ(result, -5);
    // The abandoned message is not delivered later.
    log().clear();
    // Had the message stayed queued after its sender gave up, this pump would deliver it and it
    // would appear in the freshly cleared log.
    pump_pending();
    EXPECT_TRUE(messages_of(top, {WM_USER}).empty());
}

TEST_F(CoreTest, EachThreadRunsItsOwnLoopForItsOwnWindows) {
    // A status-watcher style thread: its own window, timer and loop.
    std::atomic<HWND> theirs{nullptr};
    std::atomic<int> ticks{0};
    std::atomic<int> exit_code{-1};
    // Static because the procedure cannot capture. It points at a local, so the thread that counts
    // through it is joined before the test returns.
    static std::atomic<int>* tick_count = nullptr;
    tick_count = &ticks;
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER) ++*tick_count;
        // The exit code travels in wParam: posting 3 leads to post_quit_message(3), and
        // run_message_loop returns 3 on the other thread.
        if (m == WM_USER + 9) post_quit_message(static_cast<int>(w));
        return def_window_proc(h, m, w, l);
    };
    wc.lpszClassName = u"WatcherWindow";
    register_class(wc);
    std::thread other([&] {
        HWND h = create_window(0, u"WatcherWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr);
        set_timer(h, 1, 10, nullptr);
        // Published last, so that when the main thread stops spinning both the window and its
        // timer exist.
        theirs = h;
        exit_code = run_message_loop();
        // Only the thread that created the window can destroy it, so this has to happen here,
        // after the loop has ended and before the thread finishes.
        destroy_window(h);
    });
    while (!theirs) std::this_thread::yield();
    // Not this thread's window: it cannot be destroyed from here.
    EXPECT_FALSE(destroy_window(theirs));
    EXPECT_EQ(host::last_error(), kErrorWrongThread);
    while (ticks < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // By now two ticks have arrived while this thread merely slept, so the other thread's loop
    // delivered them. Posting, unlike destroying, is allowed across threads.
    EXPECT_TRUE(post_message(theirs, WM_USER + 9, 3, 0));
    other.join();
    EXPECT_EQ(exit_code, 3);
    EXPECT_FALSE(is_window(theirs));
}

TEST_F(CoreTest, TimersTickUntilKilled) {
    HWND top = make_top();
    ASSERT_EQ(set_timer(top, 5, 15, nullptr), 5u);
    int ticks = 0;
    EXPECT_TRUE(pump_until([&] {
        // The condition runs again after each message and scans the whole log, so the count has to
        // start from zero every time.
        ticks = 0;
        for (const Logged& l : log()) ticks += l.msg == WM_TIMER && l.wp == 5;
        return ticks >= 3;
    }));
    EXPECT_TRUE(kill_timer(top, 5));
    EXPECT_FALSE(kill_timer(top, 5));
    log().clear();
    // The condition never holds, so this pumps for the full 60 ms, four periods of the 15 ms
    // timer. The false it returns is expected and ignored.
    pump_until([] { return false; }, 60);
    EXPECT_TRUE(messages_of(top, {WM_TIMER}).empty());
}

TEST_F(CoreTest, PaintingCoversTheUpdateRegionOnceParentsFirst) {
    HWND top = make_top();
    HWND child = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 20, 20, 40, 40, top, 1, nullptr, nullptr);
    // Uses up the first paint that creation asks for, so the update region starts out empty.
    pump_pending();
    RECT none;
    EXPECT_FALSE(get_update_rect(top, &none));
    log().clear();
    RECT part{30, 30, 50, 50};
    invalidate_rect(top, &part, 1);
    RECT seen;
    ASSERT_TRUE(get_update_rect(top, &seen));
    EXPECT_EQ(seen, part);
    ASSERT_TRUE(get_update_rect(child, &seen));  // the part of the child it covers
    // The child starts at (20, 20) in its parent, so 30..50 there is 10..30 in the child's own
    // coordinates, inside its 40 by 40 area.
    EXPECT_EQ(seen, (RECT{10, 10, 30, 30}));
    pump_pending();
    std::vector<HWND> painted;
    for (const Logged& l : log())
        if (l.msg == WM_PAINT) painted.push_back(l.hwnd);
    // The exact list shows one paint for each window as well as the order. A further pump below
    // finds none, because the default procedure has used up the region.
    EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
    log().clear();
    pump_pending();
    EXPECT_TRUE(all_messages({WM_PAINT}).empty());
}

TEST_F(CoreTest, APaintDrawsOnlyInsideTheUpdateRegion) {
    HWND top = make_top(100, 100);
    pump_pending();
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_PAINT) return def_window_proc(h, m, w, l);
        PAINTSTRUCT ps;
        HDC hdc = begin_paint(h, &ps);
        fill_rect(hdc, {0, 0, 100, 100}, rgb(255, 0, 0));  // the whole window, clipped
        end_paint(h, &ps);
        return 0;
    };
    wc.lpszClassName = u"RedPainter";
    register_class(wc);
    HWND painter = create_window(0, u"RedPainter", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 1, nullptr, nullptr);
    // The first paint covers the whole window in red. The fill through get_dc then turns it white
    // without a WM_PAINT, so red found later can only come from the second paint.
    pump_pending();
    // Make the window white again without painting, then invalidate a small part.
    HDC hdc = get_dc(painter);
    fill_rect(hdc, {0, 0, 100, 100}, rgb(255, 255, 255));
    release_dc(painter, hdc);
    RECT part{10, 10, 20, 20};
    invalidate_rect(painter, &part, 0);
    pump_pending();
    auto pixels = capture_window(top);
    ASSERT_TRUE(pixels);
    // The update region runs from 10 to 20 both ways: (15, 15) lies in it, while (5, 5) and (25,
    // 25) lie on either side and stay white.
    EXPECT_EQ(pixels->at(15, 15), 0xFF0000u);
    EXPECT_EQ(pixels->at(5, 5), 0xFFFFFFu);
    EXPECT_EQ(pixels->at(25, 25), 0xFFFFFFu);
}

TEST_F(CoreTest, TheDrawingLayerPaintsAtTheWindowsOriginInsideTheUpdateRegion) {
    HWND top = make_top(120, 100);
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_PAINT) return def_window_proc(h, m, w, l);
        PAINTSTRUCT ps;
        HDC hdc = begin_paint(h, &ps);
        host::draw::DeviceContext* dc = device_context(hdc);
        // The rectangle is in the child's coordinates and covers all of it. Both the shift to the
        // child's place and the clipping must come from the device context.
        if (dc) dc->fill_rect({0, 0, 50, 50}, host::draw::Rgb{0, 0, 255});
        end_paint(h, &ps);
        return 0;
    };
    wc.lpszClassName = u"DrawLayerPainter";
    register_class(wc);
    HWND child = create_window(0, u"DrawLayerPainter", u"", WS_CHILD | WS_VISIBLE, 40, 30, 50, 50, top, 1, nullptr, nullptr);
    pump_pending();
    HDC hdc = get_dc(top);
    // The child covers 40..90 by 30..80 of the top window, within this fill, so the blue of its
    // first paint is wiped out too.
    fill_rect(hdc, {0, 0, 120, 100}, rgb(255, 255, 255));
    release_dc(top, hdc);
    RECT part{0, 0, 20, 20};
    invalidate_rect(child, &part, 0);
    pump_pending();
    auto pixels = capture_window(top);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->at(45, 35), 0x0000FFu);  // the child's (5, 5)
    EXPECT_EQ(pixels->at(65, 55), 0xFFFFFFu);  // its (25, 25): outside the update region
    EXPECT_EQ(pixels->at(35, 35), 0xFFFFFFu);  // left of the child
    EXPECT_EQ(device_context(nullptr), nullptr);
}

TEST_F(CoreTest, HitTestingFindsTheDeepestChildAndSkipsTransparentOnes) {
    HWND top = make_top(200, 200);
    HWND group = create_window(0, WC_BUTTON, u"Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 180, 180, top, 1, nullptr, nullptr);
    HWND button = create_window(0, WC_BUTTON, u"B", WS_CHILD | WS_VISIBLE, 20, 30, 50, 20, top, 2, nullptr, nullptr);
    HWND label = create_window(0, WC_STATIC, u"label", WS_CHILD | WS_VISIBLE, 100, 30, 50, 20, top, 3, nullptr, nullptr);
    RECT r;
    get_window_rect(top, &r);
    // window_from_point takes screen coordinates, so the window's corner is added. make_top puts
    // it at (10, 10), which makes at(25, 35) ask about (35, 45).
    auto at = [&](int x, int y) { return window_from_point({r.left + x, r.top + y}); };
    EXPECT_EQ(at(25, 35), button);
    // This point lies in both the label and the group box, so both have to be passed over before
    // the top window is found.
    EXPECT_EQ(at(120, 35), top);   // a static without SS_NOTIFY lets clicks through
    EXPECT_EQ(at(100, 150), top);  // so does a group box
    (void)group;
    (void)label;
}

TEST_F(CoreTest, CaptureKeepsTheMouseAfterItLeaves) {
    HWND top = make_top(200, 200);
    HWND child = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1, nullptr, nullptr);
    // The child covers only 0..50, so without the capture a click at 150, 150 would go to the top
    // window.
    set_capture(child);
    EXPECT_EQ(get_capture(), child);
    // A script-free way to inject: drive a mouse move through the input script.
    ASSERT_TRUE(set_input_script("click-at 150 150\n"));
    log().clear();
    pump_until([] { return script_finished(); });
    pump_pending();
    auto seen = messages_of(child, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const Logged& l : log()) {
        if (l.hwnd == child && l.msg == WM_LBUTTONDOWN) {
            // The child sits at the top window's origin, so its own coordinate is 150 too, well
            // beyond its width of 50.
            EXPECT_EQ(x_of(l.lp), 150);
        }
    }
    release_capture();
    EXPECT_EQ(get_capture(), nullptr);
}

TEST_F(CoreTest, FocusMovesKillBeforeSetAndIsRefusedToDisabledWindows) {
    HWND top = make_top();
    HWND a = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1, nullptr, nullptr);
    HWND b = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, 2, nullptr, nullptr);
    set_focus(a);
    log().clear();
    set_focus(b);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : log())
        if (l.msg == WM_SETFOCUS || l.msg == WM_KILLFOCUS) seen.push_back({l.hwnd, l.msg});
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    enable_window(a, 0);
    // A refusal answers null and leaves the focus where it was, with b.
    EXPECT_EQ(set_focus(a), nullptr);
    EXPECT_EQ(get_focus(), b);
    // Disabling or hiding the focus window takes the focus away.
    enable_window(b, 0);
    EXPECT_EQ(get_focus(), nullptr);
    EXPECT_FALSE(is_window_enabled(b));
}

TEST_F(CoreTest, HiddenAncestorsHideTheirChildren) {
    HWND top = make_top();
    HWND child = create_window(0, recording_class(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1, nullptr, nullptr);
    EXPECT_TRUE(is_window_visible(child));
    show_window(top, SW_HIDE);
    EXPECT_FALSE(is_window_visible(child));
    show_window(top, SW_SHOW);
    // The child itself is neither hidden nor disabled in this test: both answers come from the
    // state of its ancestor.
    enable_window(top, 0);
    EXPECT_FALSE(is_window_enabled(child));
}

TEST_F(CoreTest, TopLevelWindowsAreFoundByClassAndBroughtToTheForeground) {
    HWND first = make_top();
    WNDCLASS wc;
    wc.lpfnWndProc = def_window_proc;
    wc.lpszClassName = u"MonitorFrame";
    register_class(wc);
    HWND frame = create_window(0, u"MonitorFrame", u"Printer one", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, 0, nullptr, nullptr);
    // The empty title matches any title, so only the class decides here.
    EXPECT_EQ(find_window(u"monitorframe", {}), frame);  // class names ignore case
    EXPECT_EQ(find_window(u"MonitorFrame", u"Printer one"), frame);
    EXPECT_EQ(find_window(u"MonitorFrame", u"Printer two"), nullptr);
    // Creating the visible frame after the first window was enough to bring it to the foreground,
    // with no call asking for it.
    EXPECT_EQ(get_foreground_window(), frame);
    EXPECT_TRUE(set_foreground_window(first));
    EXPECT_EQ(get_foreground_window(), first);
    RECT work = get_work_area();
    EXPECT_FALSE(work.empty());
}

TEST_F(CoreTest, AFrameHostsADialogAsItsView) {
    HWND frame = make_top(320, 240);
    static const DialogItemTemplate items[] = {
        {WC_STATIC, u"Status", 100, SS_LEFT, 10, 10, 100, 16},
        {WC_BUTTON, u"Cancel", 101, WS_TABSTOP, 10, 40, 80, 24},
    };
    // WS_CHILD makes the dialog a view inside the frame passed as its parent, not a window of its
    // own.
    static const DialogTemplate view{WS_CHILD | WS_VISIBLE, u"", 320, 240, items};
    HWND dialog = create_dialog_indirect_param(view, frame, recording_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(get_parent(dialog), frame);
    EXPECT_TRUE(is_window_visible(get_dlg_item(dialog, 101)));
    // Its keyboard works from the frame's ordinary loop.
    set_focus(get_dlg_item(dialog, 101));
    log().clear();
    ASSERT_TRUE(set_input_script("key space\n"));
    pump_until([] { return script_finished(); });
    pump_pending();
    // Control 101 with notification code 0, a button click. Despite its label the button's id is
    // not IDCANCEL, so the recording procedure does not end the dialog.
    EXPECT_EQ(commands_seen(dialog), (std::vector<std::string>{"101:0"}));
}

}  // namespace
}  // namespace wintest
