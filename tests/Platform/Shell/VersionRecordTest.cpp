/*
 * Looks up version records by file name and names modules by loader handle, using the running test
 * program as the known case. The first two tests hold only in a program named test_platform_shell
 * that carries the project's record.
 */
#include "Platform/Shell/VersionRecord.h"

#include "Platform/Shell/Module.h"
#include "Platform/Shell/ProgramPath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace Platform::Shell {
namespace {

TEST(VersionRecordTest, TheProgramCarriesTheProjectsRecord) {
    const VersionBlock* block = FindVersionBlock("test_platform_shell");
    // Addresses are compared, so the lookup has to hand out the program's own block and not an
    // equal copy.
    ASSERT_EQ(block, &ProgramVersionBlock());
    ASSERT_TRUE(block->translations);
    ASSERT_EQ(block->translations->size(), 1u);
    EXPECT_EQ(block->translations->front().language, 0x0409);
    EXPECT_EQ(block->translations->front().codePage, 0x04B0);
    // Each key holds the translation in hex: language 0x0409 and code page 0x04B0 give 040904b0.
    const std::map<std::u16string, std::u16string, std::less<>> expected = {
        {u"\\StringFileInfo\\040904b0\\CompanyName", u"Tandrel"},
        {u"\\StringFileInfo\\040904b0\\ProductName", u"Flashwell"},
        {u"\\StringFileInfo\\040904b0\\ProductVersion", u"1.0.0.0"},
    };
    EXPECT_EQ(block->values, expected);
}

TEST(VersionRecordTest, NoOtherFileHasARecord) {
    // The last two names differ by case and by one dropped letter, so only an exact match counts.
    for (const char* name : {"", "libm.so.6", "TEST_PLATFORM_SHELL", "test_platform_shel"})
        EXPECT_EQ(FindVersionBlock(name), nullptr) << name;
}

TEST(ModuleTest, NamesTheProgramAndLoadedLibraries) {
    EXPECT_EQ(ModuleFileName(kProgramModule), ProgramPath());
    void* library = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const std::string name = ModuleFileName(library);
    EXPECT_NE(name.find("libm.so.6"), std::string::npos) << name;
    dlclose(library);
    // A null name makes dlopen return the handle of the main program.
    void* program = dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(ModuleFileName(program), ProgramPath());
    dlclose(program);
}

TEST(ModuleTest, AHandleTheLoaderDidNotGiveHasNoName) {
    int notAModule[64] = {};
    EXPECT_EQ(ModuleFileName(notAModule), "");
}

} // namespace
} // namespace Platform::Shell
