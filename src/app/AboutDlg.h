// The About box: the program's icon, its name and version line, a second line, and OK.
#pragma once
#include <QDialog>

// The fixed first line of the About box, whatever the program's version record says.
inline const char* const kAboutVersionLine = "Brackwold Version 1.0";
inline const char* const kAboutSecondLine = "Hills of Great Britain on OS OpenData maps";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
