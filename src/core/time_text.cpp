#include "core/time_text.h"

#include <cstdio>

namespace ardeko {

namespace {

// A whole-seconds count split into minutes and seconds. It is not cut to 16 bits: a file
// of more than 18 hours passes 65535 seconds.
TimeParts splitSeconds(std::uint64_t seconds, std::uint32_t fraction)
{
    return {static_cast<std::uint32_t>(seconds / 60u), static_cast<std::uint32_t>(seconds % 60u),
            fraction};
}

}  // namespace

TimeParts SplitTenths(std::uint32_t tenths) { return splitSeconds(tenths / 10u, tenths % 10u); }

TimeParts SplitHundredths(std::uint64_t hundredths)
{
    return splitSeconds(hundredths / 100u, static_cast<std::uint32_t>(hundredths % 100u));
}

std::string clockText(const TimeParts& parts, int fractionDigits)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02u%s%02u%s%0*u", parts.minutes, kMinutesSeparator,
                  parts.seconds, kFractionSeparator, fractionDigits, parts.fraction);
    return text;
}

std::string FormatTenths(std::uint32_t tenths) { return " " + clockText(SplitTenths(tenths), 1); }

std::string FormatHundredths(std::uint64_t hundredths)
{
    return " " + clockText(SplitHundredths(hundredths), 2);
}

}  // namespace ardeko
