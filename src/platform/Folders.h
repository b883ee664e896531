// The folders the program uses: the data folder (tiles, relief map, documents), the private
// temporary folder (last-used file, bitmaps), the user's profile and its Downloads folder (the
// climbing log, exports), and the user's XDG base folders. Every lookup of these is here.
#pragma once
#include <string>

// The first "brackwold" folder holding the map's tiles (10kSquaresOutput) in $XDG_DATA_HOME
// (default ~/.local/share), then in each entry of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share); when none holds them, the first existing "brackwold" folder in the
// same order; when none exists, $XDG_DATA_HOME/brackwold. Always ends in "/".
std::string DataFolder();

// The user's own "brackwold" folder in $XDG_DATA_HOME (default ~/.local/share), where the program
// keeps what the user makes (the own climbing log). Does not end in "/"; the folder may not exist.
std::string UserDataFolder();

// Makes the folder and its missing parents (the last with mode, the others 0755). False when it
// cannot be had as a folder.
bool MakeFolders(const std::string& path, unsigned mode);

// The value of TEMP when it is set; otherwise $XDG_CACHE_HOME/brackwold (default
// ~/.cache/brackwold), created with mode 0700 when missing. False when TEMP is set but empty, or
// the folder cannot be had. The result does not end in "/".
bool TempFolder(std::string& folder);

// USERPROFILE when set, else HOME; empty when neither is set.
std::string ProfileFolder();

// The profile's Downloads folder, where the climbing log is looked for and exports are offered;
// empty when no profile folder is known.
std::string DownloadsFolder();

// One of the user's XDG base folders: the variable's value (XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME) when it is a full path, else HOME joined with underHome (".local/share",
// ".config", ".cache"); empty when neither is known. A relative value is ignored, as the XDG base
// directory rules say, so that every folder the program names is a full path. No "/" at the end.
std::string XdgUserFolder(const char* variable, const char* underHome);
