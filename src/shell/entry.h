// The program's entry: command line, data folder, platform, then the game.
#pragma once
#include <string>

// Runs the whole program; returns the process exit status.
int Kelvara_Main(int argc, const char* const* argv);

// Finds the data folder: --data, then $KELVARA_DATA, then data/ and
// ../share/kelvara/ beside the executable. Empty with a reason in `error`.
std::string Find_Data_Folder(const std::string& from_command_line, const std::string& executable_dir,
                             std::string& error);
