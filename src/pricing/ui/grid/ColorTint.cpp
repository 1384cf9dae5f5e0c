#include "pricing/ui/grid/ColorTint.h"

#include <algorithm>

namespace pricing::ui {

namespace {

constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Integer arithmetic throughout, rounding each division to nearest as the
// 0..240 conversions conventionally do, so that results are reproducible.
int hueToRgb(int n1, int n2, int hue) {
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

int toByte(int component) {
    return std::clamp((component * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
}

}  // namespace

Hls rgbToHls(const QColor& color) {
    const int r = color.red(), g = color.green(), b = color.blue();
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    Hls hls;
    hls.luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        hls.saturation = 0;
        hls.hue = kUndefinedHue;
        return hls;
    }
    const int delta = cMax - cMin;
    if (hls.luminance <= kHlsMax / 2)
        hls.saturation = (delta * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    else
        hls.saturation = (delta * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + delta / 2) / delta;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + delta / 2) / delta;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + delta / 2) / delta;
    int hue;
    if (r == cMax)
        hue = bDelta - gDelta;
    else if (g == cMax)
        hue = kHlsMax / 3 + rDelta - bDelta;
    else
        hue = kHlsMax * 2 / 3 + gDelta - rDelta;
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    hls.hue = hue;
    return hls;
}

QColor hlsToRgb(const Hls& hls) {
    const int lum = hls.luminance, sat = hls.saturation, hue = hls.hue;
    if (sat == 0) {
        const int grey = std::clamp(lum * kRgbMax / kHlsMax, 0, kRgbMax);
        return QColor(grey, grey, grey);
    }
    const int magic2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                          : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lum - magic2;
    return QColor(toByte(hueToRgb(magic1, magic2, hue + kHlsMax / 3)), toByte(hueToRgb(magic1, magic2, hue)),
                  toByte(hueToRgb(magic1, magic2, hue - kHlsMax / 3)));
}

QColor CorComLuminosidade(const QColor& Cor, int Percentual) {
    Hls hls = rgbToHls(Cor);
    hls.luminance = std::clamp(Percentual, 0, 100) * 255 / 100;
    return hlsToRgb(hls);
}

}  // namespace pricing::ui
