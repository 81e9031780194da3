// Reading and writing RIFF WAVE files. Each operation tells the user about its own
// failures with one message box and returns false; results are stored only on success.
#pragma once

#include <cstdint>
#include <string>

#include "core/program_state.h"
#include "platform/system.h"
#include "platform/types.h"

namespace ardeko {

// 0 when the sound output can play the format.
int QueryOutputFormat(const platform::PcmFormat& format);

// Whether the file is a PCM WAVE file whose data chunk can be read whole; asks nothing of
// the sound output and shows nothing.
bool IsWaveFile(const std::string& path);

// Reads the data chunk into a new buffer and stores the channels and bits where the read
// purpose says. A file that is not a WAVE file, or whose format cannot be played, closes
// the current WaveFile when it was being read as the current WaveFile.
bool ReadWaveFile(Hwnd owner, const std::string& path, WaveBuffer& buffer,
                  std::uint32_t& dataBytes, std::uint32_t& samplesPerSecond);

// The same checks and messages, but the Program State is never touched.
bool ReadWaveFilePlain(Hwnd owner, const std::string& path, WaveBuffer& buffer,
                       std::uint32_t& dataBytes, std::uint32_t& samplesPerSecond);

// Writes the 44-byte header and the data. The file at the path is replaced only once the
// new one is complete, so a failure leaves it as it was.
bool WriteWaveFile(Hwnd owner, const std::string& path, const std::uint8_t* data,
                   std::uint32_t dataBytes, std::uint32_t samplesPerSecond,
                   std::uint32_t channels, std::uint32_t bits);

}  // namespace ardeko
