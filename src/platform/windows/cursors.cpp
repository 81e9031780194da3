// The program-wide cursor: stock and made cursors, the current one and the show count.
#include <QGuiApplication>
#include <QPixmap>

#include <map>

#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

namespace {

std::map<CursorId, QCursor>& madeCursors()
{
    static std::map<CursorId, QCursor> cursors;
    return cursors;
}

// Ids of made cursors start just past the hourglass's and only count up, so none is handed out
// twice.
CursorId nextCursor = kHourglassCursor + 1;
CursorId current = kArrowCursor;
int showCount = 0;
bool overriding = false;  // whether our cursor is on Qt's override stack

// The current cursor over every window; hidden while the show count is below zero.
void applyCursor()
{
    const QCursor wanted = showCount < 0 ? QCursor(Qt::BlankCursor) : detail::qtCursor(current);
    // Qt stacks override cursors, so only the first call pushes one; later calls replace that
    // entry and the stack never grows.
    if (overriding) {
        QGuiApplication::changeOverrideCursor(wanted);
    } else {
        QGuiApplication::setOverrideCursor(wanted);
        overriding = true;
    }
}

}  // namespace

// An id that was never made gives the arrow, which is also how the arrow's own id is served.
QCursor detail::qtCursor(CursorId cursor)
{
    if (cursor == kHourglassCursor) return QCursor(Qt::WaitCursor);
    const auto made = madeCursors().find(cursor);
    return made != madeCursors().end() ? made->second : QCursor(Qt::ArrowCursor);
}

// A class with no cursor of its own leaves the current one standing.
void detail::applyClassCursor(CursorId classCursor)
{
    if (classCursor != kNoCursor && classCursor != current) setCursor(classCursor);
}

CursorId createCursor(const CursorImage& image)
{
    int width = 0;
    // Rows may differ in length: the longest sets the width, and a shorter row stays transparent
    // past its end.
    for (const std::string& row : image.rows) width = std::max(width, int(row.size()));
    const int height = int(image.rows.size());
    if (width == 0) return kNoCursor;
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        const std::string& row = image.rows[y];
        for (int x = 0; x < int(row.size()); ++x) {
            // Characters other than X and o leave the pixel transparent.
            if (row[x] == 'X') picture.setPixel(x, y, qRgb(0, 0, 0));
            if (row[x] == 'o') picture.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    const CursorId id = nextCursor++;
    madeCursors().emplace(id, QCursor(QPixmap::fromImage(picture), image.hotspot.x, image.hotspot.y));
    return id;
}

CursorId setCursor(CursorId cursor)
{
    const CursorId previous = current;
    current = cursor;
    applyCursor();
    return previous;
}

CursorId currentCursor() { return current; }

// Calls must balance: two hides take the count from 0 to -2, so one show still leaves the cursor
// hidden at -1.
int showCursor(bool show)
{
    showCount += show ? 1 : -1;
    applyCursor();
    return showCount;
}

}  // namespace ardeko::platform
