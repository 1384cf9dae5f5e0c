#pragma once
// The workbook's colour palette. Cells name colours by palette index
// (8..63); the file carries the 56 colours in a PALETTE record, so any
// RGB colour can be used as long as a workbook needs at most 56 of them.
#include "platform/xls/Workbook.h"

#include <array>
#include <cstdint>

namespace xls::detail {

class Palette {
public:
    static constexpr int kFirstIndex = 8;
    static constexpr int kSize = 56;

    Palette();
    // The index showing `color`: a built-in entry of that colour when there
    // is one, else a free entry redefined to it. XlsError when all 56 entries
    // are taken.
    std::uint16_t indexOf(Color color);
    // The index already given to `color` by indexOf().
    std::uint16_t find(Color color) const;
    bool changed() const { return changed_; }
    const std::array<Color, kSize>& colors() const { return colors_; }

private:
    std::array<Color, kSize> colors_;
    std::array<bool, kSize> taken_{};
    bool changed_ = false;
};

}  // namespace xls::detail
