#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The system-exclusive messages between the updater and the KD25, shared by the update engine and the
// simulated keyboard.
namespace KeyboardMessages {

// The universal identity request, sent to device 00.
inline constexpr std::array<std::uint8_t, 6> kIdentityRequest{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

// The identity reply: exactly this long, F0 7E <device> 06 02 ..., the firmware version in the four bytes
// from kIdentityVersionOffset.
inline constexpr std::size_t kIdentityReplyLength = 37;
inline constexpr std::size_t kIdentityVersionOffset = 11;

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
// The least time between two chunks, in milliseconds.
inline constexpr int kChunkGapMs = 2;

// The port names of the keyboard in its two modes.
inline constexpr const char* kNormalModePort = "KD25";
inline constexpr const char* kUpdateModePort = "KDSeries Updater";

} // namespace KeyboardMessages
