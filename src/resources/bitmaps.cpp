#include "resources/bitmaps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace ardeko {

namespace {

using platform::Bitmap;
using platform::Rgb;

constexpr Rgb kLightGrey{192, 192, 192};
constexpr Rgb kMidGrey{128, 128, 128};
constexpr Rgb kDarkGrey{64, 64, 64};
constexpr Rgb kPaleYellow{255, 255, 191};

// A bitmap being drawn; writes outside it are dropped so shapes may touch the edges.
class Picture {
public:
    Picture(int width, int height, Rgb background)
    {
        bitmap_.width = width;
        bitmap_.height = height;
        bitmap_.pixels.assign(static_cast<std::size_t>(width) * height, background);
    }

    int width() const { return bitmap_.width; }
    int height() const { return bitmap_.height; }

    void set(int x, int y, Rgb color)
    {
        if (x < 0 || y < 0 || x >= bitmap_.width || y >= bitmap_.height) return;
        bitmap_.pixels[static_cast<std::size_t>(y) * bitmap_.width + x] = color;
    }

    void fill(const std::function<Rgb(int x, int y)>& colorAt)
    {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) set(x, y, colorAt(x, y));
    }

    // Every pixel whose centre lies within radius of (cx, cy), coloured by colorAt.
    template <typename ColorAt>
    void disc(double cx, double cy, double radius, const ColorAt& colorAt)
    {
        const int top = static_cast<int>(std::floor(cy - radius));
        const int bottom = static_cast<int>(std::ceil(cy + radius));
        const int left = static_cast<int>(std::floor(cx - radius));
        const int right = static_cast<int>(std::ceil(cx + radius));
        // Squared distances: the icon's strokes are thousands of discs, drawn at every start.
        const double reach = radius * radius;
        for (int y = top; y <= bottom; ++y) {
            const double dy = y + 0.5 - cy;
            for (int x = left; x <= right; ++x) {
                const double dx = x + 0.5 - cx;
                if (dx * dx + dy * dy <= reach) set(x, y, colorAt(x, y));
            }
        }
    }
    void disc(double cx, double cy, double radius, Rgb color)
    {
        disc(cx, cy, radius, [color](int, int) { return color; });
    }

    // A round-ended stroke of the given width.
    void stroke(double x0, double y0, double x1, double y1, double width, Rgb color)
    {
        const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, color);
        }
    }

    void rect(int left, int top, int right, int bottom, Rgb color)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) set(x, y, color);
    }

    Bitmap take() { return std::move(bitmap_); }

private:
    Bitmap bitmap_;
};

// A sunken panel: grey over black at the top and left edges, white over light grey at
// the bottom and right, around a face the windows write on.
Bitmap panel(int width, int height, const std::function<Rgb(int x, int y)>& face)
{
    Picture p(width, height, kLightGrey);
    p.fill(face);
    const int right = width - 1;
    const int bottom = height - 1;
    for (int ring = 0; ring < 2; ++ring) {
        const Rgb shadow = ring == 0 ? kMidGrey : platform::kBlack;
        const Rgb light = ring == 0 ? platform::kWhite : kLightGrey;
        for (int x = ring; x <= right - ring; ++x) {
            p.set(x, ring, shadow);
            p.set(x, bottom - ring, light);
        }
        for (int y = ring; y <= bottom - ring; ++y) {
            p.set(ring, y, shadow);
            p.set(right - ring, y, light);
        }
        // The corners where light meets shadow belong to the shadow's edge.
        p.set(right - ring, ring, shadow);
        p.set(ring, bottom - ring, shadow);
    }
    return p.take();
}

Bitmap plainPanel(int width, int height, Rgb face)
{
    return panel(width, height, [face](int, int) { return face; });
}

// Pale yellow mixed from white and a stronger yellow in a checkerboard.
Bitmap ditheredYellowPanel(int width, int height)
{
    return panel(width, height, [](int x, int y) {
        return (x + y) % 2 == 0 ? platform::kWhite : Rgb{255, 255, 128};
    });
}

// The shade of a bevelled ring at a point: light towards the upper left, dark towards
// the lower right.
Rgb bevelShade(double dx, double dy)
{
    const double length = std::hypot(dx, dy);
    const double facing = length == 0 ? 0 : (-dx - dy) / (length * std::numbers::sqrt2);
    if (facing > 0.35) return platform::kWhite;
    if (facing < -0.35) return kDarkGrey;
    return kMidGrey;
}

