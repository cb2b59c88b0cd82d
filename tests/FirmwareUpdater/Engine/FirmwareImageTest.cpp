/*
 * Checks how hex text files turn into firmware bytes, how unusable files are told apart, and how
 * bytes turn back into hex text. The tests work on real files, FIFOs and folders, since much of
 * what they check depends on how the system opens and measures a path. ImageFile writes a
 * temporary file and removes it when it goes out of scope, while the FIFOs are removed by hand at
 * the end of their tests. Parse calls the parser on an opened file, whereas ReadFirmwareImage and
 * JudgeFirmwareImage start from a path.
 */
#include "FirmwareUpdater/Engine/FirmwareImage.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "tests/FirmwareUpdater/Engine/KeyboardEngineFixture.h"
#include "tests/FirmwareUpdater/Engine/RefusedImageFiles.h"
#include "tests/Support/Deadline/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using Bytes = std::vector<uint8_t>;

// What the parser makes of a file of this text: the bytes, or nothing on failure.
std::optional<Bytes> Parse(const std::string& text) {
    const ImageFile image(text);
    File file;
    file.Open(File::GetParentFolder(image.Path()), File::GetFileName(image.Path()), File::OpenRead);
    Array<unsigned char> bytes;
    bytes.Add(0x55); // whatever was there goes
    if (Failed(FirmwareImage::ParseFirmwareHexText(bytes, file))) {
        // Checked here so that each failing row also proves that the seeded byte was removed and
        // no partial image was left.
        EXPECT_EQ(bytes.GetCount(), 0u);
        return std::nullopt;
    }
    return Bytes(bytes.GetData(), bytes.GetData() + bytes.GetCount());
}

TEST(FirmwareImageTest, AFileIsReadOnlyWhenItIsAWholeImage) {
    // The bytes form blocks: a two-byte length, high byte first, then that many data bytes.
    // "0002abcd" announces 2 and holds AB CD, and the length bytes stay in the output. A block of
    // length 0 is valid, as in "0001410000". "0005AABB" announces 5 but has 2, and in "000141FF"
    // the lone FF is too short for another length. The blank and line-break rows have an even
    // length, so it is their characters that are refused.
    const struct Row {
        const char* what;
        std::string text;
        std::optional<Bytes> bytes;
    } rows[] = {
        {"one block of one byte", "000141", Bytes{0x00, 0x01, 0x41}},
        {"lower-case digits", "0002abcd", Bytes{0x00, 0x02, 0xAB, 0xCD}},
        {"two blocks", "0001410000", Bytes{0x00, 0x01, 0x41, 0x00, 0x00}},
        {"an odd length", "00014", std::nullopt},
        {"a character that is no digit", "0G0141", std::nullopt},
        {"a blank inside a pair", "00 141", std::nullopt},
        {"a line break at the end", "000141\r\n", std::nullopt},
        {"a block running past the end", "0005AABB", std::nullopt},
        {"a stray byte after the last block", "000141FF", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Parse(row.text), row.bytes);
    }
}

TEST(FirmwareImageTest, AStopRequestEndsTheReadingWithNothingRead) {
    const ImageFile image("000141");
    File file;
    file.Open(File::GetParentFolder(image.Path()), File::GetFileName(image.Path()), File::OpenRead);
    Array<unsigned char> bytes;
    // The callback asks for a stop at its first call. E_ABORT keeps a requested stop distinct from
    // a faulty file, which gives E_FAIL.
    EXPECT_EQ(FirmwareImage::ParseFirmwareHexText(bytes, file, [] { return true; }), E_ABORT);
    EXPECT_EQ(bytes.GetCount(), 0u);
}

