// The banner of the settings dialog and the program's icon, painted from a few
// formulas: a dusk sky over rolling hills with a low sun and a grid floor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/Resources.h"

namespace {

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    t = std::min(1.0f, std::max(0.0f, t));
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

BYTE toByte(float v) { return static_cast<BYTE>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); }

void putLe32(std::vector<BYTE>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A BITMAPINFOHEADER for a bottom-up picture, followed by room for its rows.
std::vector<BYTE> dibHeader(int width, int height, int bits) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * (bits / 8) + 3) & ~3u;
    std::vector<BYTE> dib(40 + rowBytes * height, 0);
    putLe32(&dib, 0, 40);
    putLe32(&dib, 4, static_cast<uint32_t>(width));
    putLe32(&dib, 8, static_cast<uint32_t>(height));
    dib[12] = 1;  // planes
    dib[14] = static_cast<BYTE>(bits);
    putLe32(&dib, 20, rowBytes * height);
    return dib;
}

// The banner at (x, y), y = 0 at the top.
Colour bannerPixel(float x, float y) {
    const float w = kBannerWidth, h = kBannerHeight;
    const float horizon = h * 0.62f;
    const Colour zenith{0.05f, 0.03f, 0.16f}, dusk{0.78f, 0.25f, 0.42f}, glow{1.0f, 0.72f, 0.35f};
    Colour c;
    if (y < horizon) {
        c = mix(zenith, dusk, std::pow(y / horizon, 1.6f));
        // the sun, banded by the horizon's haze
        const float sx = w * 0.72f, sy = horizon - 6.0f;
        const float d = std::hypot(x - sx, (y - sy) * 1.1f);
        if (d < 30.0f && std::fmod(horizon - y, 7.0f) > 2.0f * (1.0f - (horizon - y) / 40.0f)) c = glow;
        c = mix(c, glow, 0.55f * std::exp(-d / 45.0f));
        // hills in front of the sky
        const float hill = horizon - 14.0f - 10.0f * std::sin(x * 0.021f + 0.7f) - 6.0f * std::sin(x * 0.057f + 2.1f);
        if (y > hill) c = mix(Colour{0.08f, 0.04f, 0.14f}, Colour{0.22f, 0.08f, 0.24f}, (y - hill) / 20.0f);
    } else {
        // a floor of glowing lines running to the vanishing point under the sun
        const float depth = (y - horizon) / (h - horizon);  // 0 at the horizon, 1 at the bottom
        c = mix(Colour{0.10f, 0.02f, 0.18f}, Colour{0.02f, 0.0f, 0.05f}, depth);
        const float z = 1.0f / (depth + 0.05f);
        const float rowLine = std::fabs(std::fmod(z * 2.0f, 1.0f) - 0.5f);
        const float u = (x - w * 0.72f) / (depth + 0.05f) / 40.0f;
        const float colLine = std::fabs(u - std::round(u));
        const float line = std::max(rowLine < 0.06f * depth + 0.02f ? 1.0f : 0.0f, colLine < 0.05f ? 1.0f : 0.0f);
        c = mix(c, Colour{0.95f, 0.35f, 0.85f}, line * (0.35f + 0.65f * depth));
    }
    // a soft vignette
    const float vx = (x / w - 0.5f) * 2.0f, vy = (y / h - 0.5f) * 2.0f;
    const float v = 1.0f - 0.25f * (vx * vx + vy * vy);
    return {c.r * v, c.g * v, c.b * v};
}

}  // namespace

const BYTE* bannerBitmap(DWORD* size) {
    static const std::vector<BYTE> dib = [] {
        std::vector<BYTE> out = dibHeader(kBannerWidth, kBannerHeight, 24);
        const size_t rowBytes = (kBannerWidth * 3 + 3) & ~size_t(3);
        for (int y = 0; y < kBannerHeight; ++y) {
            BYTE* row = out.data() + 40 + rowBytes * (kBannerHeight - 1 - y);  // bottom-up
            for (int x = 0; x < kBannerWidth; ++x) {
                const Colour c = bannerPixel(static_cast<float>(x), static_cast<float>(y));
                row[3 * x + 0] = toByte(c.b);
                row[3 * x + 1] = toByte(c.g);
                row[3 * x + 2] = toByte(c.r);
            }
        }
        return out;
    }();
    *size = static_cast<DWORD>(dib.size());
    return dib.data();
}

const BYTE* programIcon(DWORD* size) {
    // A sun disc in the banner's colours, on a transparent ground.
    static const std::vector<BYTE> dib = [] {
        std::vector<BYTE> out = dibHeader(kIconSize, kIconSize, 32);
        for (int y = 0; y < kIconSize; ++y) {
            BYTE* row = out.data() + 40 + 4 * kIconSize * (kIconSize - 1 - y);
            for (int x = 0; x < kIconSize; ++x) {
                const float dx = x + 0.5f - kIconSize / 2.0f, dy = y + 0.5f - kIconSize / 2.0f;
                const float d = std::hypot(dx, dy) / (kIconSize / 2.0f);
                const bool band = std::fmod(static_cast<float>(y), 6.0f) < 1.5f && y > kIconSize / 2;
                const Colour c = mix(Colour{1.0f, 0.8f, 0.35f}, Colour{0.9f, 0.25f, 0.5f}, (y + 0.5f) / kIconSize);
                const float alpha = d < 0.92f && !band ? 1.0f : (d < 1.0f && !band ? (1.0f - d) / 0.08f : 0.0f);
                row[4 * x + 0] = toByte(c.b);
                row[4 * x + 1] = toByte(c.g);
                row[4 * x + 2] = toByte(c.r);
                row[4 * x + 3] = toByte(alpha);
            }
        }
        return out;
    }();
    *size = static_cast<DWORD>(dib.size());
    return dib.data();
}
