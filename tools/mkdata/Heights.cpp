// The height extract: writing the square files from the decimetre model.
#include "Heights.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tiffio.h>

#include "TiffWriter.h"
#include "grid/NationalGrid.h"

namespace fs = std::filesystem;

std::string HeightExtractFolder(const std::string& inputs) { return inputs + "/data/terrain50"; }

int16_t MetresFromDecimetres(int16_t decimetres)
{
    if (decimetres == kNoHeight)
        return kNoHeight;
    // Works in int rather than int16_t so that adding 5 cannot overflow. Integer division
    // truncates toward zero, so rounding each side on its own magnitude sends halves away from
    // zero: 25 gives 30/10 = 3, 24 gives 29/10 = 2, and -25 gives -(30/10) = -3. The kNoHeight
    // check above keeps the marker from being rounded into a real height.
    const int d = decimetres;
    return static_cast<int16_t>(d >= 0 ? (d + 5) / 10 : -((-d + 5) / 10));
}

bool WriteHeightSquare(const std::string& path, const std::vector<int16_t>& metres, const HeightFileForm& form,
                       std::string& error)
{
    // EncodeInt16Tiff is given only the data pointer and the side, so a vector of any other size
    // is refused here before it is read.
    if (metres.size() != size_t(kHeightSquareSamples) * kHeightSquareSamples) {
        error = "a height square holds 2000 x 2000 samples";
        return false;
    }
    Int16TiffForm tiffForm;
    // Deflate, and any codec not named here, maps to Adobe Deflate.
    tiffForm.compression = form.codec == HeightCodec::Lzma   ? COMPRESSION_LZMA
                           : form.codec == HeightCodec::Zstd ? COMPRESSION_ZSTD
                                                             : COMPRESSION_ADOBE_DEFLATE;
    // The tile side and strip rows pass through unchanged, so the choice between tiles (tile
    // non-zero) and strips is made by the encoder.
    tiffForm.tile = form.tile;
    tiffForm.stripRows = form.stripRows;
    std::vector<uint8_t> bytes;
    if (!EncodeInt16Tiff(metres.data(), kHeightSquareSamples, kHeightSquareSamples, tiffForm, bytes)) {
        error = "cannot encode " + path;
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

bool MakeHeightExtract(const DecimetreReader& source, const std::string& folder, const HeightFileForm& form,
                       const std::vector<std::string>& only, int jobs, std::vector<std::string>& written,
                       std::string& error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    // The list follows the square table's order and skips its blank "  " entries, so it holds no
    // duplicates even when `only` repeats a name.
    std::vector<std::string> wanted;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const std::string letters = g_SquareLetters[cell];
        if (letters != "  " && (only.empty() || std::find(only.begin(), only.end(), letters) != only.end()))
            wanted.push_back(letters);
    }
    // Each name in `only` must be a real square; the check runs before any thread starts, so a
    // misspelt name writes nothing.
    for (const std::string& o : only) {
        if (std::find(wanted.begin(), wanted.end(), o) == wanted.end()) {
            error = "no such square: " + o;
            return false;
        }
    }

    // Each worker takes the next square; the result for a square depends on it alone.
    std::vector<char> hasData(wanted.size(), 0);
    // Each slot is written only by the worker that took that index, so neither array needs a lock.
    std::vector<std::string> errors(wanted.size());
    std::atomic<size_t> next{0};
    auto work = [&]() {
        std::vector<int16_t> samples;
        // next++ hands out every index exactly once. A worker stops as soon as the value it draws
        // is past the end.
        for (size_t i = next++; i < wanted.size(); i = next++) {
            int column = 0, row = 0;
            HeightSquareOrigin(wanted[i], column, row);
            // A failed read leaves its message in errors[i], and the worker goes on to other
            // squares. The whole call still fails after the join.
            if (!source(column, row, kHeightSquareSamples, kHeightSquareSamples, samples, errors[i]))
                continue;
            bool any = false;
            // The samples are turned into metres in place, and `any` records whether at least one
            // of them is a real height.
            for (int16_t& v : samples) {
                v = MetresFromDecimetres(v);
                any = any || v != kNoHeight;
            }
            const std::string path = folder + "/" + wanted[i] + ".tif";
            // A square with no heights gets no file, and a file left from an earlier run is
            // removed, so the index below does not list it.
            if (!any) {
                std::error_code removeError; // one per worker: threads sharing one would write it at once
                fs::remove(path, removeError);
                continue;
            }
            if (WriteHeightSquare(path, samples, form, errors[i]))
                hasData[i] = 1;
        }
    };
    std::vector<std::thread> threads;
    // Starts jobs - 1 extra threads, and the calling thread works as the last one. jobs of 0 or
    // less gives one worker.
    for (int j = 1; j < std::max(1, jobs); ++j)
        threads.emplace_back(work);
    work();
    for (auto& t : threads)
        t.join();
    // Errors are read in table order, not finish order, so the reported message does not depend on
    // thread timing.
    for (const std::string& e : errors) {
        if (!e.empty()) {
            error = e;
            return false;
        }
    }

    // The index lists every square with a file, in table order, whether made now or before.
    written.clear();
    std::string index;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const std::string letters = g_SquareLetters[cell];
        if (letters == "  ")
            continue;
        const auto w = std::find(wanted.begin(), wanted.end(), letters);
        const bool made = w != wanted.end() && hasData[static_cast<size_t>(w - wanted.begin())];
        if (made)
            written.push_back(letters);
        // A wanted square is listed only if it was written now. A square outside `only` is listed
        // if its file is already on disk.
        if (made || (w == wanted.end() && fs::exists(folder + "/" + letters + ".tif", ec)))
            index += letters + "\n";
    }
    // The index is written last and in one step, after every square file has been settled.
    return WriteFileAtomically(folder + "/" + kHeightIndexName, std::vector<uint8_t>(index.begin(), index.end()),
                               error);
}
