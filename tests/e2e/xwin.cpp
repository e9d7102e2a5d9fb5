// The few X requests the end-to-end scripts need and xdotool 3.2016 lacks: finding windows by
// role, waiting for them with a fine poll, asking a window to close as its close box would,
// and giving typed characters keys of their own.
//
//   xwin list                    every viewable top-level: id pid role x y w h title
//   xwin find SEL...             ids of the viewable top-levels that match; status 1 if none
//   xwin wait MS SEL...          polls every 10 ms until one matches, prints its id
//   xwin gone MS SEL...          polls every 10 ms until none matches
//   xwin close ID                sends WM_DELETE_WINDOW
//   xwin destroy ID              destroys the window, as another client may
//   xwin disconnect ID           closes the connection of the window's client (XKillClient)
//   xwin keysyms TEXT            gives every character of TEXT a key of its own
//   xwin keys TEXT               prints TEXT as keysyms for `xdotool key`; status 1 if one has
//                                no key
//   xwin wm                      the running window manager's name; status 1 if none runs
//   xwin activate ID             asks the window manager to activate the window, as a task bar
//                                would (_NET_ACTIVE_WINDOW); with none, gives it the input
//                                focus; waits up to 3 s until it is active
//   xwin active                  the active window: _NET_ACTIVE_WINDOW, or with no window
//                                manager the top-level that holds the input focus (0x0: none)
//   xwin stacking                managed top-levels from bottom to top
//                                (_NET_CLIENT_LIST_STACKING, or the X stacking order)
//   xwin frame ID                the frame extents: left right top bottom (_NET_FRAME_EXTENTS)
//   xwin hold TITLE              maps an ordinary window of another program and keeps it
//                                until killed
//
// Under a window manager each top-level sits in a frame of the manager's; ids and geometry are
// those of the program's own window inside it (the one with WM_STATE), in root coordinates.
//
// xdotool type remaps a spare key for every character outside ASCII, and the program may read
// the key before it has learnt the new map, so that a character goes missing or comes out as
// the one before. Keys given once, before the program starts, avoid that.
//
// SEL is role=ROLE, title=TITLE (exact), pid=PID or popup (an override-redirect window such as
// an open menu); all given must match.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

Display *display = nullptr;

// Windows come and go while we look; a window that went away is simply not there.
int ignoreErrors(Display *, XErrorEvent *) {
    return 0;
}

struct Selector {
    std::optional<std::string> role;
    std::optional<std::string> title;
    std::optional<long> pid;
    bool popup = false;
};

struct Top {
    Window id;
    long pid;
    std::string role;
    std::string title;
    int x, y, w, h;
    bool popup;
};

std::optional<std::string> textProperty(Window w, const char *name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, w, property, 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) != Success ||
        !data)
        return std::nullopt;
    std::string text(reinterpret_cast<char *>(data), count);
    XFree(data);
    if (actual == None)
        return std::nullopt;
    return text;
}

std::vector<unsigned long> cardinals(Window w, const char *name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actual, &format, &count, &after, &data) != Success ||
        !data)
        return values;
    if (actual == type && format == 32) {
        const auto *longs = reinterpret_cast<unsigned long *>(data);
        values.assign(longs, longs + count);
    }
    XFree(data);
    return values;
}

long pidOf(Window w) {
    const auto pid = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
    return pid.size() == 1 ? static_cast<long>(pid.front()) : 0;
}

// Polls until `done` holds or `ms` have passed.
template <typename Done> bool poll(long ms, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool hasWmState(Window w) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, "WM_STATE", False);
    if (XGetWindowProperty(display, w, property, 0, 0, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) != Success)
        return false;
    if (data)
        XFree(data);
    return actual != None;
}

std::vector<Window> childrenOf(Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return list;
    list.assign(children, children + count);
    if (children)
        XFree(children);
    return list;
}

// The program's window inside a frame of the window manager (the one with WM_STATE), or the
// top-level itself when nothing frames it.
Window clientOf(Window top, int depth = 0) {
    if (hasWmState(top))
        return top;
    if (depth < 4)
        for (Window child : childrenOf(top))
            if (Window client = clientOf(child, depth + 1); client != child || hasWmState(child))
                return client;
    return top;
}

