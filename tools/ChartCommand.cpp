#include "ChartCommand.h"

#include "CommandLine.h"
#include "TableCommand.h"
#include "report/ChartData.h"
#include "report/Qrchart.h"
#include "spread/PanelModel.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace corvale {

bool WantsChart(int argc, char *argv[])
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--chart") == 0 || std::strncmp(argv[k], "--chart=", 8) == 0)
            return true;
    }
    return false;
}

int RunChartCommand(int argc, char *argv[])
{
    // Fonts and painting need a QGuiApplication, and it needs a platform;
    // the chart is drawn for a file, never for a screen, so none is opened,
    // even where a display is set, unless the user names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);

    QStringList arguments = QGuiApplication::arguments();
    QString fileName;
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString &arg = arguments[k];
        if (arg == u"--chart") {
            if (k + 1 >= arguments.size() || arguments[k + 1].isEmpty()) {
                PrintCommandError(QStringLiteral("--chart needs a file name"));
                return 2;
            }
            fileName = arguments[k + 1];
            arguments.remove(k, 2);
            break;
        }
        if (arg.startsWith(u"--chart=")) {
            fileName = arg.mid(8);
            arguments.remove(k);
            break;
        }
    }
    if (fileName.isEmpty()) {
        PrintCommandError(QStringLiteral("--chart needs a file name"));
        return 2;
    }
    if (!arguments.contains(QStringLiteral("--table"))) {
        PrintCommandError(QStringLiteral("--chart goes with --table"));
        return 2;
    }

    int exitCode = 0;
    const std::unique_ptr<PanelModel> panel = BuildTable(arguments, exitCode);
    if (!panel)
        return exitCode;
    try {
        WriteChartPdf(ChartSnapshot(*panel), fileName);
    } catch (const std::exception &failure) {
        PrintCommandError(QString::fromStdString(failure.what()));
        return 1;
    }
    return 0;
}

} // namespace corvale
