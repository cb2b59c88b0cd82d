#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Platform::Shell {

// The user's home folder: an absolute $HOME, else the password database's entry for the user. Empty when
// neither knows.
std::string HomeFolder();

// Machine-wide application data: ${XDG_DATA_HOME:-$HOME/.local/share}. A relative XDG_DATA_HOME is ignored.
std::string MachineDataFolder();

// The user's local application data: ${XDG_CONFIG_HOME:-$HOME/.config}. A relative XDG_CONFIG_HOME is
// ignored.
std::string UserConfigFolder();

// base + "/" + each name made a valid file name, every missing level along the way created with mode 0700.
// Empty when base is empty or a level is not a folder and cannot be made one.
std::string CreateSubfolders(const std::string& base, std::initializer_list<std::string_view> names);

} // namespace Platform::Shell
