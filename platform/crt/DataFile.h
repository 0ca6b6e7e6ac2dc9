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

// fopen of the resolved name; null when refused or not found. Modes that write
// create the file when no existing one matches.
FILE* openDataFile(const char* name, const char* mode);

}  // namespace crt
