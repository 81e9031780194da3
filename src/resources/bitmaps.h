// The program's bitmaps, drawn in code at the sizes the windows copy them: bevelled
// panels that the windows write their texts on, the wait window's stopwatch and the
// About box's logo, and the Record window's icons.
#pragma once

#include <optional>

#include "platform/windows/canvas.h"

namespace ardeko {

enum class BitmapName {
    Box1,     // 250 x 23, grey: Loop Play's two read-outs
    Box3,     // 256 x 132, white: the Record window's recording options
    Box5,     // 189 x 26, white: the Record window's samples and time read-outs
    Box7,     // 35 x 20, white: the Record window's level indicators
    Box8,     // 336 x 45, grey: the MIDI panel's file line
    Box9,     // 150 x 29, grey: the MIDI panel's status
    Box10,    // 256 x 25, grey: the volume percentage line
    Box11,    // 80 x 80: the wait window's stopwatch
    Box12,    // 256 x 83, pale yellow: the Record window's recorded waveform
    Box13,    // 221 x 82, grey: the wait window's message panel
    OvoLogo,  // 129 x 108: the About box's logo
    // 32 x 32 icons of the Record window's rate buttons: "radio", "midrange", "cdicon"
    RadioIcon,
    MidrangeIcon,
    CdIcon,
};

platform::Bitmap loadBitmap(BitmapName name);

// A window's picture, drawn in code when the window first paints it: most windows are made
// at start and stay hidden until they are used.
class LazyBitmap {
public:
    explicit LazyBitmap(BitmapName name) : name_(name) {}
    const platform::Bitmap& get() const
    {
        if (!drawn_) drawn_ = loadBitmap(name_);
        return *drawn_;
    }

private:
    BitmapName name_;
    mutable std::optional<platform::Bitmap> drawn_;
};

// The program's icon `ardeko`, size x size pixels (16 to 256): a red waveform on the pale
// yellow of the views, framed in the blue of the captions.
platform::Bitmap ardekoIcon(int size);
// The sizes the desktop's icon theme keeps it at.
inline constexpr int kArdekoIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace ardeko
