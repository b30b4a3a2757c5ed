// The desktop back end: each visible top-level window is an SDL window whose surface
// shows the window's pixels; SDL's mouse, key and text events become window input.
#include <SDL2/SDL.h>

#include <map>
#include <mutex>
#include <set>

#include "core.h"
#include "input.h"

namespace host::win::detail {
namespace {

// Shows each visible top-level window in an SDL window of its own and feeds SDL input back as
// window messages. window_changed only notes a handle under a mutex; the next pump or present
// calls sync, which creates, updates or destroys the SDL windows, so that work stays on the thread
// calling those two. present copies changed surfaces to the screen, while pump drains the event
// queue and translates keys to virtual keys, with 0 for a key that has no match. make_desktop must
// have started SDL video first, and the destructor ends it.
UINT virtual_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_F1: return VK_F1;
        case SDLK_F4: return VK_F4;
        default:
            if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
            if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
            return 0;
    }
}

class SdlDesktop : public Desktop {
public:
    ~SdlDesktop() override {
        // The windows have to go before the video subsystem they belong to is shut down.
        for (auto& [h, w] : windows_) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool pump() override {
        // Comes first so that events are matched against the current set of windows.
        sync();
        bool delivered = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Set for any event, even one ignored below, so the idle loop turns again before the
            // script moves on.
            delivered = true;
            switch (e.type) {
                case SDL_MOUSEMOTION: mouse(e.motion.windowID, e.motion.x, e.motion.y, WM_MOUSEMOVE); break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    // Every button but the right one is reported as the left. Only a click count
                    // of exactly 2 makes a double click; a third quick press is an ordinary one.
                    UINT msg = e.button.button == SDL_BUTTON_RIGHT ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                                                   : (down ? (e.button.clicks == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP);
                    mouse(e.button.windowID, e.button.x, e.button.y, msg);
                    break;
                }
                case SDL_MOUSEWHEEL:
                    // To the focus, as desktop wheels go; one notch is 120.
                    if (HWND target = get_focus())
                        post_message(target, WM_MOUSEWHEEL, make_wparam(0, static_cast<WORD>(static_cast<std::int16_t>(e.wheel.y * 120))), 0);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // Keys without a virtual key are dropped here. Typed characters arrive
                    // separately as SDL_TEXTINPUT, so this case posts no text.
                    if (UINT vk = virtual_key(e.key.keysym.sym)) inject_key(vk, e.type == SDL_KEYDOWN);
                    break;
                case SDL_TEXTINPUT: {
                    // UTF-8 to UTF-16, characters of the basic plane.
                    const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
                    while (*s) {
                        char32_t c = *s++;
                        if (c >= 0xC0) {
                            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
                            // Strips the length marker from the lead byte. For C3 A9, extra is 1
                            // and the mask 0x1F, so 0xC3 leaves 3, and 3 << 6 | 0x29 gives 0xE9.
                            c &= 0x3F >> extra;
                            // Stops at the first byte that is not a continuation byte, so a
                            // sequence cut short does not read past the terminator.
                            for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i) c = (c << 6) | (*s++ & 0x3F);
                        }
                        if (c >= 32 && c < 0x10000) inject_char(static_cast<char16_t>(c));
                    }
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                        // The SDL window stays for now. The window itself handles the request, and
                        // sync removes the SDL side once it is hidden or gone.
                        if (HWND h = hwnd_of(e.window.windowID)) post_message(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                    } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                        // The desktop placed the window: keep its screen position true.
                        if (HWND h = hwnd_of(e.window.windowID)) {
                            std::lock_guard lock(state_mutex());
                            if (Window* w = find_window_object(h))
                                w->rect = {e.window.data1, e.window.data2, e.window.data1 + w->rect.width(),
                                           e.window.data2 + w->rect.height()};
                        }
                    } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        // An exposed area needs drawing again although the window's pixels have
                        // not changed, so the next present ignores the dirty flags.
                        force_present_ = true;
                    }
                    break;
                default: break;
            }
        }
        return delivered;
    }

    // Makes no SDL calls, so it can come from a thread other than the one that pumps. Repeated
    // changes to one window collapse into one entry.
    void window_changed(HWND top) override {
        std::lock_guard lock(mutex_);
        changed_.insert(top);
    }

    void present() override {
        sync();
        for (auto& [h, w] : windows_) {
            Window* win = find_window_object(h);
            if (!win) continue;
            if (!win->surface_dirty && !force_present_) continue;
            SDL_Surface* surface = SDL_GetWindowSurface(w);
            // surface_dirty stays set here, so the window is tried again on the next present.
            if (!surface) continue;
            std::lock_guard lock(state_mutex());
            ensure_surface(*win);
            // The SDL window and the drawn surface can differ in size around a resize; the smaller
            // of each bounds the copy to both buffers.
            int width = std::min(surface->w, win->surface_width), height = std::min(surface->h, win->surface_height);
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, win->surface.data(), win->surface_width * 4,
                              surface->format->format, surface->pixels, surface->pitch);
            SDL_UpdateWindowSurface(w);
            win->surface_dirty = false;
        }
        force_present_ = false;
    }

