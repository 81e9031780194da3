// Painting into a window's retained surface: pens, solid brushes, lines, rectangles,
// text and bitmaps. A canvas is handed to the procedure with the Paint message and is
// clipped to the update region.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windows/types.h"

namespace ardeko::platform {

// A picture held by the program (the resources make them); row-major pixels.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// Writes the bitmap as a PNG file; false when it cannot be written.
bool saveBitmapAsPng(const Bitmap& bitmap, const std::string& path);

enum class Font {
    System,        // the default font of a device context
    VariablePitch, // the proportional font
};

class Canvas {
public:
    struct Impl;
    explicit Canvas(Impl& impl);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The bounding box of the update region being painted.
    Rect paintRect() const;

    // A pen draws lines and rectangle outlines; the default pen is black, one pixel.
    void setPen(Rgb color, int width = 1);
    void setNullPen();
    void setDefaultPen();
    // The brush fills rectangles; the default brush is solid white.
    void setBrush(Rgb color);
    void setNullBrush();
    void setDefaultBrush();

    // A line from one point to the other with the current pen, the end point excluded.
    // A pen w pixels wide covers the columns (or rows) x - w / 2 .. x - w / 2 + w - 1.
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void line(int x0, int y0, int x1, int y1);

    // The rectangle's outline in the current pen, its inside filled with the current
    // brush; with a null pen the fill covers the whole rectangle. Half-open.
    void rectangle(const Rect& rect);
    // Fills with a colour, ignoring pen and brush.
    void fillRect(const Rect& rect, Rgb color);

    // Text with its top-left corner at (x, y).
    void setTextColor(Rgb color);
    void setTextBackground(Rgb color);  // used by opaque text
    void setOpaqueText(bool opaque);    // transparent by default
    void setFont(Font font);
    void text(int x, int y, const std::string& text);
    int textWidth(const std::string& text) const;
    int textHeight() const;

    void drawBitmap(const Bitmap& bitmap, int x, int y);

private:
    Impl& impl_;
};

}  // namespace ardeko::platform
