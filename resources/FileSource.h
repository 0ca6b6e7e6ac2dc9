// A source of named files: the abstract base of the data archive.
#pragma once

#include <string>

#include "core/ManagerBase.h"

class FileSource : public ManagerBase {
public:
    ~FileSource() override = default;
    // Returns -1: a file source has no index of its own.
    virtual int lookup(std::string name);
    // 1 with a malloc block holding the whole file (the caller frees it), else 0
    // with a null buffer and a size of 0.
    virtual int readFile(std::string name, char** buffer, int* size) = 0;
};
