/*
 * Exercises the proxy that loads libIniFileManager.so at run time and forwards INI operations to
 * it, converting between UTF-16 and UTF-8 on the way. Three libraries take part: the real one, one
 * that lacks an export, and a scripted one that counts its calls and picks its answer by the key.
 * The usual path is Load, OpenIniFile for a handle, the operations on that handle, then
 * CloseIniFile and Unload. Whether a library is in memory is asked of the dynamic loader, whose
 * state is shared by the whole process, so a test must not leave one loaded.
 */
#include "OVFramework/System/CIniFileManagerProxy.h"
#include "OVFramework/System/LIniFileManager.h"

#include "Platform/Shell/ProgramPath.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using OV::E_FAIL;
using OV::E_INVALIDARG;
using OV::S_FALSE;
using OV::S_OK;
using OV::WString;

const WString kMissingExportFolder(MISSING_EXPORT_FOLDER);
const WString kScriptedFolder(SCRIPTED_LIBRARY_FOLDER);
// A high surrogate without its partner has no valid UTF-8 form, so this text cannot be handed to
// the library.
const WString kIllFormed(u"lone \xD800 surrogate");

// A function of a library that is loaded now; null when the library is not loaded.
template <class Function>
Function LoadedFunction(const std::string& folder, const char* name) {
    // RTLD_NOLOAD finds a library that is already in memory and does not load it. It still adds a
    // reference, which the dlclose below gives back; the function pointer stays valid as long as a
    // proxy keeps the library loaded.
    void* module = dlopen(CIniFileManagerProxy::LibraryPath(folder).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(module, name));
    dlclose(module);
    return function;
}

