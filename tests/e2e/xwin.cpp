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

long pidOf(Window w) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    long pid = 0;
    if (XGetWindowProperty(display, w, property, 0, 1, False, XA_CARDINAL, &actual, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    return pid;
}

std::vector<Top> viewableTops() {
    std::vector<Top> tops;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return tops;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        Top top{children[i],
                pidOf(children[i]),
                "",
                "",
                attributes.x,
                attributes.y,
                attributes.width,
                attributes.height,
                attributes.override_redirect != 0};
        top.role = textProperty(children[i], "WM_WINDOW_ROLE", XA_STRING).value_or("");
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        top.title = textProperty(children[i], "_NET_WM_NAME", utf8)
                        .value_or(textProperty(children[i], "WM_NAME", XA_STRING).value_or(""));
        tops.push_back(top);
    }
    XFree(children);
    return tops;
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
               "destroy ID | disconnect ID | keysyms TEXT | keys TEXT\n",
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
    return usage();
}
