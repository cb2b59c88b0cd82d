/*
 * Turns a text file of hexadecimal digit pairs into bytes, reading the whole file into memory
 * before it decodes anything. Failures leave as one exception type, built by a shared lambda so
 * that the message carries the path.
 */
#include "Simulator/ImageFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Simulator {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::vector<std::uint8_t> ReadImageFile(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        return std::invalid_argument("image file \"" + path + "\" " + why);
    };
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        throw refuse("cannot be opened");
    std::string text(std::istreambuf_iterator<char>(file), {});
    if (file.bad())
        throw refuse("cannot be read");
    if (text.empty())
        throw refuse("is empty");
    // The loop below reads text[i + 1] without a bound check, which an even length makes valid. A
    // line break counts as a character: "F0" and a newline have length 3 and are refused.
    if (text.size() % 2 != 0)
        throw refuse("has an odd length");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = DigitValue(text[i]);
        int low = DigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw refuse("holds a character that is no hexadecimal digit at offset " +
                         std::to_string(high < 0 ? i : i + 1));
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace Simulator
