#include "module/Display.h"

#include <cstdlib>
#include <string_view>

namespace module {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool platformCanStart(std::string_view name, const DisplayEnvironment& e) {
    name = name.substr(0, name.find(':'));   // "offscreen:fontengine=..."
    if (name.empty() || name == "xcb")
        return !e.x11Display.empty();
    if (name.starts_with("wayland"))
        return !e.waylandDisplay.empty();
    return true;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    return {env("QT_QPA_PLATFORM"), env("DISPLAY"), env("WAYLAND_DISPLAY")};
}

bool displayAvailable(const DisplayEnvironment& e) {
    std::string_view list = e.platform;
    if (list.empty())
        return platformCanStart({}, e) || !e.waylandDisplay.empty();
    // Qt tries the platforms of the list in order.
    while (true) {
        const size_t end = list.find(';');
        if (platformCanStart(list.substr(0, end), e))
            return true;
        if (end == std::string_view::npos)
            return false;
        list.remove_prefix(end + 1);
    }
}

}  // namespace module
