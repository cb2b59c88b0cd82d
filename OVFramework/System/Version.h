#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Shell/Module.h"
#include "Platform/Shell/VersionRecord.h"

#include <cstdint>
#include <string>

namespace OV {

// Where a version reader takes a module's name, its version block and the default languages from.
class IVersionSource {
public:
    enum class BlockState { Read, None, Unreadable };

    // Empty when the module's file name cannot be read.
    virtual std::string GetModuleFileName(Platform::Shell::ModuleHandle module) const = 0;
    // The block of the file with this bare name into block.
    virtual BlockState ReadVersionBlock(const std::string& fileName,
                                        Platform::Shell::VersionBlock& block) const = 0;
    virtual uint16_t GetUserDefaultLangID() const = 0;
    virtual uint16_t GetSystemDefaultLangID() const = 0;

protected:
    ~IVersionSource() = default;
};

// The platform's own: the program path, the compiled-in record, the languages of the locale.
const IVersionSource& PlatformVersionSource();

// The company name, product name and product version of a module, in the translation that best fits the
// user. Construction raises a "Runtime Error" with the error-code text when the module has no usable version
// block; the queries never raise.
class Version {
public:
    explicit Version(Platform::Shell::ModuleHandle module,
                     const IVersionSource& source = PlatformVersionSource());

    WString GetCompanyName() const;
    WString GetProductName() const;
    WString GetProductVersion() const;

private:
    // The value of the chosen translation's string table; empty when it has none.
    WString QueryValue(const char16_t* name) const;

    Platform::Shell::VersionBlock m_data;
    Platform::Shell::VersionTranslation m_translation{};
};

} // namespace OV
