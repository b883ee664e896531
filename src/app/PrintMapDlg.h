// The "Print map..." dialog: scale, paper and orientation, what the page shows, its title and its
// file; Print writes the page as a PDF and opens it. It stays open beside the map, which shows the
// page's frame meanwhile: the window moves the page's centre as the frame is dragged.
#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "print/PageLayout.h"
#include "print/qt/PdfPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class Shell;

class CPrintMapDlg : public QDialog {
    Q_OBJECT
public:
    // What the window's map shows now: the page's centre, the chosen list, the climbing log's
    // dates, the imported track and the planned route (its line and its points).
    struct MapState {
        double centreEast = 0, centreNorth = 0;
        int hills = -2;
        const std::vector<int32_t>* climbedDates = nullptr;
        std::vector<std::vector<GridMetres>> track;
        std::vector<GridMetres> route, routePoints;
    };
    CPrintMapDlg(Shell& shell, MapState state, MapDrawing drawing, const std::string& downloads,
                 QWidget* parent = nullptr);

    // Where the map shows the page now is asked again when the dialog is next used (the walker
    // may change the route, the track or the list meanwhile); the page's centre stays.
    void SetMapNow(std::function<MapState()> mapNow) { mapNow_ = std::move(mapNow); }

    // The page as the fields say, at its centre.
    PageRequest Request() const;
    // Moves the page's centre; a title the walker has not written follows it.
    void MovePage(double east, double north);

    // Writes the page as the fields say; false (the dialog stays open) when it was not written.
    bool PrintPage();

signals:
    // The page's centre, scale, paper or orientation changed.
    void PageChanged();

protected:
    bool event(QEvent* event) override;

private:
    // Takes what the window's map shows now, keeping the page's centre.
    void RefreshMapState();
    void EnableChoices(bool wasHills, bool wasTrack, bool wasRoute);

    Shell& shell_;
    MapState state_;
    MapDrawing drawing_;
    std::function<MapState()> mapNow_;
    bool titleWritten_ = false;  // the walker typed a title of their own
    QComboBox* scale_ = nullptr;
    QComboBox* paper_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QCheckBox* hills_ = nullptr;
    QCheckBox* places_ = nullptr;
    QCheckBox* track_ = nullptr;
    QCheckBox* route_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* file_ = nullptr;
};
