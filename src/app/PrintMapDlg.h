// The "Print map..." dialog: scale, paper and orientation, what the page shows, its title and its
// file; Print writes the page centred on the map's centre as a PDF and opens it.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "print/qt/PdfPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class Shell;

class CPrintMapDlg : public QDialog {
    Q_OBJECT
public:
    // What the window's map shows now: its centre, the chosen list, the climbing log's dates and
    // the imported track; drawing draws the page's map.
    struct MapState {
        double centreEast = 0, centreNorth = 0;
        int hills = -2;
        const std::vector<int32_t>* climbedDates = nullptr;
        std::vector<std::vector<GridMetres>> track;
    };
    CPrintMapDlg(Shell& shell, MapState state, MapDrawing drawing, const std::string& downloads,
                 QWidget* parent = nullptr);

    // Writes the page as the fields say; false (the dialog stays open) when it was not written.
    bool PrintPage();

private:
    Shell& shell_;
    MapState state_;
    MapDrawing drawing_;
    QComboBox* scale_ = nullptr;
    QComboBox* paper_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QCheckBox* hills_ = nullptr;
    QCheckBox* places_ = nullptr;
    QCheckBox* track_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* file_ = nullptr;
};
