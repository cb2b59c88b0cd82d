/*
 * One process-wide sink receives each line without a newline; while none is set, standard error
 * gets the line with one.
 */
#include "Platform/Window/Log.h"

#include <cstdio>

namespace Platform::Window {

namespace {

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

} // namespace

void SetLogSink(LogSink sink) {
    Sink() = std::move(sink);
}

void WriteLogLine(const std::string& line) {
    if (Sink())
        Sink()(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace Platform::Window
