// Pixel-exact drawing on a retained surface: no antialiasing, lines without their end
// point, rectangles half-open with the outline inside.
#include "platform/windows/canvas.h"

#include <QFontMetrics>

#include <cstdlib>

#include "platform/windows/qt_internal.h"

namespace ardeko::platform {

// Draws into the QImage that a surface callback returns, through a single QPainter opened at the
// first drawing call and then reused. Pen, brush, font, text colours and the current point are
// plain state in Impl; each drawing call reads them when it runs, so a setter affects later
// drawing alone. Lines are cut into straight runs and rectangle outlines into bands, all painted
// as filled rectangles, so no Qt pen geometry decides which pixels a shape covers. Bitmaps become
// a QImage first, a conversion the PNG writer shares.
Canvas::Impl::Impl(std::function<QImage&()> surface, const QRegion& clip)
    : bounds(clip.boundingRect()), surface_(std::move(surface)), clip_(clip)
{
}

QPainter& Canvas::Impl::painter()
{
    // Opened on first use, so a canvas that draws nothing does not ask for the surface.
    if (!painter_.isActive()) {
        painter_.begin(&surface_());
        // begin() resets a painter's settings, so the clip and the hints have to be set after it.
        painter_.setClipRegion(clip_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
    }
    return painter_;
}

QFont detail::qtFont(Font font)
{
    // Sizes are in pixels, not points, so text does not grow with the screen's DPI. Drawing and
    // measuring both take their font from here and so agree.
    QFont qfont("DejaVu Sans");
    qfont.setStyleStrategy(QFont::NoAntialias);
    if (font == Font::System) {
        qfont.setPixelSize(12);
        qfont.setBold(true);
    } else {
        qfont.setPixelSize(11);
    }
    return qfont;
}

namespace {

// One straight run of a line: pixels (x, y) .. along the major axis, widened across it.
void fillRun(Canvas::Impl& impl, bool yMajor, int major0, int major1, int minor)
{
    // A pen 3 wide at minor 10 covers 9..11, one 2 wide covers 9..10.
    const int across = minor - impl.penWidth / 2;
    // Both ends of the run are included, hence the + 1.
    const QRect run = yMajor ? QRect(across, major0, impl.penWidth, major1 - major0 + 1)
                             : QRect(major0, across, major1 - major0 + 1, impl.penWidth);
    impl.painter().fillRect(run, *impl.pen);
}

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded; consecutive pixels on
// the same minor coordinate are filled as one run.
void drawLine(Canvas::Impl& impl, int x0, int y0, int x1, int y1)
{
    if (!impl.pen) return;
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const bool yMajor = dy > dx;
    const int steps = yMajor ? dy : dx;
    if (steps == 0) return;
    const int majorStep = (yMajor ? y1 - y0 : x1 - x0) > 0 ? 1 : -1;
    const int minorStep = (yMajor ? x1 - x0 : y1 - y0) > 0 ? 1 : -1;
    const int majorDelta = steps;
    const int minorDelta = yMajor ? dx : dy;
    int major = yMajor ? y0 : x0;
    int minor = yMajor ? x0 : y0;
    int runStart = major;
    // From (0, 0) to (5, 2) the error starts at 4 - 5 = -1. The runs are x 0..1 at y 0, x 2..3 at
    // y 1 and x 4 at y 2; (5, 2) stays unpainted.
    int error = 2 * minorDelta - majorDelta;
    for (int i = 0; i < steps; ++i) {
        const bool last = i == steps - 1;
        const bool minorMoves = error > 0;
        // The run is filled before minor moves, because the pixel at major still lies on the old
        // coordinate.
        if (last || minorMoves) {
            // Going left or up, runStart is the larger end, so the ends are put in order first.
            fillRun(impl, yMajor, std::min(runStart, major), std::max(runStart, major), minor);
            runStart = major + majorStep;
        }
        if (minorMoves) {
            minor += minorStep;
            error -= 2 * majorDelta;
        }
        error += 2 * minorDelta;
        major += majorStep;
    }
}

}  // namespace

Canvas::Canvas(Impl& impl) : impl_(impl) {}

Rect Canvas::paintRect() const
{
    const QRect& b = impl_.bounds;
    // QRect::right() is left + width - 1; adding the width gives the half-open edge that Rect
    // uses.
    return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

void Canvas::setPen(Rgb color, int width)
{
    impl_.pen = detail::toQColor(color);
    impl_.penWidth = std::max(1, width);
}

void Canvas::setNullPen() { impl_.pen.reset(); }

void Canvas::setDefaultPen() { setPen(kBlack, 1); }

void Canvas::setBrush(Rgb color) { impl_.brush = detail::toQColor(color); }

void Canvas::setNullBrush() { impl_.brush.reset(); }

void Canvas::setDefaultBrush() { setBrush(kWhite); }

void Canvas::moveTo(int x, int y) { impl_.current = QPoint(x, y); }

void Canvas::lineTo(int x, int y)
{
    drawLine(impl_, impl_.current.x(), impl_.current.y(), x, y);
    // The point moves even with a null pen. A following lineTo starts on the pixel this one left
    // out, so joined lines have no gap.
    impl_.current = QPoint(x, y);
}

void Canvas::line(int x0, int y0, int x1, int y1)
{
    moveTo(x0, y0);
    lineTo(x1, y1);
}

void Canvas::rectangle(const Rect& rect)
{
    if (rect.empty()) return;
    const QRect area = detail::toQRect(rect);
    if (!impl_.pen) {
        if (impl_.brush) impl_.painter().fillRect(area, *impl_.brush);
        return;
    }
    const int w = impl_.penWidth;
    // A 10 by 10 rectangle with a pen 1 wide leaves 8 by 8 for the brush.
    const QRect inside = area.adjusted(w, w, -w, -w);
    if (impl_.brush && !inside.isEmpty()) impl_.painter().fillRect(inside, *impl_.brush);
    // When the pen is too wide to leave an inside, as with width 2 on a rectangle 4 wide, the
    // region taken away is empty and the pen fills the whole area.
    for (const QRect& band : QRegion(area) - QRegion(inside))
        impl_.painter().fillRect(band, *impl_.pen);
}

void Canvas::fillRect(const Rect& rect, Rgb color)
{
    if (!rect.empty()) impl_.painter().fillRect(detail::toQRect(rect), detail::toQColor(color));
}

void Canvas::setTextColor(Rgb color) { impl_.textColor = detail::toQColor(color); }

void Canvas::setTextBackground(Rgb color) { impl_.textBackground = detail::toQColor(color); }

void Canvas::setOpaqueText(bool opaque) { impl_.opaqueText = opaque; }

void Canvas::setFont(Font font) { impl_.font = font; }

void Canvas::text(int x, int y, const std::string& text)
{
    const QString qtext = QString::fromStdString(text);
    const QFont font = detail::qtFont(impl_.font);
    const QFontMetrics metrics(font);
    QPainter& painter = impl_.painter();
    if (impl_.opaqueText)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                         impl_.textBackground);
    painter.setFont(font);
    painter.setPen(impl_.textColor);
    // drawText wants the baseline, so the ascent is added to make y the top of the text.
    painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
}

int Canvas::textWidth(const std::string& text) const
{
    return QFontMetrics(detail::qtFont(impl_.font)).horizontalAdvance(QString::fromStdString(text));
}

int Canvas::textHeight() const { return QFontMetrics(detail::qtFont(impl_.font)).height(); }

void Canvas::drawBitmap(const Bitmap& bitmap, int x, int y)
{
    const QImage image = detail::toQImage(bitmap);
    if (!image.isNull()) impl_.painter().drawImage(QPoint(x, y), image);
}

QImage detail::toQImage(const Bitmap& bitmap)
{
    // Too few pixels give a null image, which the callers test for; surplus pixels are ignored.
    // The product is taken in size_t, since two large int sides could overflow.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height))
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int row = 0; row < bitmap.height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < bitmap.width; ++col) {
            const Rgb& p = bitmap.pixels[std::size_t(row) * bitmap.width + col];
            line[col] = qRgb(p.r, p.g, p.b);
        }
    }
    return image;
}

bool saveBitmapAsPng(const Bitmap& bitmap, const std::string& path)
{
    const QImage image = detail::toQImage(bitmap);
    // The format is named, so the path's extension does not decide it.
    return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace ardeko::platform