Bitmap stopwatch()
{
    Picture p(80, 80, kLightGrey);
    const double cx = 40, cy = 45;

    // Crown on its stem, and the reset button at the upper right.
    p.rect(37, 6, 43, 15, kMidGrey);
    p.rect(38, 6, 40, 15, platform::kWhite);
    p.rect(32, 1, 48, 7, platform::kBlack);
    p.rect(33, 2, 47, 6, kMidGrey);
    p.rect(33, 2, 47, 3, platform::kWhite);
    p.stroke(61, 22, 66, 17, 6, platform::kBlack);
    p.stroke(61, 22, 66, 17, 4, kMidGrey);

    // Case with its bevel, then the dial.
    p.disc(cx, cy, 33, platform::kBlack);
    p.disc(cx, cy, 32, [&](int x, int y) { return bevelShade(x + 0.5 - cx, y + 0.5 - cy); });
    p.disc(cx, cy, 28, platform::kBlack);
    p.disc(cx, cy, 27, platform::kWhite);

    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * std::numbers::pi / 6;
        const double sx = std::sin(angle), sy = -std::cos(angle);
        const bool quarter = hour % 3 == 0;
        const double inner = quarter ? 20 : 22;
        p.stroke(cx + sx * inner, cy + sy * inner, cx + sx * 25, cy + sy * 25, quarter ? 2.5 : 1.2,
                 platform::kBlack);
    }

    // Minute hand at twelve, second hand sweeping past four.
    p.stroke(cx, cy, cx, cy - 17, 3, platform::kBlack);
    const double second = 130 * std::numbers::pi / 180;
    p.stroke(cx - std::sin(second) * 6, cy + std::cos(second) * 6, cx + std::sin(second) * 22,
             cy - std::cos(second) * 22, 1.5, Rgb{200, 0, 0});
    p.disc(cx, cy, 3, platform::kBlack);
    p.disc(cx, cy, 1.2, Rgb{200, 0, 0});
    return p.take();
}

// A blue egg with a white sound wave across it.
Bitmap logo()
{
    constexpr int width = 129, height = 108;
    Picture p(width, height, kPaleYellow);
    const double cx = 64.5, cy = 55, halfHeight = 50;
    // Narrowing towards the top: an egg, not an ellipse.
    const auto halfWidthAt = [&](double dy) { return 39 + 5 * std::clamp(dy / halfHeight, -1.0, 1.0); };
    const auto inside = [&](double x, double y, double grow) {
        const double dx = (x - cx) / (halfWidthAt(y - cy) + grow);
        const double dy = (y - cy) / (halfHeight + grow);
        return dx * dx + dy * dy <= 1.0;
    };

    // Shadow, outline, then the shaded body.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (inside(px, py, 0)) {
                const double t = py / height;
                const double glow = std::max(0.0, 1 - std::hypot(px - 48, py - 28) / 30);
                const auto mix = [&](double from, double to) {
                    return static_cast<std::uint8_t>(
                        std::clamp(from + (to - from) * t + 120 * glow, 0.0, 255.0));
                };
                p.set(x, y, Rgb{mix(20, 30), mix(50, 140), mix(150, 170)});
            } else if (inside(px, py, 2)) {
                p.set(x, y, Rgb{10, 20, 80});
            } else if (inside(px - 3, py - 3, 2)) {
                p.set(x, y, Rgb{200, 200, 150});
            }
        }

    // The wave swells in the middle and dies away towards the sides.
    double lastX = 0, lastY = cy;
    for (int x = 0; x <= width; ++x) {
        const double u = (x - cx) / 40;
        const double envelope = std::max(0.0, 1 - u * u);
        const double y = cy + 20 * envelope * std::sin(x * 0.42);
        if (x > 0 && inside(x, y, -3) && inside(lastX, lastY, -3))
            p.stroke(lastX, lastY, x, y, 2.2, platform::kWhite);
        lastX = x;
        lastY = y;
    }
    return p.take();
}

// The Record window's three quality icons, 32 x 32 on the white of the options panel.
constexpr int kIconSize = 32;

// A portable radio: cabinet, speaker grille, dial and antenna.
Bitmap radioIcon()
{
    Picture p(kIconSize, kIconSize, platform::kWhite);
    p.stroke(9, 10, 24, 2, 1.5, platform::kBlack);
    p.rect(2, 10, 30, 29, platform::kBlack);
    p.rect(3, 11, 29, 28, Rgb{160, 82, 45});
    p.disc(11, 20, 6, platform::kBlack);
    p.disc(11, 20, 5, kMidGrey);
    for (int y = 16; y <= 24; y += 2) p.rect(7, y, 16, y + 1, kDarkGrey);
    p.rect(19, 14, 27, 19, platform::kBlack);
    p.rect(20, 15, 26, 18, Rgb{255, 255, 160});
    p.set(23, 15, Rgb{200, 0, 0});
    p.set(23, 16, Rgb{200, 0, 0});
    p.disc(21.5, 24, 2, platform::kBlack);
    p.disc(25.5, 24, 2, platform::kBlack);
    return p.take();
}

