#pragma once
// Whether the windowing system the toolkit would use can be reached. Qt ends
// the whole process when its platform cannot connect to a display, so the
// module asks first and refuses to show a screen instead.
#include <string>

namespace module {

// The environment that decides it (QT_QPA_PLATFORM, DISPLAY,
// WAYLAND_DISPLAY); empty means unset.
struct DisplayEnvironment {
    std::string platform;
    std::string x11Display;
    std::string waylandDisplay;

    static DisplayEnvironment current();
};

// True when one of the platforms named in `platform` (a ';'-separated list,
// each with optional ':'-options; xcb when unset) can start: xcb needs
// DISPLAY, wayland needs WAYLAND_DISPLAY, platforms drawing into memory or
// onto the console (offscreen, minimal, vnc, linuxfb, eglfs...) need none.
bool displayAvailable(const DisplayEnvironment& environment);

// "Não há tela disponível ..." : why no screen can be shown here.
inline constexpr const char* kNoDisplayMessage =
    "Não há tela disponível (DISPLAY não definido): a tela Precificação Produtos só pode ser aberta numa "
    "sessão gráfica.";

}  // namespace module