// The window manager's check window, when one runs.
std::optional<Window> wmCheck() {
    const auto check = cardinals(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1)
        return std::nullopt;
    const auto self = cardinals(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (self.size() != 1 || self[0] != check[0])
        return std::nullopt; // left behind by one that has gone
    return check[0];
}

std::optional<Top> describe(Window id, bool popup) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    Top top{id, pidOf(id), "", "", x, y, attributes.width, attributes.height, popup};
    top.role = textProperty(id, "WM_WINDOW_ROLE", XA_STRING).value_or("");
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    top.title = textProperty(id, "_NET_WM_NAME", utf8)
                    .value_or(textProperty(id, "WM_NAME", XA_STRING).value_or(""));
    return top;
}

// Bottom to top, as the X server stacks them.
std::vector<Top> viewableTops() {
    std::vector<Top> tops;
    const std::optional<Window> manager = wmCheck();
    for (Window child : childrenOf(DefaultRootWindow(display))) {
        if (manager && child == *manager)
            continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, child, &attributes) ||
            attributes.map_state != IsViewable || attributes.c_class == InputOnly)
            continue; // the window manager's screen-edge sensors are input-only
        const bool popup = attributes.override_redirect != 0;
        if (auto top = describe(popup ? child : clientOf(child), popup))
            tops.push_back(*top);
    }
    return tops;
}

Window topLevelOf(Window w) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &r, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return clientOf(w);
        w = parent;
    }
}

Window activeWindow() {
    if (wmCheck()) {
        const auto active = cardinals(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? 0 : active[0];
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display))
        return 0;
    return topLevelOf(focus);
}

int activate(Window w) {
    if (wmCheck()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager or task bar: the user's own choice
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, w);
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    return poll(3000, [&] { return activeWindow() == w; }) ? 0 : 1;
}

int stacking() {
    if (wmCheck()) {
        for (unsigned long id :
             cardinals(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
            std::printf("0x%lx\n", id);
        return 0;
    }
    for (const Top &top : viewableTops())
        if (!top.popup)
            std::printf("0x%lx\n", top.id);
    return 0;
}

int frame(Window w) {
    auto extents = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    extents.resize(4, 0);
    std::printf("%lu %lu %lu %lu\n", extents[0], extents[1], extents[2], extents[3]);
    return 0;
}

int wmName() {
    const auto check = wmCheck();
    if (!check)
        return 1;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::puts(textProperty(*check, "_NET_WM_NAME", utf8).value_or("").c_str());
    return 0;
}

int hold(const char *title) {
    const int screen = DefaultScreen(display);
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 300, 200, 0,
                                         BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, w, title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(title),
                    static_cast<int>(std::strlen(title)));
    const char role[] = "other";
    XChangeProperty(display, w, XInternAtom(display, "WM_WINDOW_ROLE", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(role),
                    sizeof role - 1);
    XMapWindow(display, w);
    XSync(display, False);
    std::printf("0x%lx\n", w);
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

bool matches(const Top &top, const Selector &selector) {
    return (!selector.role || *selector.role == top.role) &&
           (!selector.title || *selector.title == top.title) &&
           (!selector.pid || *selector.pid == top.pid) && (!selector.popup || top.popup);
}

std::vector<Window> find(const Selector &selector) {
    std::vector<Window> ids;
    for (const Top &top : viewableTops())
        if (matches(top, selector))
            ids.push_back(top.id);
    return ids;
}

std::optional<Selector> parseSelector(int argc, char **argv, int first) {
    Selector selector;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("role=", 0) == 0)
            selector.role = arg.substr(5);
        else if (arg.rfind("title=", 0) == 0)
            selector.title = arg.substr(6);
        else if (arg == "popup")
            selector.popup = true;
        else if (arg.rfind("pid=", 0) == 0)
            selector.pid = std::strtol(arg.c_str() + 4, nullptr, 10);
        else
            return std::nullopt;
    }
    return selector;
}

int closeWindow(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, w, False, NoEventMask, &event))
        return 1;
    XSync(display, False);
    return 0;
}

// Code points of a UTF-8 text; bytes that do not decode are skipped.
std::vector<unsigned long> codePoints(const std::string &text) {
    std::vector<unsigned long> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        unsigned long point = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        points.push_back(point);
        i += length;
    }
    return points;
}

