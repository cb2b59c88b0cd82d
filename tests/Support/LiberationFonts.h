#pragma once

namespace TestSupport {

// The folder of Debian's fonts-liberation2, which the text tests draw with.
inline constexpr const char* kLiberationFolder = "/usr/share/fonts/truetype/liberation2";

} // namespace TestSupport
