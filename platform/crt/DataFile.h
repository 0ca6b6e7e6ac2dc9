// Data file names as the program and its data files write them: "\" or "/" as
// separators and any letter case, as on the system the data was made on. A name
// is looked up in the data folder (the working directory): the exact path first,
// then a case-insensitive match of each path component. Names never leave the
// data folder: absolute paths, drive letters and ".." components are refused.
#pragma once

#include <cstdio>
#include <string>

namespace crt {

// The path to open for `name`, relative to the data folder. False when the name
// is refused or (mustExist) no file matches it. With mustExist false, a missing
// last component keeps its own spelling, so the file can be created.
bool resolveDataPath(const char* name, std::string* path, bool mustExist = true);

// fopen of the resolved name through openRegularFile; null when refused or not
// found. Modes that write create the file when no existing one matches.
FILE* openDataFile(const char* name, const char* mode);

// fopen of a path on disk (already resolved), for files only: a path that names
// anything but a regular file (a named pipe, a device, a socket, a folder) is
// refused just as a missing file is, and the open never waits on what it names.
// Every reader of outside data opens through here. Modes are fopen's.
FILE* openRegularFile(const char* path, const char* mode = "rb");

}  // namespace crt
