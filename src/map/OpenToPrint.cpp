// Open to Print: the on-screen map with the attribution stamp in its top-left corner, or the relief
// map of Great Britain with a red mark on every climbed hill, written to a file and opened.
#include "map/OpenToPrint.h"

#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/CMyBitMap.h"
#include "platform/Text.h"

namespace {

// The value of three decimal digits; -1 when they are not digits.
int ThreeDigits(const char* text)
{
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

void MakeOnScreenMap(MapView& view)
{
    Shell& shell = view.shell();
    view.SaveMapBitmap();
    if (StampMapFile(shell, view.MapBitmapPath))
        OpenWithDefaultProgram(shell, view.MapBitmapPath);
}

void MakeClimbedHillsMap(MapView& view)
{
    Shell& shell = view.shell();
    uint32_t saved = kImageOk;
    if (!WriteClimbedHillsMap(shell, ReliefMapPath(view.DataFolder), *view.ClimbedDates, view.ReliefBitmapPath,
                              &saved))
        return;
    // A map that could not be written is not announced, and whatever lies at its path (an older
    // map, or a file that a planted link points at) is not opened in its place.
    if (saved != kImageOk) {
        shell.MessageBox(FormatText("oImage.Save() failed to save %s with 0x%x", view.ReliefBitmapPath.c_str(), saved),
                         "", MessageButtons::Ok, true);
        return;
    }
    shell.MessageBox(FormatText("Your map will now be displayed. A temporary file version can be found at: %s. "
                                "If you want a permanent copy then copy this now to preserve it.",
                                view.ReliefBitmapPath.c_str()),
                     "Saved file", MessageButtons::Ok, true);
    OpenWithDefaultProgram(shell, view.ReliefBitmapPath);
}

} // namespace

std::string ReliefMapPath(const std::string& dataFolder) { return dataFolder + "ReliefMap/ReliefMap.tif"; }

void OpenToPrint(MapView& view)
{
    if (view.ClimbedDates == nullptr) {
        MakeOnScreenMap(view);
        return;
    }
    const MessageAnswer answer =
        view.shell().MessageBox("Print on screen display (Yes) or map of the hills you've climbed (No)",
                                "What do you want to open to print?", MessageButtons::YesNoCancel, true);
    if (answer == MessageAnswer::Yes)
        MakeOnScreenMap(view);
    else if (answer == MessageAnswer::No)
        MakeClimbedHillsMap(view);
}

bool StampMapFile(Shell& shell, const std::string& mapPath, const char* stampName)
{
    CImage stamp;
    if (!stamp.Attach(stampName)) {
        shell.MessageBox("The attribution stamp is missing from this copy of the program, so the map cannot be "
                         "made ready to print.",
                         "", MessageButtons::Ok, true);
        return false;
    }
    CImagePixels stampPixels(stamp);

    // A file that cannot be read is reported by the bitmap itself; nothing is then stamped or written.
    CMyBitMap map(&shell);
    map.LoadFromFile(mapPath);
    if (!map.HasImage())
        return false;

    for (int x = 0; x < stamp.GetWidth(); ++x) {
        for (int y = 0; y < stamp.GetHeight(); ++y)
            map.PutPixel(x, y, stampPixels.ReadPixel(x, y));
    }
    map.SaveToFile(mapPath);
    return true;
}

bool ReliefMapPixel(const char* gridRef6, int height, int& x, int& y)
{
    const char letters[3] = {gridRef6[0], gridRef6[0] != '\0' ? gridRef6[1] : '\0', '\0'};
    const int square = FindSquare(letters);
    if (square < 0 || letters[0] == ' ')
        return false;
    const int eastDigits = ThreeDigits(gridRef6 + 2);
    const int northDigits = eastDigits < 0 ? -1 : ThreeDigits(gridRef6 + 5);
    if (northDigits < 0)
        return false;
    const int row = square / kSquareColumns;
    const int column = square % kSquareColumns;
    const int e = column * 1000 + eastDigits;
    const int n = (kSquareRows - 1 - row) * 1000 + northDigits;
    x = (e * 100) / 500 + 111;
    y = height - (n * 100) / 500 - 175;
    return true;
}

bool WriteClimbedHillsMap(Shell& shell, const std::string& reliefPath, const std::vector<int32_t>& dates,
                          const std::string& outPath, uint32_t* saveResult)
{
    CImage relief;
    const uint32_t code = relief.Load(reliefPath);
    if (code != kImageOk) {
        shell.MessageBox(FormatText("oImage.Load() failed to open %s with 0x%x", reliefPath.c_str(), code), "",
                         MessageButtons::Ok, true);
        return false;
    }
    CImagePixels pixels(relief);
    const int height = relief.GetHeight();
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill) {
        const size_t number = static_cast<size_t>(hill->number);
        if (hill->number < 0 || number >= dates.size() || dates[number] == 0)
            continue;
        int x = 0, y = 0;
        if (!ReliefMapPixel(hill->gridRef6, height, x, y))
            continue;
        pixels.WritePixel(x, y, kClimbedMarkColour);
        for (int column = x - 2; column <= x + 1; ++column) {
            for (int row = y - 2; row <= y + 1; ++row)
                pixels.WritePixel(column, row, kClimbedMarkColour);
        }
    }
    const uint32_t saved = relief.Save(outPath);
    if (saveResult != nullptr)
        *saveResult = saved;
    return true;
}