// Only a regular file is an image; opening anything else must not wait for a writer.
TEST(FirmwareImageTest, OnlyARegularFileAtAnAbsolutePathIsRead) {
    const ImageFile image("000141");
    // The process number keeps test processes running at the same time from using the same path;
    // mkfifo fails if the name already exists.
    const std::string fifo = "/tmp/flashwell-image-fifo-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The bare "image.led" has no folder part, so it is refused as not absolute.
    const struct Row {
        const char* what;
        WString path;
        OVRESULT result;
    } rows[] = {
        {"a regular file", image.Path(), S_OK},
        {"a FIFO", WString(fifo.c_str()), E_FAIL},
        {"a folder", WString(u"/tmp"), E_FAIL},
        {"no folder", WString(u"image.led"), E_FAIL},
        {"nothing there", WString(u"/nonexistent/image.led"), E_FAIL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Array<unsigned char> bytes;
        EXPECT_EQ(FirmwareImage::ReadFirmwareImage(row.path, bytes), row.result);
        // The three bytes are 00 01 41; a refused path must leave the array empty.
        EXPECT_EQ(bytes.GetCount(), row.result == S_OK ? 3u : 0u);
    }
    std::remove(fifo.c_str());
}

TEST(FirmwareImageTest, AFileLengthBeyondThirtyTwoBitsIsRefusedNotCut) {
    const ImageFile image("000141");
    const std::string path(image.Path().ToUTF8().GetBuffer());
    // The size is 4 GiB + 6. Cut to thirty-two bits it would be 6, exactly the length of "000141",
    // so a truncated length would pass for a good image.
    std::filesystem::resize_file(path, (std::uintmax_t{4} << 30) + 6);
    File file;
    file.Open(File::GetParentFolder(image.Path()), File::GetFileName(image.Path()), File::OpenRead);
    EXPECT_THROW(file.GetLength(), std::exception);
    Array<unsigned char> bytes;
    EXPECT_EQ(FirmwareImage::ReadFirmwareImage(image.Path(), bytes), E_FAIL);
}

// Each file that cannot be sent is told apart, so that the user reads why.
TEST(FirmwareImageTest, AFileThatCannotBeSentIsJudgedWithItsFault) {
    using Fault = FirmwareImage::Fault;
    // Each file gets its own name, because the default name would put all four on one path and the
    // later ones would overwrite the earlier.
    const ImageFile whole("000141", "whole.led");
    const ImageFile malformed("0001G1", "malformed.led");
    // Two characters make one image byte, so this is one byte above the limit. The text is all
    // digits, which leaves the size as the fault to be found.
    const ImageFile large(std::string(FirmwareImage::kMaxTextBytes + 2, '0'), "large.led");
    const ImageFile sparse("000141", "sparse.led");
    // Again 4 GiB + 6, so a length cut to thirty-two bits would look like a small, whole image
    // instead of TooLarge.
    std::filesystem::resize_file(sparse.Path().ToUTF8().GetBuffer(), (std::uintmax_t{4} << 30) + 6);
    const std::string fifo = "/tmp/flashwell-judged-fifo-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // FIFO, folder and device share one fault, and an empty path counts as Missing just like a
    // path that leads nowhere.
    const struct Row {
        const char* what;
        WString path;
        Fault fault;
    } rows[] = {
        {"a whole image", whole.Path(), Fault::None},
        {"a digit that is none", malformed.Path(), Fault::NotWholeImage},
        {"one byte above the limit", large.Path(), Fault::TooLarge},
        {"beyond thirty-two bits", sparse.Path(), Fault::TooLarge},
        {"a FIFO", WString(fifo.c_str()), Fault::NotRegularFile},
        {"a folder", WString(u"/tmp"), Fault::NotRegularFile},
        {"a device", WString(u"/dev/null"), Fault::NotRegularFile},
        {"nothing there", WString(u"/nonexistent/image.led"), Fault::Missing},
        {"no path", WString(u""), Fault::Missing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FirmwareImage::JudgeFirmwareImage(row.path).fault, row.fault);
    }
    std::remove(fifo.c_str());
}

// A file that the system refuses is told from one that is not there, and carries the system's reason.
TEST(FirmwareImageTest, AFileTheSystemRefusesCannotBeReadForTheSystemsReason) {
    // Root passes the permission checks that should give EACCES, so these rows mean something only
    // for an ordinary user. When the helper returns true, this run has nothing left to check.
    if (TestSupport::RanAgainAsUser())
        return;
    using Fault = FirmwareImage::Fault;
    const RefusedImageFiles files;
    const struct Row {
        const char* what;
        WString path;
        Fault fault;
        // The errno value behind an Unreadable fault. Missing carries 0, since that fault already
        // says everything.
        int error;
    } rows[] = {
        {"nothing there", files.Missing(), Fault::Missing, 0},
        {"a file it may not read", files.Unreadable(), Fault::Unreadable, EACCES},
        {"a folder on its path that it may not search", files.BehindAClosedFolder(), Fault::Unreadable,
         EACCES},
        {"a link that leads to itself", files.Loop(), Fault::Unreadable, ELOOP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FirmwareImage::Finding finding = FirmwareImage::JudgeFirmwareImage(row.path);
        EXPECT_EQ(finding.fault, row.fault);
        EXPECT_EQ(finding.error, row.error);
    }
}

TEST(FirmwareImageTest, BytesBecomeUpperCaseDigitsOfTheirUnsignedValue) {
    // 7F and 80 lie on either side of the sign change. As a signed char 0x80 is -128, and it must
    // still become "80".
    const struct Row {
        Bytes bytes;
        std::string text;
    } rows[] = {
        {{}, ""},
        {{0x00, 0x01, 0x41}, "000141"},
        {{0x7F, 0x80, 0xAB, 0xFF}, "7F80ABFF"},
    };
    for (const Row& row : rows) {
        Array<signed char> bytes;
        for (uint8_t byte : row.bytes)
            bytes.Add(static_cast<signed char>(byte));
        // Works in place: the array that held the bytes holds their text afterwards, at twice the
        // length, so four bytes become eight characters.
        FirmwareImage::EncodeBytesAsHexText(bytes);
        EXPECT_EQ(std::string(bytes.GetData(), bytes.GetData() + bytes.GetCount()), row.text);
    }
}

} // namespace
} // namespace OV::Testing
