/*
 * Checks the string tables that the control factory loads from the application's and the
 * framework's documents. One list of rows gives the expected English text of each key, and the
 * first test compares the embedded documents with it in both directions. The second test flattens
 * the tables into plain text and uses the embedded result as the measure for the documents in the
 * two folders and for other languages. The last test leaves the factory aside and reads the stored
 * files' first bytes, to check their encoding.
 */
#include "OVFramework/ControlBase/ControlFactory.h"

#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace OV {
namespace {

// One expected string: the table's name, the key in it and the text. The text is a narrow string
// because it is compared with what Printable returns. The pointers refer to literals and own
// nothing.
struct Row {
    const char16_t* table;
    const char16_t* key;
    const char* text;
};

// A control's table is named by two parts joined with a bar; the application's own table has
// nothing before the bar. A name must match exactly, since it is passed unchanged to
// GetStringTable.
constexpr char16_t kApplication[] = u"|Sprayline";
constexpr char16_t kDeviceInformation[] = u"FirmwareUpdater.MainControl|labelDeviceInformation";
constexpr char16_t kFileInformation[] = u"FirmwareUpdater.MainControl|labelFirmwareFileInformation";
constexpr char16_t kUpdateProcess[] = u"FirmwareUpdater.MainControl|labelUpdateProcessInformation";
constexpr char16_t kCannotUpdate[] = u"FirmwareUpdater.MainControl|labelDeviceCannotUpdateError";
constexpr char16_t kMenu[] = u"FirmwareUpdater.MainControl|mainMenu";

// Every text of both documents in English.
const Row kTexts[] = {
    {kApplication, u"SELECT_FIRMWARE_FILE_DIALOG_TITLE", "Select Firmware File"},
    {kApplication, u"SELECT_FIRMWARE_FILE_DIALOG_FILE_FILTER",
     "Firmware Files (*.led;*.bin)|*.led;*.bin|All files (*.*)|*.*"},
    {kApplication, u"SELECT_FIRMWARE_FILE_DEFAULT_FILE_EXTENSION", "*.led"},
    {kApplication, u"WAITING_FOR_DEVICE_TO_ENTER_UPDATE_MODE_CURSOR_TITLE",
     "Putting Device in Update Mode..."},
    {kApplication, u"EXIT_APPLICATION_DIALOG_TITLE", "Update In Process"},
    {kApplication, u"EXIT_APPLICATION_DIALOG_MESSAGE",
     "The firmware is being updated. Exiting now may leave the device unusable. Do you want to exit anyway?"},
    {u"Sprayline|mainControl", u"LABEL", "Flashwell"},
    {u"Framework.ProgressBar|labelPercentComplete", u"LABEL", "%"},
    {u"FirmwareUpdater.MainControl|buttonUpdateFirmware", u"LABEL", "UPDATE FIRMWARE"},
    {u"FirmwareUpdater.MainControl|buttonScanForDevice", u"LABEL", "SCAN FOR DEVICE"},
    {u"FirmwareUpdater.MainControl|buttonReinitialize", u"LABEL", "RESTART"},
    {u"FirmwareUpdater.MainControl|buttonExit", u"LABEL", "EXIT"},
    {u"FirmwareUpdater.MainControl|buttonManualDeviceReadyForUpdateButton", u"LABEL", "NEXT"},
    {u"FirmwareUpdater.MainControl|labelDeviceFirmwareVersion", u"LABEL", "Device Firmware Version: %s"},
    {u"FirmwareUpdater.MainControl|labelFileFirmwareVersion", u"LABEL", "Update Firmware Version: %s"},
    {kDeviceInformation, u"LABEL", "  "},
    {kDeviceInformation, u"LABEL_SCANNING_FOR_DEVICE", "Looking for device."},
    {kDeviceInformation, u"LABEL_NO_DEVICE_FOUND",
     "KD25 device not found.\nPlug in KD25 and click the \"SCAN FOR DEVICE\" button."},
    {kDeviceInformation, u"LABEL_DEVICES_AVAILABLE_NONE_SELECTED", "  "},
    {kDeviceInformation, u"LABEL_DEVICE_NOT_IN_UPDATE_MODE", "  "},
    {kDeviceInformation, u"LABEL_DEVICE_IN_UPDATE_MODE", "  "},
    {kDeviceInformation, u"LABEL_DEVICE_CANNOT_BE_UPDATED", "  "},
    {kFileInformation, u"LABEL_NO_FILE_DEFINED", "Use the file menu to open a firmware file."},
    {kFileInformation, u"LABEL_FIRMARE_FILE_INVALID", "The firmware update file is missing or invalid."},
    {kFileInformation, u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN", "   "},
    {kUpdateProcess, u"LABEL_READY_FOR_UPDATE",
     "Click the \"UPDATE FIRMWARE\" button to start the update process."},
    {kUpdateProcess, u"LABEL_UPDATE_IN_PROGRESS", "Firmware update in progress. Do not disconnect KD25."},
    {kUpdateProcess, u"LABEL_UPDATE_ABORTED", "Update aborted."},
    {kUpdateProcess, u"LABEL_UPDATE_STOPPED_BY_SIGNAL",
     "The update was stopped because Flashwell was asked to close. Your KD25 has not been updated."},
    {kUpdateProcess, u"LABEL_UPDATE_SUCCEEDED",
     "Your KD25 has been successfully updated. You may now close this application."},
    {kUpdateProcess, u"LABEL_UPDATE_SUCESS_UNKNOWN",
     "Your KD25 is not responding after an update.The success of the update is unknown. Unplug the device, "
     "wait 5 "
     "seconds, then replug the device and press \"RESTART\""},
    {kUpdateProcess, u"LABEL_UPDATE_SENT_BUT_NOT_SUCCESSFUL",
     "The update does not appear to have been successful. Press the \"RESTART\" button to try again."},
    {kUpdateProcess, u"LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE", "Waiting for device to reset."},
    {kUpdateProcess, u"LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE",
     "Turn the device off, wait 5 seconds, then turn the device back on. Press the NEXT button when you are "
     "ready."},
    {kUpdateProcess, u"LABEL_UPDATE_NOT_NEEDED",
     "Your KD25 is using the most current firmware. You do not need to update it."},
    {kUpdateProcess, u"LABEL_UPDATE_FAILED", "  "},
    {kCannotUpdate, u"LABEL_CANNOT_UPDATE_FILE_ACCESS_FAILURE",
     "The device can not be updated because of a file access error. Press the \"RESTART\" button to attempt "
     "restart the update process."},
    {kCannotUpdate, u"LABEL_CANNOT_UPDATE_SYSTEM_FAILURE",
     "The device can not be updated because of a system failure. Press the \"RESTART\" button to attempt "
     "restart "
     "the update process."},
    {kCannotUpdate, u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON",
     "The device can not be updated because of an unknown error.   Press the \"RESTART\" button to attempt "
     "restart the update process."},
    {kCannotUpdate, u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE",
     "The update has failed because the device can not be accessed. Unplug and replug in the device and "
     "press "
     "\"RESTART\""},
    {kCannotUpdate, u"LABEL_DRIVER_IS_TOO_OLD",
     "The device can not be updated because the driver is too old."},
    {kCannotUpdate, u"LABEL_DEVICE_DRIVER_TOO_OLD",
     "The device can not be updated because the driver is too old."},
    {kCannotUpdate, u"LABEL_UPDATE_NOT_NEEDED", "The KD25 device is up to date. An update is not needed."},
    {kMenu, u"MENU_LABEL.00", "File"},
    {kMenu, u"CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1", "Select Firmware File"},
    {u"Framework", u"EDIT_CUT", "Cut"},
    {u"Framework", u"EDIT_COPY", "Copy"},
    {u"Framework", u"EDIT_PASTE", "Paste"},
    {u"Framework", u"EDIT_DELETE", "Delete"},
    {u"Framework", u"GHK.NID_EDIT_CUT_REQ", "CTRL+X"},
    {u"Framework", u"GHK.NID_EDIT_COPY_REQ", "CTRL+C"},
    {u"Framework", u"GHK.NID_EDIT_PASTE_REQ", "CTRL+V"},
    {u"Framework", u"HOURS_SINGULAR", "Hour"},
    {u"Framework", u"HOURS_PLURAL", "Hours"},
    {u"Framework", u"MINUTES_SINGULAR", "Minute"},
    {u"Framework", u"MINUTES_PLURAL", "Minutes"},
    {u"Framework", u"SECONDS_SINGULAR", "Second"},
    {u"Framework", u"SECONDS_PLURAL", "Seconds"},
    {u"Framework", u"REMAINING", "Remaining"},
    {u"Framework", u"EXCEPTION_ID",
     "The application has encountered Error ID %d.  Please contact Orvane Technical Support."},
    {u"Framework", u"GL_ERROR_CAPTION", "OpenGL Error"},
    {u"Framework", u"GL_ERROR_MESSAGE_CHOOSE_PIXEL_FORMAT", "No suitable OpenGL pixel format was found. "},
    {u"Framework", u"GL_ERROR_MESSAGE_CREATE_CONTEXT", "The OpenGL rendering context could not be created. "},
    {u"Framework", u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS",
     "The OpenGL extension functions could not be found (error %d: %s). "},
    {u"Framework", u"GL_ERROR_MESSAGE_SET_PIXEL_FORMAT", "The OpenGL pixel format could not be set. "},
    {u"Framework", u"GL_ERROR_UPDATE_DRIVER", "Please update the graphics driver."},
};

// Every table that the rows name, as "key=text" lines.
std::map<std::u16string, std::string> Tables(const LControlFactory& factory) {
    // The result holds copies of the texts and nothing that points into the factory, so it stays
    // valid after the factory is gone. Callers rely on that when they pass a temporary one.
    std::map<std::u16string, std::string> tables;
    for (const Row& row : kTexts) {
        // Many rows share a table; without this check its lines would be added again for each row.
        if (tables.contains(row.table))
            continue;
        const RCPtr<LStringTable> table = factory.GetStringTable(row.table);
        // The entry is made before the null check, so a missing table appears as an empty string.
        // Compared with a result that has the table filled, it shows up as a difference and not as
        // a crash. Lines keep the order in which the table gives its strings, so two documents
        // must agree in order as well as in text.
        std::string& lines = tables[row.table];
        if (!table)
            continue;
        Array<LStringTable::Entry> entries;
        table->GetAllStrings(entries);
        for (uint32_t index = 0; index < entries.GetCount(); ++index)
            lines += Printable(entries.GetItem(index)->first) + "=" +
                     Printable(entries.GetItem(index)->second) + "\n";
    }
    return tables;
}

// The language may vary, but the factory must always end up with 0x0009, English without a region.
// In a Windows language identifier the low ten bits are the primary language: 0x0409 gives 9,
// while 0x0407 gives 7 and so reaches 9 only by falling back. As in any helper that returns a
// value, the checks are EXPECT, and the factory is returned even after a failure.
RCPtr<LControlFactory> Load(const WString& application, const WString& framework, int32_t language = 0x0409) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    EXPECT_EQ(factory->LoadStringTables(application, framework, language), S_OK);
    EXPECT_EQ(factory->GetLanguage(), 0x0009);
    return factory;
}

// Both documents must lie in the folder under these fixed names. The embedded ones are loaded by
// resource names with the "::" prefix instead.
RCPtr<LControlFactory> LoadFolder(const char* folder) {
    return Load(WString(folder) + u"/StringTables.xml", WString(folder) + u"/FrameworkStrings.xml");
}

// The first loop shows that each row's key exists with the right text, the second that no table
// holds more keys than the rows name. Together they make the list exact for the tables it names,
// so a string added to one of them needs a row here as well. A table that no row names goes
// unnoticed.
TEST(StringDocumentsTest, EveryTextInEnglishAndNoOther) {
    const RCPtr<LControlFactory> factory = Load(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS");
    // Keys are gathered in a set, so a row written twice counts once and the sizes stay comparable
    // with the tables' counts.
    std::map<std::u16string, std::set<std::u16string>> keys;
    for (const Row& row : kTexts) {
        const RCPtr<LStringTable> table = factory->GetStringTable(row.table);
        // A missing table stops the test here, which lets the later loops use the same tables
        // without checking for null.
        ASSERT_TRUE(table) << Printable(row.table);
        // The marker makes a missing key visible. Several expected texts are only blanks, and a
        // failure that printed nothing would be hard to tell from those.
        WString text(u"(none)");
        table->GetString(row.key, text);
        EXPECT_EQ(Printable(text), row.text) << Printable(row.table) << " " << Printable(row.key);
        keys[row.table].insert(row.key);
    }
    for (const auto& [table, expected] : keys) {
        Array<LStringTable::Entry> entries;
        factory->GetStringTable(table.c_str())->GetAllStrings(entries);
        // Equal counts are enough, since every expected key was looked up above. If a table has
        // five keys in the rows and six entries, the sixth is a string that nobody listed.
        EXPECT_EQ(entries.GetCount(), expected.size()) << Printable(table.c_str());
    }
    // A surplus key already upsets the counts above, but only as a number; these checks name the
    // key. Both tables used here also occur in the rows, so they are known to exist.
    const struct {
        const char16_t* table;
        const char16_t* key;
    } absent[] = {
        {kDeviceInformation, u"LABEL_NO_DEVICE_DEFINED"},
        {u"Framework", u"STARTUP_ERROR"},
        {u"Framework", u"STARTUP_ERROR_CAPTION"},
    };
    for (const auto& a : absent)
        EXPECT_FALSE(factory->GetStringTable(a.table)->HasString(a.key)) << Printable(a.key);
    EXPECT_TRUE(factory->GetApplicationStringTable());
    EXPECT_TRUE(factory->GetFrameworkStringTable());
}

// The embedded tables serve as the measure because the test above checks their texts against the
// rows. The folders are loaded by path, which brings the documents in by another way but must lead
// to the same keys, texts and order.
TEST(StringDocumentsTest, EmbeddedStoredAndSourceDocumentsGiveTheSameTables) {
    // The temporary factory lives until the end of this statement, long enough for Tables to copy
    // the strings out of it.
    const auto embedded = Tables(*Load(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS"));
    EXPECT_EQ(Tables(*LoadFolder(OV_PANEL_DOCUMENT_FOLDER)), embedded);
    EXPECT_EQ(Tables(*LoadFolder(OV_PANEL_SOURCE_FOLDER)), embedded);
    // Languages without their own texts read English.
    for (const int32_t language : {0x0407, 0x0804, 0x0404, 0x0C0C})
        EXPECT_EQ(Tables(*Load(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", language)), embedded) << language;
}

// Reads the raw bytes, since a parser that accepts several encodings would load the texts either
// way and hide a change of encoding.
TEST(StringDocumentsTest, StoredAsUtf16WithAByteOrderMarkDeclaringUtf16) {
    // The byte order mark counts as one unit, so the string has 40 units: the mark and 39
    // characters of declaration. The match is exact, down to the double quotes and single spaces.
    const std::u16string declaration = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    for (const char* name : {"/StringTables.xml", "/FrameworkStrings.xml"}) {
        // Binary mode keeps the bytes as stored; a translation of line ends would shift the pairs
        // that make up the units.
        std::ifstream file(std::string(OV_PANEL_DOCUMENT_FOLDER) + name, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as the
        // declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // At least 80 bytes are needed for 40 units. The loop's last index, 39, reads bytes 78 and
        // 79, so a shorter file has to stop here.
        ASSERT_GE(bytes.size(), declaration.size() * 2) << name;
        std::u16string start;
        // Joins two bytes to a unit, low byte first: FF and FE give 0xFF | 0xFE << 8, which is
        // 0xFEFF, the byte order mark. A file stored high byte first would give 0xFFFE and fail.
        // The cast to unsigned char is needed where char is signed, as FF would otherwise become
        // -1 and set all the upper bits.
        for (size_t index = 0; index < declaration.size(); ++index)
            start += static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                           static_cast<unsigned char>(bytes[2 * index + 1]) << 8);
        EXPECT_EQ(start, declaration) << name;
    }
}

} // namespace
} // namespace OV
