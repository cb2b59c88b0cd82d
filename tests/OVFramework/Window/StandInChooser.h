#pragma once

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <string>
#include <vector>

namespace OV::Testing {

// A stand-in zenity first on the PATH for the test's scope. It logs its arguments, waits while a file
// "waitfor" names a file that is not there yet (up to a minute), prints the file "answer" and ends with the
// code of the file "exit" (0 without one).
struct StandInChooser {
    TestSupport::TemporaryFolder bin;
    TestSupport::TemporaryFolder files;
    TestSupport::ScopedEnvironment path{"PATH", (bin.Path() + ":/usr/bin:/bin").c_str()};

    StandInChooser() {
        TestSupport::WriteProgramFile(bin / "zenity", R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s\0' "$@" > "$dir/argv.new" && mv "$dir/argv.new" "$dir/argv"
if [ -f "$dir/waitfor" ]; then
    for i in $(seq 1200); do [ -f "$(cat "$dir/waitfor")" ] && break; sleep 0.05; done
fi
[ -f "$dir/answer" ] && cat "$dir/answer" && echo
exit "$(cat "$dir/exit" 2>/dev/null || echo 0)"
)sh");
    }

    // The file, made; the stand-in answers with its path.
    std::string Choose(const std::string& name) {
        TestSupport::WriteFileText(files / name, "image");
        TestSupport::WriteFileText(bin / "answer", files / name);
        return files / name;
    }
    // The arguments of the last run, without the program's name.
    std::vector<std::string> Arguments() {
        std::vector<std::string> arguments;
        const std::string log = TestSupport::ReadFileText(bin / "argv");
        for (std::size_t start = 0; start < log.size();) {
            const std::size_t end = log.find('\0', start);
            arguments.push_back(log.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }
};

} // namespace OV::Testing
