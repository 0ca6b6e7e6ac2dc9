// The synthetic data set: every file the demo opens, made with the fixture
// writers (our own artwork, scenes and music). Pictures, scenes and music each
// have a file of their own; this one lays out the folder and the archive.
#include "tools/sample-data/SampleData.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/sample-data/Music.h"
#include "tools/sample-data/Pictures.h"
#include "tools/sample-data/Scenes.h"
#include "tools/writers/RarWriter.h"

namespace sampledata {

namespace fs = std::filesystem;

bool writeDataSet(const std::string& folder, std::string* error) {
    std::error_code ec;
    const fs::path root(folder);
    for (const char* dir : {"", "textures", "tex1", "music"}) {
        fs::create_directories(root / dir, ec);
        if (!fs::is_directory(root / dir)) {
            *error = "cannot create " + (root / dir).string();
            return false;
        }
    }

    if (!writePictures(root.string(), error)) return false;

    // The smaller scenes are RAR 2.0-compressed, the large ones stored.
    std::vector<rarwriter::Member> members;
    for (SceneMember& s : buildScenes()) {
        rarwriter::Member m;
        m.name = s.name;
        m.compressed = s.bytes.size() < 2000000;
        m.data.assign(s.bytes.begin(), s.bytes.end());
        members.push_back(std::move(m));
    }
    rarwriter::Built archive = rarwriter::writeArchive(members);
    if (!rarwriter::writeFile((root / "scenes.dat").string(), archive.archive)) {
        *error = "cannot write scenes.dat";
        return false;
    }

    if (!writeMusic((root / "music/do_veziva.mp3").string())) {
        *error = "cannot write music/do_veziva.mp3";
        return false;
    }
    return true;
}

}  // namespace sampledata
