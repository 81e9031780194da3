/*
 * Draws the current WaveFile's name, size and format as two columns of text. Each paint builds the
 * lines afresh from the document and keeps no copy, so a changed wave shows only once the window
 * is repainted. repaintAttributes forces that repaint at once.
 */
#include "views/attributes_window.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "core/program_state.h"
#include "core/tool_window.h"
#include "platform/windows/canvas.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

constexpr int kLabelLeft = 12;
constexpr int kValueLeft = 195;
constexpr int kFirstLineTop = 1;
constexpr int kLineSpacing = 16;

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // Passing both ends makes names of different lengths unequal without reading past the shorter;
    // unsigned char keeps negative chars out of std::tolower, where they are undefined.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::string rateText(std::uint32_t rate)
{
    if (rate == 11025) return "11.025 Khz";
    if (rate == 22050) return "22.05 Khz";
    return "44.1 Khz";
}

long paint(platform::Canvas& canvas)
{
    canvas.setOpaqueText(false);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    int top = kFirstLineTop;
    for (const AttributeLine& line : attributeLines()) {
        canvas.text(kLabelLeft, top, line.label);
        canvas.text(kValueLeft, top, line.value);
        // Five lines for an open WaveFile start at rows 1, 17, 33, 49 and 65.
        top += kLineSpacing;
    }
    return 0;
}

}  // namespace

std::vector<AttributeLine> attributeLines()
{
    const CurrentWave& w = document().wave();
    std::vector<AttributeLine> lines{{"WaveFile Name:", w.displayedName}};
    // The displayed name itself tells that no WaveFile is open, so the format fields are not read
    // then.
    if (equalsIgnoringCase(w.displayedName, kNoFileSelected)) return lines;
    lines.push_back({"Space Occupied on Drive:", std::to_string(w.dataBytes) + " bytes"});
    lines.push_back({"Sampling Rate:", rateText(w.samplingRate)});
    lines.push_back({"Bits Per Sample:", std::to_string(w.bitsPerSample)});
    lines.push_back({"No. of Channels:",
                     std::to_string(w.channels) + (w.channels == 2 ? " (Stereo)" : " (Mono)")});
    return lines;
}

long WAVEATTRIBPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Paint:
        return message.canvas ? paint(*message.canvas) : 0;
    case MessageKind::Destroy:
        return 0;
    default:
        return toolWindowDefault(window, message);
    }
}

void repaintAttributes()
{
    const Hwnd window = state().windows.attributes;
    if (!window) return;
    // Erasing matters because the text is drawn without a background: old values would show
    // through the new.
    platform::invalidateRect(window, std::nullopt, true);
    platform::updateWindow(window);
}

}  // namespace ardeko
