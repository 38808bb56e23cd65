// SPDX-License-Identifier: GPL-3.0-or-later
// map_watch TITLE [TIMEOUT_S]: waits until a window titled exactly TITLE is viewable on the X display
// and prints "mapped MICROSECONDS" (wall clock, CLOCK_REALTIME). "ready" is printed once the watch is
// in place, so that a benchmark starts its clock only after that.
//
// The benchmarks used to poll with xdotool, whose every search is a process start of its own (about
// 55 ms here): a moment seen that way can be late by a whole poll, which is coarser than what is being
// measured. This watcher is told by the X server itself: every window mapped on the screen (a window
// manager's frame, or a top-level window without one) comes as a MapNotify on the root window, and
// after each one the tree is searched for the titled window being viewable.
//
// Exit codes: 0 mapped, 1 timeout or lost display, 2 usage.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <time.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

long long wallClockMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> adopt(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    auto reply = adopt(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

class TitledWindowFinder
{
public:
    TitledWindowFinder(xcb_connection_t *connection, xcb_window_t root, std::string title)
        : m_connection(connection), m_root(root), m_title(std::move(title)),
          m_netWmName(internAtom(connection, "_NET_WM_NAME")),
          m_utf8String(internAtom(connection, "UTF8_STRING"))
    {}

    // Whether a viewable window under the root (a top-level window, or a client inside a frame, or a
    // window inside that) carries the title.
    bool viewableWindowExists() const { return searchChildren(m_root, 3); }

private:
    bool searchChildren(xcb_window_t parent, int depth) const
    {
        auto tree = adopt(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        // One round of requests for all children at once, then the replies.
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        attributes.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            attributes.push_back(xcb_get_window_attributes(m_connection, children[i]));
        std::vector<xcb_window_t> viewable;
        for (int i = 0; i < count; ++i) {
            auto reply = adopt(
                xcb_get_window_attributes_reply(m_connection, attributes[static_cast<size_t>(i)], nullptr));
            if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE)
                viewable.push_back(children[i]);
        }
        for (xcb_window_t window : viewable) {
            if (hasTitle(window))
                return true;
            if (depth > 1 && searchChildren(window, depth - 1))
                return true;
        }
        return false;
    }

    bool hasTitle(xcb_window_t window) const
    {
        return propertyIsTitle(window, m_netWmName, m_utf8String) ||
               propertyIsTitle(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    }

    bool propertyIsTitle(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        if (property == XCB_ATOM_NONE)
            return false;
        // One byte more than the title: a longer name is then seen as different.
        const auto words = static_cast<uint32_t>(m_title.size() / 4 + 1);
        auto reply = adopt(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, words), nullptr));
        if (!reply || reply->format != 8)
            return false;
        const int length = xcb_get_property_value_length(reply.get());
        return length >= 0 && static_cast<size_t>(length) == m_title.size() &&
               std::memcmp(xcb_get_property_value(reply.get()), m_title.data(), m_title.size()) == 0;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    std::string m_title;
    xcb_atom_t m_netWmName;
    xcb_atom_t m_utf8String;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: map_watch TITLE [TIMEOUT_S]\n");
        return 2;
    }
    const double timeoutSeconds = argc == 3 ? std::atof(argv[2]) : 30.0;
    if (!(timeoutSeconds > 0)) {
        std::fprintf(stderr, "map_watch: the timeout must be a positive number of seconds\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (auto error = adopt(xcb_request_check(connection, selected))) {
        std::fprintf(stderr, "map_watch: cannot watch the root window\n");
        return 1;
    }

    const TitledWindowFinder finder(connection, root, argv[1]);
    std::printf("ready\n");
    std::fflush(stdout);

    const long long deadline = wallClockMicroseconds() + static_cast<long long>(timeoutSeconds * 1e6);
    // Already there: nothing to wait for.
    bool found = finder.viewableWindowExists();
    long long moment = wallClockMicroseconds();
    while (!found) {
        while (auto event = adopt(xcb_poll_for_event(connection))) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                moment = wallClockMicroseconds();
                if (finder.viewableWindowExists()) {
                    found = true;
                    break;
                }
            }
        }
        if (found)
            break;
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "map_watch: the display went away\n");
            return 1;
        }
        const long long left = deadline - wallClockMicroseconds();
        if (left <= 0) {
            std::fprintf(stderr, "map_watch: no window titled \"%s\" was mapped\n", argv[1]);
            return 1;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left / 1000 + 1));
    }
    std::printf("mapped %lld\n", moment);
    xcb_disconnect(connection);
    return 0;
}
