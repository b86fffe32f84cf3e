/*
 * Reads window-manager state over its own xcb connection to the test's X server, starting from the
 * root window found at construction. Nearly every reader goes through property32, one blocking
 * get-property round trip that returns a 32-bit property's values, or nothing when the reply or
 * format is wrong. atomNames turns such atom lists into names with a prefix cut off. windowManager
 * reads a name only after the check window points back at itself. managerTakesWindowsOn maps
 * throwaway windows until one shows in the client list. A failed connect leaves connection_ null,
 * so property reads and geometry come back empty.
 */
#include "x_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace wm_test {

namespace {
// xcb allocates each reply with malloc, so this owner releases it with free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}
}  // namespace

XProbe::XProbe(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect hands back a connection object even on failure, which must still be
    // disconnected; connection_ stays null and connected() reports false.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

XProbe::~XProbe() {
    if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t XProbe::atom(const char* name) {
    // only_if_exists is 0, so a name the server has not seen yet is created rather than answered
    // with NONE.
    auto r = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string XProbe::atomName(xcb_atom_t a) {
    auto r =
        reply(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr));
    if (!r) return {};
    return std::string(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
}

std::vector<uint32_t> XProbe::property32(xcb_window_t window, const char* name) {
    if (!connection_) return {};
    auto r = reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    // A property of 8- or 16-bit format, such as a string, is refused here and reads as empty.
    if (!r || r->format != 32) return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes: four frame extents come as 16 bytes, giving 4 values. At most
    // 4096 values are asked for.
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

std::set<std::string> XProbe::atomNames(xcb_window_t window, const char* property,
                                        const std::string& prefix) {
    std::set<std::string> names;
    for (uint32_t a : property32(window, property)) {
        std::string n = atomName(a);
        // Keeps only what follows the prefix: "_NET_WM_ACTION_CLOSE" becomes "CLOSE"; a name
        // without the prefix is kept whole.
        if (n.rfind(prefix, 0) == 0) n.erase(0, prefix.size());
        names.insert(n);
    }
    return names;
}

std::string XProbe::windowManager() {
    const auto check = property32(root_, "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) return {};
    // A manager that has ended leaves the root's property behind: its window must still
    // point at itself.
    const auto self = property32(check[0], "_NET_SUPPORTING_WM_CHECK");
    if (self.empty() || self[0] != check[0]) return {};
    // Any type is accepted and the bytes are taken as they stand, up to 256 32-bit units.
    auto r = reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, check[0], atom("_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr));
    if (!r) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       xcb_get_property_value_length(r.get()));
}

bool XProbe::managerTakesWindowsOn(int seconds) {
    if (!connection_) return false;
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // A window mapped while the manager still starts may be lost: a new one is tried
        // after a while, until the limit.
        const xcb_window_t w = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        xcb_map_window(connection_, w);
        xcb_flush(connection_);
        bool managed = false;
        const auto retry =
            std::min(until, std::chrono::steady_clock::now() + std::chrono::seconds(3));
        while (!managed && std::chrono::steady_clock::now() < retry) {
            const auto list = property32(root_, "_NET_CLIENT_LIST");
            managed = std::find(list.begin(), list.end(), w) != list.end();
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Destroyed whether taken on or not, so failed tries leave no window behind.
        xcb_destroy_window(connection_, w);
        xcb_flush(connection_);
        if (managed) return true;
    }
    return false;
}

std::vector<xcb_window_t> XProbe::stacking() {
    return property32(root_, "_NET_CLIENT_LIST_STACKING");
}

xcb_window_t XProbe::activeWindow() {
    const auto v = property32(root_, "_NET_ACTIVE_WINDOW");
    // 0 when the manager has set no active window.
    return v.empty() ? 0 : v[0];
}

std::vector<uint32_t> XProbe::frameExtents(xcb_window_t window) {
    return property32(window, "_NET_FRAME_EXTENTS");
}

std::set<std::string> XProbe::allowedActions(xcb_window_t window) {
    return atomNames(window, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_");
}

std::set<std::string> XProbe::state(xcb_window_t window) {
    return atomNames(window, "_NET_WM_STATE", "_NET_WM_STATE_");
}

QRect XProbe::geometry(xcb_window_t window) {
    if (!connection_) return {};
    auto g =
        reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // get_geometry gives a position relative to the parent, which under a reparenting manager is
    // its frame; translating the origin to the root gives screen coordinates.
    auto t = reply(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    // Either reply fails when the window no longer exists.
    if (!g || !t) return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

QRect XProbe::screen() {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
}

}  // namespace wm_test
