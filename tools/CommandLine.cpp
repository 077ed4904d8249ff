#include "CommandLine.h"

#include "CaseFile.h"

#include <cstdio>

namespace corvale {

void PrintCommandError(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("corvale-solve: ") + text + u'\n'), stderr);
}

QString ShownArgument(const QString &text)
{
    return QString::fromStdString(solve::Shown(text.toStdString()));
}

bool ParseOptionsOnly(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments)) {
        PrintCommandError(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("unexpected argument '%1'").arg(ShownArgument(parser.positionalArguments().first())));
        return false;
    }
    return true;
}

QCommandLineOption ValuedOption(const char *name, const char *description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description), QStringLiteral("value"));
}

QList<QCommandLineOption> LoanOptions()
{
    return {
        ValuedOption("loan", "loan amount"),
        ValuedOption("rate", "quoted annual rate in percent"),
        ValuedOption("term", "term in payment periods"),
        ValuedOption("payment", "payment per period"),
        ValuedOption("frequency", "payment frequency"),
    };
}

} // namespace corvale
