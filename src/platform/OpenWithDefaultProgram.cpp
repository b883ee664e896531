// Opening a file or a web address with the desktop's default program, with its failure message.
#include "platform/Shell.h"

#include "platform/Text.h"

void OpenWithDefaultProgram(Shell& shell, const std::string& target, bool owned)
{
    const int result = shell.OpenWithDefaultProgramRaw(target);
    if (result <= 32)
        TellOpenFailure(shell, target, result, owned);
}

void TellOpenFailure(Shell& shell, const std::string& target, int result, bool owned)
{
    shell.MessageBox(FormatText("ShellExecute() failed to open %s with %d", target.c_str(), result), "",
                     MessageButtons::Ok, owned);
}
