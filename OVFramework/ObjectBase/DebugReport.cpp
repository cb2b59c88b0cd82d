#include "OVFramework/ObjectBase/DebugReport.h"

#include <exception>
#include <iostream>
#include <string>

namespace OV {

void WriteDebugLine(std::string_view line) {
    std::cerr << line << std::endl;
}

void ReportCaughtException(std::string_view context) {
    std::string text;
    try {
        throw;
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
        text = "an exception that is not a std::exception";
    }
    WriteDebugLine(std::string(context) + ": " + text);
}

} // namespace OV