// Gives back the reference that a successful dlopen adds. Otherwise the question itself would keep
// the library in memory and falsify later answers.
bool IsLoaded(const std::string& folder) {
    void* module = dlopen(CIniFileManagerProxy::LibraryPath(folder).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

// Needs the scripted library to be loaded at that moment, since LoadedFunction returns null
// otherwise.
int32_t ScriptedCalls() {
    return LoadedFunction<int32_t (*)()>(SCRIPTED_LIBRARY_FOLDER, "CallCount")();
}

TEST(IniFileManagerProxyTest, WithoutLibraryEveryOperationFails) {
    // Covers two ways to be without a library: a Load that failed, and for the empty folder no
    // Load at all.
    for (const WString& folder : {WString(u"/nonexistent"), WString()}) {
        CIniFileManagerProxy proxy;
        if (!folder.IsEmpty()) {
            EXPECT_EQ(proxy.Load(folder), E_FAIL);
        }
        int32_t value = 0;
        EXPECT_EQ(proxy.GetIniValueInt(1, u"Key", 7, value), E_FAIL);
        // A failed read still sets its output: to the default where the call takes one, else to
        // empty text or 0. The values set beforehand differ from these, so an untouched output
        // would show.
        EXPECT_EQ(value, 7);
        WString name(u"before");
        EXPECT_EQ(proxy.GetKeyNameAt(1, u"", 0, name), E_FAIL);
        EXPECT_TRUE(name.IsEmpty());
        EXPECT_FALSE(proxy.DoesNodeExist(1, u""));
        int32_t handle = 5;
        EXPECT_EQ(proxy.OpenIniFile(u"/tmp/Settings.ini", u"1_0_0", u"Flashwell", handle), E_FAIL);
        EXPECT_EQ(handle, 0);
        WString text;
        EXPECT_EQ(proxy.GetIniValueStr(1, u"Key", u"default", text), E_FAIL);
        EXPECT_EQ(text, WString(u"default"));
        int32_t count = 3;
        EXPECT_EQ(proxy.GetArrayCount(1, u"Key", count), E_FAIL);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(proxy.SetIniValueInt(1, u"Key", 1), E_FAIL);
        EXPECT_EQ(proxy.RemoveArrayItemAt(1, u"Key", 0), E_FAIL);
        EXPECT_EQ(proxy.Unload(), S_FALSE);
    }
}

TEST(IniFileManagerProxyTest, LibraryPathJoinsWithOneSlash) {
    // An empty folder means the program's own folder. One slash joins folder and file, also where
    // the folder ends in a slash or is the root.
    EXPECT_EQ(CIniFileManagerProxy::LibraryPath(""),
              Platform::Shell::ProgramFolder() + "/libIniFileManager.so");
    EXPECT_EQ(CIniFileManagerProxy::LibraryPath("/opt/flashwell"), "/opt/flashwell/libIniFileManager.so");
    EXPECT_EQ(CIniFileManagerProxy::LibraryPath("/opt/flashwell/"), "/opt/flashwell/libIniFileManager.so");
    EXPECT_EQ(CIniFileManagerProxy::LibraryPath("/"), "/libIniFileManager.so");
}

TEST(IniFileManagerProxyTest, LoadsFromTheProgramFolderWithOrWithoutTrailingSlash) {
    const std::string folder = Platform::Shell::ProgramFolder();
    // All three spellings lead to the same file, so the check by folder holds for each.
    for (const std::string& given : {std::string(), folder, folder + "/"}) {
        CIniFileManagerProxy proxy;
        EXPECT_EQ(proxy.Load(WString(given.c_str())), S_OK) << given;
        EXPECT_TRUE(IsLoaded(folder));
        EXPECT_EQ(proxy.Unload(), S_OK);
        EXPECT_EQ(proxy.Unload(), S_FALSE);
    }
    // Would fail if one of the rounds had left a reference behind.
    EXPECT_FALSE(IsLoaded(folder));
}

TEST(IniFileManagerProxyTest, LoadTwiceKeepsTheFirstBinding) {
    // Declared before the proxy and so destroyed after it, which keeps the folder in place while
    // the library may still have the file open.
    TestSupport::TemporaryFolder folder;
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(u""), S_OK);
    // S_FALSE means that a library is already bound. The second folder is not even opened, and the
    // calls below still reach the first library.
    EXPECT_EQ(proxy.Load(kScriptedFolder), S_FALSE);
    EXPECT_FALSE(IsLoaded(SCRIPTED_LIBRARY_FOLDER));
    int32_t handle = 0;
    ASSERT_EQ(proxy.OpenIniFile(WString((folder / "Settings.ini").c_str()), u"1_0_0", u"Flashwell", handle),
              S_OK);
    EXPECT_EQ(proxy.SetIniValueInt(handle, u"CurrentSkinIndex", 4), S_OK);
    int32_t value = 0;
    EXPECT_EQ(proxy.GetIniValueInt(handle, u"CurrentSkinIndex", 0, value), S_OK);
    EXPECT_EQ(value, 4);
}

TEST(IniFileManagerProxyTest, RoundTripsThroughTheRealLibrary) {
    TestSupport::TemporaryFolder folder;
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(u""), S_OK);
    int32_t handle = 0;
    // The path has characters outside ASCII too. Its literal is split after \x9F because the
    // following e would be read as another digit of the escape.
    ASSERT_EQ(proxy.OpenIniFile(WString((folder / "Gr\xC3\xBC\xC3\x9F"
                                                  "e.ini")
                                            .c_str()),
                                u"1_0_0", u"Flashwell", handle),
              S_OK);
    // The slash separates node and key: the value is stored in the node before it, which then has
    // one key, named by the part after it.
    const WString key(u"Sk\u00EFns/Caf\u00E9 \U0001F3B9");
    const WString text(u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F3B9\nnext line");
    EXPECT_EQ(proxy.SetIniValueStr(handle, key, text), S_OK);
    WString read;
    EXPECT_EQ(proxy.GetIniValueStr(handle, key, u"", read), S_OK);
    EXPECT_EQ(read, text);
    EXPECT_TRUE(proxy.DoesNodeExist(handle, u"Sk\u00EFns"));
    int32_t count = 0;
    EXPECT_EQ(proxy.GetKeyCount(handle, u"Sk\u00EFns", count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(proxy.GetKeyNameAt(handle, u"Sk\u00EFns", 0, read), S_OK);
    EXPECT_EQ(read, WString(u"Caf\u00E9 \U0001F3B9"));

    EXPECT_EQ(proxy.SetArrayCount(handle, u"List", 2), S_OK);
    // Index 2 is one past the end of a list of two, which appends. Removing item 0 then leaves two
    // items and moves "third" from index 2 to 1.
    EXPECT_EQ(proxy.SetArrayItemAt(handle, u"List", 2, u"third"), S_OK);
    EXPECT_EQ(proxy.RemoveArrayItemAt(handle, u"List", 0), S_OK);
    EXPECT_EQ(proxy.GetArrayCount(handle, u"List", count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(proxy.GetArrayItemAt(handle, u"List", 1, read), S_OK);
    EXPECT_EQ(read, WString(u"third"));
    EXPECT_EQ(proxy.WriteIniFile(handle), S_OK);
    EXPECT_EQ(proxy.CloseIniFile(handle, 1), S_OK);
    // The handle is no longer valid once closed, and using it gives -1.
    EXPECT_EQ(proxy.WriteIniFile(handle), -1);
}

TEST(IniFileManagerProxyTest, LongValueTakesTheSecondCall) {
    TestSupport::TemporaryFolder folder;
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(u""), S_OK);
    int32_t handle = 0;
    ASSERT_EQ(proxy.OpenIniFile(WString((folder / "Settings.ini").c_str()), u"1_0_0", u"Flashwell", handle),
              S_OK);
    // The z at the end shows that the last character survives; a text of nothing but a would hide
    // some mistakes.
    std::u16string units(2999, u'a');
    units += u'z';
    const WString value(units.c_str());
    ASSERT_EQ(proxy.SetIniValueStr(handle, u"Long", value), S_OK);

    // Asks the library directly, after the proxy has loaded it, to show that 1024 bytes do not
    // hold this value. The needed size counts the terminating null: 3000 + 1 = 3001.
    const auto getter = LoadedFunction<decltype(&::GetIniValueStr)>("", "GetIniValueStr");
    ASSERT_NE(getter, nullptr);
    char buffer[1024] = {};
    int32_t needed = 0;
    EXPECT_EQ(getter(handle, "Long", "", buffer, sizeof buffer, &needed),
              IniFileManagerResult::kBufferTooSmall);
    EXPECT_EQ(needed, 3001);

    WString read;
    EXPECT_EQ(proxy.GetIniValueStr(handle, u"Long", u"", read), S_OK);
    EXPECT_EQ(read, value);
}

TEST(IniFileManagerProxyTest, LibraryMissingAnExportIsUnloadedAndFailsEverything) {
    CIniFileManagerProxy proxy;
    EXPECT_EQ(proxy.Load(kMissingExportFolder), E_FAIL);
    // A Load that fails halfway must let go of the library again, so that nothing stays partly
    // bound and a later Load can start afresh.
    EXPECT_FALSE(IsLoaded(MISSING_EXPORT_FOLDER));
    int32_t value = 0;
    EXPECT_EQ(proxy.GetIniValueInt(1, u"Key", 7, value), E_FAIL);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(proxy.RemoveArrayItemAt(1, u"Key", 0), E_FAIL);
    EXPECT_EQ(proxy.Unload(), S_FALSE);
    // A later load of a whole library works.
    EXPECT_EQ(proxy.Load(u""), S_OK);
}

TEST(IniFileManagerProxyTest, NeededSizeIsTrustedOnlyWithinTheLimit) {
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(kScriptedFolder), S_OK);
    // The limit is 1 MiB, 1048576 bytes, so 1048577 is the first size above it. Zero, negative and
    // huge sizes are refused as well, before a buffer of that size is made.
    for (const char16_t* key :
         {u"needed=0", u"needed=-5", u"needed=2147483647", u"needed=1048577", u"fill=1048577"}) {
        const int32_t calls = ScriptedCalls();
        WString value;
        EXPECT_EQ(proxy.GetIniValueStr(1, key, u"kept", value), IniFileManagerResult::kBufferTooSmall);
        // The default survives the failure, whereas a name, which has no default, is emptied.
        EXPECT_EQ(value, WString(u"kept"));
        WString name(u"before");
        EXPECT_EQ(proxy.GetKeyNameAt(1, key, 0, name), IniFileManagerResult::kBufferTooSmall);
        EXPECT_TRUE(name.IsEmpty());
        EXPECT_EQ(proxy.GetArrayItemAt(1, key, 0, name), IniFileManagerResult::kBufferTooSmall);
        // Three operations make three calls: a refused size must not lead to a second call with a
        // larger buffer.
        EXPECT_EQ(ScriptedCalls(), calls + 3) << std::u16string(key).size();
    }
}

TEST(IniFileManagerProxyTest, SecondBufferIsReadWithinItsSize) {
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(kScriptedFolder), S_OK);
    // Runs from the first size above 1024 bytes up to the limit itself, which is still accepted.
    // The size includes the terminating null, so "fill=1025" yields 1024 characters.
    for (const int32_t size : {1025, 4096, 1024 * 1024}) {
        const std::string key = "fill=" + std::to_string(size);
        WString value;
        EXPECT_EQ(proxy.GetIniValueStr(1, WString(key.c_str()), u"", value), S_OK);
        EXPECT_EQ(value, WString(std::u16string(static_cast<size_t>(size - 1), u'x').c_str()));
    }
}

TEST(IniFileManagerProxyTest, IllFormedTextBackFailsAndKeepsTheStartValue) {
    CIniFileManagerProxy proxy;
    ASSERT_EQ(proxy.Load(kScriptedFolder), S_OK);
    WString value;
    // The call reaches the library, but the bytes it returns are not valid UTF-8, and the proxy
    // turns that into E_FAIL.
    EXPECT_EQ(proxy.GetIniValueStr(1, u"illformed", u"default", value), E_FAIL);
    EXPECT_EQ(value, WString(u"default"));
    EXPECT_EQ(proxy.GetArrayItemAt(1, u"illformed", 0, value), E_FAIL);
    // The variable still held "default" from the read above, so the failed call has cleared it.
    EXPECT_TRUE(value.IsEmpty());
}

TEST(IniFileManagerProxyTest, IllFormedTextIsRefusedWithoutCallingTheLibrary) {
    CIniFileManagerProxy proxy;
    EXPECT_EQ(proxy.Load(kIllFormed), E_INVALIDARG);
    // S_OK rather than S_FALSE shows that the refused Load before it bound nothing.
    ASSERT_EQ(proxy.Load(kScriptedFolder), S_OK);
    const int32_t calls = ScriptedCalls();
    int32_t handle = 5;
    EXPECT_EQ(proxy.OpenIniFile(kIllFormed, u"1_0_0", u"Flashwell", handle), E_INVALIDARG);
    // The handle is cleared even though the call is refused before it reaches the library.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(proxy.OpenIniFile(u"/tmp/x.ini", u"1_0_0", kIllFormed, handle), E_INVALIDARG);
    EXPECT_EQ(proxy.SetIniValueStr(1, kIllFormed, u"value"), E_INVALIDARG);
    EXPECT_EQ(proxy.SetIniValueStr(1, u"key", kIllFormed), E_INVALIDARG);
    EXPECT_EQ(proxy.SetArrayItemAt(1, u"key", 0, kIllFormed), E_INVALIDARG);
    EXPECT_FALSE(proxy.DoesNodeExist(1, kIllFormed));
    int32_t value = 3;
    EXPECT_EQ(proxy.GetIniValueInt(1, kIllFormed, 3, value), E_INVALIDARG);
    EXPECT_EQ(value, 3);
    WString text;
    EXPECT_EQ(proxy.GetIniValueStr(1, u"key", kIllFormed, text), E_INVALIDARG);
    // The default is given back as it came in, in UTF-16, although it could not be converted for
    // the library.
    EXPECT_EQ(text, kIllFormed);
    // An unchanged count proves that each text is checked before the library is called.
    EXPECT_EQ(ScriptedCalls(), calls);
}

TEST(IniFileManagerProxyTest, ManagerForwardsAndUnloadsWithItsLastReference) {
    TestSupport::TemporaryFolder folder;
    {
        // This is the sole reference to the manager, so the end of the block destroys it and must
        // unload the library without a call to Unload.
        const OV::RCPtr<OV::LIniFileManager> manager = OV::LIniFileManager::Create();
        EXPECT_EQ(manager->ToString(), WString(u"class OV::LIniFileManager"));
        int32_t handle = 0;
        // Before Load the manager fails in the same way as the proxy.
        EXPECT_EQ(manager->OpenIniFile(u"/tmp/x.ini", u"1_0_0", u"Flashwell", handle), E_FAIL);
        ASSERT_EQ(manager->Load(u""), S_OK);
        EXPECT_EQ(manager->Load(u""), S_FALSE);
        ASSERT_EQ(
            manager->OpenIniFile(WString((folder / "Settings.ini").c_str()), u"1_0_0", u"Flashwell", handle),
            S_OK);
        EXPECT_EQ(manager->SetIniValueStr(handle, u"Name", u"value"), S_OK);
        WString value;
        EXPECT_EQ(manager->GetIniValueStr(handle, u"Name", u"", value), S_OK);
        EXPECT_EQ(value, WString(u"value"));
        EXPECT_TRUE(IsLoaded(""));
    }
    EXPECT_FALSE(IsLoaded(""));
}

} // namespace
