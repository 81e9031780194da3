// The minutes:seconds.fraction read-outs of the rulers and Loop Play: pure formatting,
// with no state of its own.
#pragma once

#include <cstdint>
#include <string>

namespace ardeko {

// The separators of every minutes:seconds.fraction read-out.
inline constexpr const char* kMinutesSeparator = ":";
inline constexpr const char* kFractionSeparator = ".";

// A time split for display. Minutes are not reduced modulo 60: an hour reads 60 minutes.
struct TimeParts {
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;   // 0..59
    std::uint32_t fraction = 0;  // the tenths digit or the hundredths
    friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

TimeParts SplitTenths(std::uint32_t tenths);
TimeParts SplitHundredths(std::uint64_t hundredths);
// " mm:ss.t" and " mm:ss.hh", each behind one blank.
std::string FormatTenths(std::uint32_t tenths);
std::string FormatHundredths(std::uint64_t hundredths);
// "mm:ss.f" with fractionDigits (1 or 2) digits and no leading blank, for the read-outs
// that put their own text in front.
std::string clockText(const TimeParts& parts, int fractionDigits);

}  // namespace ardeko
