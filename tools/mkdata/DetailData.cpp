// Copies of the extracts (the OpenStreetMap squares in their plain form, read several times faster
// than the compressed one; the heights byte for byte) and the shorelines file; the shorelines go
// last, so that a folder with them holds the rest too.
#include "DetailData.h"

#include <filesystem>
#include <system_error>

#include "Heights.h"
#include "OsmExtract.h"
#include "platform/SafeFiles.h"
#include "render/DetailFolder.h"
#include "render/HeightModel.h"

namespace fs = std::filesystem;

namespace {

bool CopyFile(const std::string& from, const std::string& to, std::string& error)
{
    std::string bytes;
    return ReadWholeFile(from, bytes, error) &&
           WriteFileAtomically(to, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

bool MakeFolder(const std::string& path, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        error = "cannot make " + path + ": " + ec.message();
    return !ec;
}

bool CopyOsmSquares(const std::string& inputs, const std::string& dataFolder, const std::vector<std::string>& squares,
                    std::string& error)
{
    const std::string to = DetailOsmFolder(dataFolder);
    if (!MakeFolder(to, error))
        return false;
    for (const std::string& letters : squares) {
        const std::string name = OsmSquareFileName(letters);
        const std::string from = inputs + "/data/osm/" + name;
        std::error_code ec;
        if (!fs::exists(from, ec)) {
            fs::remove(to + "/" + name, ec);
            continue;
        }
        std::string bytes;
        std::vector<uint8_t> plain;
        std::string why;
        if (!ReadWholeFile(from, bytes, error))
            return false;
        if (!PlainOsmSquareFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), plain, why)) {
            // A damaged square was told with its tiles: the detail goes without it, and the
            // program draws that square's closer views without the OpenStreetMap layers.
            fs::remove(to + "/" + name, ec);
            continue;
        }
        if (!WriteFileAtomically(to + "/" + name, plain, error))
            return false;
    }
    return true;
}

bool CopyHeights(const std::string& inputs, const std::string& dataFolder, std::string& error)
{
    const std::string from = HeightExtractFolder(inputs);
    const std::string to = DetailHeightsFolder(dataFolder);
    if (!MakeFolder(to, error))
        return false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if ((name == kHeightIndexName || entry.path().extension() == ".tif") &&
            !CopyFile(entry.path().string(), to + "/" + name, error))
            return false;
    }
    if (ec) {
        error = "cannot list " + from + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

bool DetailPresent(const std::string& dataFolder)
{
    std::error_code ec;
    return fs::is_regular_file(DetailShoresPath(dataFolder), ec);
}

bool WriteDetailData(const std::string& inputs, const std::string& dataFolder, const std::vector<std::string>& squares,
                     const CoastData& coast, std::string& error)
{
    // The shorelines file goes first out and last in: a cut run leaves no folder that looks whole.
    std::error_code ec;
    fs::remove(DetailShoresPath(dataFolder), ec);
    return CopyOsmSquares(inputs, dataFolder, squares, error) && CopyHeights(inputs, dataFolder, error) &&
           WriteShoreFile(DetailShoresPath(dataFolder), coast, error);
}
