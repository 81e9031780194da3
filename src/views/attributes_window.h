// The WaveFile Attributes window: the current WaveFile's name, size and format.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/window.h"

namespace ardeko {

long WAVEATTRIBPROCAPP(platform::Hwnd window, const platform::Message& message);

struct AttributeLine {
    std::string label;
    std::string value;
    friend bool operator==(const AttributeLine&, const AttributeLine&) = default;
};

// The lines the window shows, top to bottom: only the name while no WaveFile is open.
std::vector<AttributeLine> attributeLines();

// Erases and repaints the whole window, when it exists.
void repaintAttributes();

}  // namespace ardeko
