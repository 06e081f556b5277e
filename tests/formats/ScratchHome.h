#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

// A private home for a plug-in loaded by a format's test host, so the plug-in's folders go to the
// build tree: set before the bundle loads.
inline void useScratchHome (const char* name)
{
    const auto home = std::filesystem::path (TALLOWFEN_TEST_TMP) / name;
    std::filesystem::create_directories (home / ".config");
    std::filesystem::create_directories (home / "Documents");
    std::ofstream (home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
}
