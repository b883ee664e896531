// The application object.
#include "app/BrackwoldApp.h"

#include <QApplication>

#include "app/AppPictures.h"
#include "app/BrackwoldDlg.h"

// The QApplication is made in the initialiser so that it exists before the Qt calls below.
CBrackwoldApp::CBrackwoldApp(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv))
{
    QApplication::setApplicationName("Brackwold");
    QApplication::setDesktopFileName("brackwold");
    QApplication::setWindowIcon(ProgramIcon());
}

CBrackwoldApp::~CBrackwoldApp() = default;

int CBrackwoldApp::InitInstance(ShellHooks hooks)
{
    CBrackwoldDlg dlg(nullptr, std::move(hooks));
    // When start-up fails, the window is never shown, and the status is 0 all the same.
    if (dlg.OnInitDialog())
        dlg.exec();
    return 0;
}
