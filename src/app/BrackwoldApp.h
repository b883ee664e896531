// The application object: owns the Qt application and runs the main window modally; when the
// window closes, the program ends.
#pragma once
#include <memory>

#include "app/DlgShell.h"

class QApplication;

class CBrackwoldApp {
public:
    CBrackwoldApp(int& argc, char** argv);
    ~CBrackwoldApp();

    // Runs the main window and returns the program's exit status (0, also after an early end).
    int InitInstance(ShellHooks hooks = {});

private:
    std::unique_ptr<QApplication> app_;
};