KeySym keysymOf(unsigned long point) {
    return point < 0x100 ? point : 0x1000000 + point;
}

int printKeys(const std::string &text) {
    std::string keys;
    for (unsigned long point : codePoints(text)) {
        const KeySym symbol = keysymOf(point);
        if (XKeysymToKeycode(display, symbol) == 0) {
            std::fprintf(stderr, "xwin: no key gives U+%04lX\n", point);
            return 1;
        }
        char hex[32];
        std::snprintf(hex, sizeof hex, "%s0x%lx", keys.empty() ? "" : " ", symbol);
        keys += hex;
    }
    std::puts(keys.c_str());
    return 0;
}

int mapKeysyms(const std::string &text) {
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym *map = XGetKeyboardMapping(display, first, last - first + 1, &perCode);
    if (!map)
        return 1;
    std::vector<bool> used(last - first + 1);
    for (int code = first; code <= last; ++code)
        for (int k = 0; k < perCode; ++k)
            if (map[(code - first) * perCode + k] != NoSymbol)
                used[code - first] = true;
    XFree(map);
    // Keep the highest free key for xdotool's own use.
    int next = first;
    std::set<unsigned long> done;
    for (unsigned long point : codePoints(text)) {
        if (point < 0x80 || !done.insert(point).second)
            continue;
        const KeySym symbol = keysymOf(point);
        if (XKeysymToKeycode(display, symbol) != 0)
            continue;
        while (next < last && used[next - first])
            ++next;
        if (next >= last)
            return 1;
        std::vector<KeySym> symbols(perCode, symbol);
        XChangeKeyboardMapping(display, next, perCode, symbols.data(), 1);
        XSync(display, False);
        used[next - first] = true;
    }
    return 0;
}

int usage() {
    std::fputs("usage: xwin list | find SEL... | wait MS SEL... | gone MS SEL... | close ID | "
               "destroy ID | disconnect ID | keysyms TEXT | keys TEXT | wm | activate ID | "
               "active | stacking | frame ID | hold TITLE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("xwin: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    if (command == "list") {
        for (const Top &top : viewableTops())
            std::printf("0x%lx %ld %s %d %d %d %d %s\n", top.id, top.pid,
                        top.role.empty() ? "-" : top.role.c_str(), top.x, top.y, top.w, top.h,
                        top.title.c_str());
        return 0;
    }
    if (command == "find") {
        const auto selector = parseSelector(argc, argv, 2);
        if (!selector)
            return usage();
        const std::vector<Window> ids = find(*selector);
        for (Window id : ids)
            std::printf("0x%lx\n", id);
        return ids.empty() ? 1 : 0;
    }
    if (command == "wait" || command == "gone") {
        if (argc < 4)
            return usage();
        const long ms = std::strtol(argv[2], nullptr, 10);
        const auto selector = parseSelector(argc, argv, 3);
        if (!selector)
            return usage();
        std::vector<Window> ids;
        const bool waitForIt = command == "wait";
        const bool ok = poll(ms, [&] {
            ids = find(*selector);
            return waitForIt ? !ids.empty() : ids.empty();
        });
        if (ok && waitForIt)
            std::printf("0x%lx\n", ids.front());
        return ok ? 0 : 1;
    }
    if (command == "close" && argc == 3)
        return closeWindow(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    if ((command == "destroy" || command == "disconnect") && argc == 3) {
        const auto w = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
        if (command == "destroy")
            XDestroyWindow(display, w);
        else
            XKillClient(display, w);
        XSync(display, False);
        return 0;
    }
    if (command == "keysyms" && argc == 3)
        return mapKeysyms(argv[2]);
    if (command == "keys" && argc == 3)
        return printKeys(argv[2]);
    if (command == "wm" && argc == 2)
        return wmName();
    if (command == "activate" && argc == 3)
        return activate(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    if (command == "active" && argc == 2) {
        std::printf("0x%lx\n", activeWindow());
        return 0;
    }
    if (command == "stacking" && argc == 2)
        return stacking();
    if (command == "frame" && argc == 3)
        return frame(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    if (command == "hold" && argc == 3)
        return hold(argv[2]);
    return usage();
}