// A loudspeaker in its box: cone, dust cap and tweeter.
Bitmap midrangeIcon()
{
    Picture p(kIconSize, kIconSize, platform::kWhite);
    p.rect(5, 1, 27, 31, platform::kBlack);
    p.rect(6, 2, 26, 30, kDarkGrey);
    p.disc(16, 7, 3, platform::kBlack);
    p.disc(16, 7, 2, kLightGrey);
    p.disc(16, 20, 9, platform::kBlack);
    p.disc(16, 20, 8, [](int x, int y) { return bevelShade(x + 0.5 - 16, y + 0.5 - 20); });
    p.disc(16, 20, 5, kMidGrey);
    p.disc(16, 20, 2, platform::kBlack);
    return p.take();
}

// A compact disc catching the light.
Bitmap cdIcon()
{
    Picture p(kIconSize, kIconSize, platform::kWhite);
    const double c = 16;
    p.disc(c, c, 15, platform::kBlack);
    p.disc(c, c, 14, [c](int x, int y) {
        const double dx = x + 0.5 - c, dy = y + 0.5 - c;
        const double angle = std::atan2(dy, dx);
        const double shine = std::cos(2 * angle);
        const auto channel = [shine](double base, double swing) {
            return static_cast<std::uint8_t>(std::clamp(base + swing * shine, 0.0, 255.0));
        };
        return Rgb{channel(200, 40), channel(205, -30), channel(225, 25)};
    });
    p.disc(c, c, 5, kMidGrey);
    p.disc(c, c, 4, platform::kWhite);
    p.disc(c, c, 2, platform::kBlack);
    p.disc(c, c, 1.5, platform::kWhite);
    return p.take();
}

}  // namespace

Bitmap ardekoIcon(int size)
{
    // Drawn on a 32-unit grid scaled to the size, so every size shows the same picture.
    const double unit = size / 32.0;
    Picture p(size, size, Rgb{0, 0, 128});
    const auto at = [unit](double units) { return static_cast<int>(std::lround(units * unit)); };
    const int frame = std::max(1, at(2));
    p.rect(frame, frame, size - frame, size - frame, kPaleYellow);
    const double middle = size / 2.0;
    p.rect(frame, static_cast<int>(middle), size - frame, static_cast<int>(middle) + std::max(1, at(0.5)),
           platform::kBlack);
    // A tone that swells and dies away, as a short sound looks in the Compressed View.
    const double left = 4 * unit, right = 28 * unit, amplitude = 10 * unit;
    const double width = std::max(1.0, 1.6 * unit);
    const int steps = std::max(48, size * 2);
    double lastX = left, lastY = middle;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double envelope = std::sin(std::numbers::pi * t);
        const double x = left + (right - left) * t;
        const double y = middle - amplitude * envelope * std::sin(2 * std::numbers::pi * 4.5 * t);
        p.stroke(lastX, lastY, x, y, width, Rgb{255, 0, 0});
        lastX = x;
        lastY = y;
    }
    return p.take();
}

Bitmap loadBitmap(BitmapName name)
{
    switch (name) {
    case BitmapName::Box1: return plainPanel(250, 23, kLightGrey);
    case BitmapName::Box3: return plainPanel(256, 132, platform::kWhite);
    case BitmapName::Box5: return plainPanel(189, 26, platform::kWhite);
    case BitmapName::Box7: return plainPanel(35, 20, platform::kWhite);
    case BitmapName::Box8: return plainPanel(336, 45, kLightGrey);
    case BitmapName::Box9: return plainPanel(150, 29, kLightGrey);
    case BitmapName::Box10: return plainPanel(256, 25, kLightGrey);
    case BitmapName::Box11: return stopwatch();
    case BitmapName::Box12: return ditheredYellowPanel(256, 83);
    case BitmapName::Box13: return plainPanel(221, 82, kLightGrey);
    case BitmapName::OvoLogo: return logo();
    case BitmapName::RadioIcon: return radioIcon();
    case BitmapName::MidrangeIcon: return midrangeIcon();
    case BitmapName::CdIcon: return cdIcon();
    }
    return {};
}

}  // namespace ardeko
