#include "platform/xls/Palette.h"

namespace xls::detail {

namespace {

// The format's default palette, indices 8 to 63.
constexpr std::uint32_t kDefaultPalette[Palette::kSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

}  // namespace

Palette::Palette() {
    for (int i = 0; i < kSize; ++i)
        colors_[i] = Color::rgb(kDefaultPalette[i]);
}

std::uint16_t Palette::indexOf(Color color) {
    for (int i = 0; i < kSize; ++i) {
        if (colors_[i] == color) {
            taken_[i] = true;
            return static_cast<std::uint16_t>(kFirstIndex + i);
        }
    }
    // Redefine the last free entry: the first sixteen are the basic colours
    // other programs expect at their usual places, so they go last.
    for (int i = kSize - 1; i >= 0; --i) {
        if (!taken_[i]) {
            colors_[i] = color;
            taken_[i] = true;
            changed_ = true;
            return static_cast<std::uint16_t>(kFirstIndex + i);
        }
    }
    throw XlsError("A workbook can use at most 56 colours");
}

std::uint16_t Palette::find(Color color) const {
    for (int i = 0; i < kSize; ++i)
        if (taken_[i] && colors_[i] == color)
            return static_cast<std::uint16_t>(kFirstIndex + i);
    throw XlsError("Colour not registered with the workbook");
}

}  // namespace xls::detail
