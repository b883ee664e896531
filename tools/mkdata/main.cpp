// brackwold-mkdata: builds the map data folder, or the compiled-in pictures, from open data.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "Builder.h"

namespace {
// Qt's notes about the missing desktop session mean nothing to a batch tool.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith(QStringLiteral("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char** argv)
{
    BuildOptions options;
    bool help = false;
    std::string error;
    if (!ParseArguments(argc, argv, options, help, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // Fonts and PDF writing need a GUI application, never a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietHandler);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!options.legend.empty())
        return BuildLegend(options);
    return options.resFolder.empty() ? BuildDataFolder(options) : BuildResPictures(options);
}
