// A data folder for one test whose "scenes.dat" holds the given members, opened
// as the program's data archive; the archive is closed again afterwards.
#pragma once

#include <string>
#include <vector>

#include "resources/DataArchive.h"
#include "tests/resources/DataFolder.h"
#include "tools/writers/RarWriter.h"

namespace testfx {

class ArchiveFolder : public testdata::DataFolder {
public:
    explicit ArchiveFolder(const std::vector<rarwriter::Member>& members) {
        rarwriter::writeFile("scenes.dat", rarwriter::writeArchive(members).archive);
        opened = g_dataArchive.open("scenes.dat") == 1;
    }
    ~ArchiveFolder() { g_dataArchive.open("missing.dat"); }
    bool opened = false;
};

inline rarwriter::Member storedMember(const std::string& name, const std::vector<unsigned char>& bytes) {
    rarwriter::Member m;
    m.name = name;
    m.data = bytes;
    return m;
}

}  // namespace testfx
