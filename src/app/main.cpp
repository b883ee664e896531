// Brackwold: the hills of Great Britain on a map. No command line is read.
#include "app/BrackwoldApp.h"
#include "platform/Memory.h"

int main(int argc, char** argv)
{
    ShareTwoHeaps();
    CBrackwoldApp app(argc, argv);
    return app.InitInstance();
}
