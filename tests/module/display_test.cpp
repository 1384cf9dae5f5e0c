// Whether the toolkit could reach a display, from the environment alone.
#include "module/Display.h"

#include <gtest/gtest.h>

namespace {

struct DisplayCase {
    const char* name;
    module::DisplayEnvironment environment;
    bool available;
};

class DisplayAvailable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayAvailable, FollowsThePlatformAndItsDisplay) {
    EXPECT_EQ(module::displayAvailable(GetParam().environment), GetParam().available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayAvailable,
    ::testing::Values(DisplayCase{"NothingSet", {"", "", ""}, false},
                      DisplayCase{"DefaultPlatformWithX11", {"", ":0", ""}, true},
                      DisplayCase{"DefaultPlatformWithWayland", {"", "", "wayland-0"}, true},
                      DisplayCase{"XcbWithoutDisplay", {"xcb", "", "wayland-0"}, false},
                      DisplayCase{"XcbWithDisplay", {"xcb", ":1", ""}, true},
                      DisplayCase{"WaylandWithOnlyX11", {"wayland", ":0", ""}, false},
                      DisplayCase{"OffscreenNeedsNone", {"offscreen", "", ""}, true},
                      DisplayCase{"OffscreenWithOptions", {"offscreen:fontengine=freetype", "", ""}, true},
                      DisplayCase{"MinimalNeedsNone", {"minimal", "", ""}, true},
                      DisplayCase{"ListFallsBackToX11", {"wayland;xcb", ":0", ""}, true},
                      DisplayCase{"ListFallsBackToOffscreen", {"xcb;offscreen", "", ""}, true},
                      DisplayCase{"NoPlatformOfTheListCanStart", {"wayland;xcb", "", ""}, false}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
