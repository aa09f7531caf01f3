// Reading the header of a WAV file held in memory: the sample layout and where the samples are, so that a sound
// can be handed to the audio device and its length known. Only uncompressed PCM is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WaveInfo {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // samples per second, 8000 to 192000
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
    std::size_t dataOffset = 0;
    std::size_t dataBytes = 0; // whole frames only, never past the end of the file

    // Playing time in milliseconds, rounded up (at least 1 for a sound with samples).
    std::int64_t DurationMs() const;
};

// Parses RIFF/WAVE bytes. A data chunk that claims more bytes than the file holds is cut to what is there.
// False with the reason for anything else that does not fit.
bool ParseWave(const std::uint8_t* data, std::size_t size, WaveInfo& out, std::string& error);
