#pragma once

namespace Platform::Graphics {

// Reading the desktop's font configuration (fontconfig's files and caches) takes a good part of a window's
// start. PrepareFontConfiguration starts it on a thread of its own, so that it runs beside the rest of the
// start; AwaitFontConfiguration, which every use of fontconfig here calls first, waits for it (and starts it,
// when nothing did). The configuration is read once per process.
void PrepareFontConfiguration();
void AwaitFontConfiguration();

} // namespace Platform::Graphics