private:
    // Returns null for an id that is no longer in the map, so late events for a destroyed SDL
    // window are dropped.
    HWND hwnd_of(Uint32 id) {
        for (auto& [h, w] : windows_)
            if (SDL_GetWindowID(w) == id) return h;
        return nullptr;
    }

    // The SDL window has the size of the whole window rectangle, so its coordinates already are
    // what inject_mouse takes relative to the top-level window.
    void mouse(Uint32 id, int x, int y, UINT msg) {
        if (HWND h = hwnd_of(id)) inject_mouse(h, {x, y}, msg);
    }

    // Makes the SDL windows follow the top-level windows' show state, size and caption.
    void sync() {
        std::set<HWND> changed;
        {
            std::lock_guard lock(mutex_);
            // Swapping keeps the lock short, and changes reported while the loop runs wait for the
            // next sync.
            changed.swap(changed_);
        }
        for (HWND h : changed) {
            Window* w = find_window_object(h);
            // A destroyed, hidden or child window counts as not visible, and any SDL window it had
            // is removed.
            bool visible = w && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE);
            auto it = windows_.find(h);
            if (!visible) {
                if (it != windows_.end()) {
                    SDL_DestroyWindow(it->second);
                    windows_.erase(it);
                }
                continue;
            }
            std::string title = utf8(w->text);
            // An empty window is still given one pixel each way, because SDL needs a positive
            // size.
            int width = std::max(1, w->rect.width()), height = std::max(1, w->rect.height());
            if (it == windows_.end()) {
                Uint32 flags = SDL_WINDOW_SHOWN;
                // Without caption bits the desktop must add no frame of its own, and the window
                // stays above the others.
                if (!(w->style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_TOOLTIP;
                SDL_Window* sw = SDL_CreateWindow(title.c_str(), w->rect.left, w->rect.top, width, height, flags);
                // The handle has already left changed_, so creation is tried again only when the
                // window next changes.
                if (!sw) continue;
                windows_[h] = sw;
                force_present_ = true;
            } else {
                SDL_SetWindowTitle(it->second, title.c_str());
                int cw, ch;
                SDL_GetWindowSize(it->second, &cw, &ch);
                if (cw != width || ch != height) SDL_SetWindowSize(it->second, width, height);
                if (get_active_window() == h) SDL_RaiseWindow(it->second);
                force_present_ = true;
            }
        }
    }

    // Encodes each 16-bit unit by itself as one to three bytes; 0xE9 becomes C3 A9.
    static std::string utf8(const std::u16string& s) {
        std::string out;
        for (char16_t c : s) {
            if (c < 0x80) out += static_cast<char>(c);
            else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
            else out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    // Guards only changed_. windows_ and force_present_ are used without it, by the thread that
    // presents and pumps.
    std::mutex mutex_;
    std::set<HWND> changed_;
    std::map<HWND, SDL_Window*> windows_;
    // Starts true so that the first present draws windows whose surface is not marked dirty.
    bool force_present_ = true;
};

}  // namespace

// The caller owns the returned object, whose destructor undoes the SDL start made here. On failure
// error receives SDL's message if it is not null.
Desktop* make_desktop(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // SDL_TEXTINPUT events, the source of typed characters in pump, come only while text input is
    // on.
    SDL_StartTextInput();
    return new SdlDesktop();
}

// Opens video and closes it again at once. SDL counts subsystem starts, so probing does not shut
// down a desktop that is already open.
bool desktop_probe() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace host::win::detail
