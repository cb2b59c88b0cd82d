#pragma once

namespace Platform::Graphics {

// X display connections (Display*, opaque) that broke, or that the program gave up when another client
// destroyed one of its windows. Nothing may send a request on a lost connection again, not even to free what
// was made on it: Xlib's state of a broken connection is not fit for more calls, and on a given-up one the
// requests would be about windows that are gone. What would be freed is kept instead, reachable, for the rest
// of the process, which ends soon after losing its display. Any thread.
class LostDisplays {
public:
    static void Add(const void* display);
    static bool Contains(const void* display);
    // Keeps an object that lives on a lost display; it is never destroyed.
    static void Keep(const void* object);
};

} // namespace Platform::Graphics
