#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

// The system-exclusive messages between the updater and the KD25, shared by the update engine and the
// simulated keyboard.
namespace KeyboardMessages {

// The universal identity request, sent to device 00. The device byte of the request and of the reply lies
// at kIdentityDeviceIndex.
inline constexpr std::array<std::uint8_t, 6> kIdentityRequest{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
inline constexpr std::size_t kIdentityDeviceIndex = 2;

// The identity reply: exactly this long, starting with this header whatever its device byte, the firmware
// version in the four bytes from kIdentityVersionOffset.
inline constexpr std::array<std::uint8_t, 5> kIdentityReplyHeader{0xF0, 0x7E, 0x00, 0x06, 0x02};
inline constexpr std::size_t kIdentityReplyLength = 37;
inline constexpr std::size_t kIdentityVersionOffset = 11;

// Whether `message` starts with `pattern` (kIdentityRequest or kIdentityReplyHeader), whatever its device
// byte.
inline bool StartsLikeIdentity(std::span<const std::uint8_t> message, std::span<const std::uint8_t> pattern) {
    if (message.size() < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (i != kIdentityDeviceIndex && message[i] != pattern[i])
            return false;
    return true;
}

// Switches a keyboard in normal mode into its update mode; in update mode it announces the image.
inline constexpr std::array<std::uint8_t, 9> kEnterUpdateMode{0xF0, 0x6F, 0x59, 0x14, 0x6F,
                                                              0x05, 0x32, 0x74, 0xF7};

// The keyboard's three-byte replies F0 <code> F7.
inline constexpr std::uint8_t kEnteredUpdateMode = 0x15;
inline constexpr std::uint8_t kBlockAcknowledged = 0x40;
inline constexpr std::uint8_t kBlockAcknowledgedOther = 0x1A;
inline constexpr std::uint8_t kDeviceAbort = 0x20;

// Image data goes out as F0, the upper-case hexadecimal text of at most this many bytes, F7.
inline constexpr std::size_t kChunkBytes = 11;
// The least time between two chunks.
inline constexpr std::chrono::milliseconds kChunkGap{2};

// The port names of the keyboard in its two modes.
inline constexpr const char* kNormalModePort = "KD25";
inline constexpr const char* kUpdateModePort = "KDSeries Updater";

} // namespace KeyboardMessages
