// Uses the settings as the program does, from a second process:
//   settings_helper set-skin <index>   stores "CurrentSkinIndex" in the user settings
//   settings_helper get-skin           prints it
//   settings_helper write-loop <path>  writes "Round" and "Text" in turn until it is killed, one line a round
#include "OVFramework/System/LIniFileManager.h"
#include "Platform/Shell/Folders.h"
#include "tests/IniFileManager/Helper/WriteLoopText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int UserSettings(OV::LIniFileManager& manager, int argc, char** argv) {
    const std::string folder =
        Platform::Shell::CreateSubfolders(Platform::Shell::UserConfigFolder(), {"Tandrel", "Flashwell"});
    if (folder.empty())
        return 3;
    int32_t handle = 0;
    if (manager.OpenIniFile(OV::WString((folder + "/UserSettings.ini").c_str()), u"1_0_0", u"Flashwell",
                            handle) != OV::S_OK)
        return 4;
    if (std::strcmp(argv[1], "set-skin") == 0 && argc == 3)
        return manager.SetIniValueInt(handle, u"CurrentSkinIndex", std::atoi(argv[2])) == OV::S_OK ? 0 : 5;
    int32_t index = 0;
    if (OV::Failed(manager.GetIniValueInt(handle, u"CurrentSkinIndex", 0, index)))
        return 5;
    std::printf("%d\n", index);
    return 0;
}

int WriteLoop(OV::LIniFileManager& manager, const char* path) {
    int32_t handle = 0;
    if (manager.OpenIniFile(OV::WString(path), u"1_0_0", u"Flashwell", handle) != OV::S_OK)
        return 4;
    std::printf("writing\n");
    std::fflush(stdout);
    for (int32_t round = 1;; ++round) {
        if (manager.SetIniValueInt(handle, u"Round", round) != OV::S_OK ||
            manager.SetIniValueStr(handle, u"Text", OV::WString(WriteLoopText(round).c_str())) != OV::S_OK)
            return 5;
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    const OV::RCPtr<OV::LIniFileManager> manager = OV::LIniFileManager::Create();
    if (manager->Load(u"") != OV::S_OK)
        return 2;
    if (argc == 3 && std::strcmp(argv[1], "write-loop") == 0)
        return WriteLoop(*manager, argv[2]);
    if (argc >= 2 && (std::strcmp(argv[1], "set-skin") == 0 || std::strcmp(argv[1], "get-skin") == 0))
        return UserSettings(*manager, argc, argv);
    return 1;
}
