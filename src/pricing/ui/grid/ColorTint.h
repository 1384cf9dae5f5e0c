#pragma once
// Colour tints of the grids: hue/luminance/saturation on the 0..240 scale
// that the grids' colour rules are written in, and CorComLuminosidade.
#include <QColor>

namespace pricing::ui {

// Hue, luminance and saturation, each 0..240 (luminance 240 is white). A grey
// has saturation 0 and the conventional "undefined" hue 160.
struct Hls {
    int hue = 0;
    int luminance = 0;
    int saturation = 0;
    bool operator==(const Hls&) const = default;
};

inline constexpr int kHlsMax = 240;

Hls rgbToHls(const QColor& color);
// Components outside 0..255 after the conversion are clamped.
QColor hlsToRgb(const Hls& hls);

// The colour with the hue and saturation of `Cor` and the luminance
// int(Percentual * 255 / 100) on the 0..240 scale, Percentual clamped to
// 0..100 (85 gives 216, 90 gives 229).
QColor CorComLuminosidade(const QColor& Cor, int Percentual);

}  // namespace pricing::ui
