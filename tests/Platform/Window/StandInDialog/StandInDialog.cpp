// A dialog program's stand-in that shows one plain window and sets nothing on it: no name, no process, no
// owner, no hint of any kind. It writes the window's id to the file once the window is shown, then waits
// until it is ended, or ends by itself after five minutes.
//   stand_in_dialog <display> <file>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stand_in_dialog <display> <file>\n");
        return 2;
    }
    alarm(300);
    Display* display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "stand_in_dialog: the display %s cannot be opened\n", argv[1]);
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 200, 100, 0,
                                              BlackPixel(display, DefaultScreen(display)),
                                              WhitePixel(display, DefaultScreen(display)));
    XMapWindow(display, window);
    XSync(display, False);
    const std::string file = argv[2];
    if (FILE* noted = std::fopen((file + ".new").c_str(), "w")) {
        std::fprintf(noted, "%lu\n", window);
        std::fclose(noted);
        std::rename((file + ".new").c_str(), file.c_str());
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
