/*
 * Turns the arguments into a CommandLine value and leaves printing, exit status and opening the
 * level to the caller. Errors are settled first, then help, then version, and only then the level.
 */
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

CommandLine Failure(const QString& message) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Fail;
    line.text =
        QStringLiteral("tessel: %1\nTry 'tessel --help' for more information.\n").arg(message);
    return line;
}

CommandLine Printing(const QString& text) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Print;
    line.text = text;
    return line;
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Level editor for the game Gravel-Rush. Opens LEVEL at start when "
                       "one is given."));
    // Own options rather than addHelpOption: Qt's own options are not read,
    // so the help does not offer them.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    // "-platform" is one unknown option, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("LEVEL"),
                                 QStringLiteral("A level file (.gvl) to open."),
                                 QStringLiteral("[LEVEL]"));
    // parse() reports an error by its result, where process() would print it and end the program
    // itself. An unknown option therefore fails even next to --help.
    if (!parser.parse(arguments))
        return Failure(parser.errorText());
    // Checked before the levels are counted, so "tessel --help a b" prints the help instead of
    // failing.
    if (parser.isSet(help))
        return Printing(parser.helpText());
    if (parser.isSet(version))
        return Printing(QStringLiteral("tessel " TESSEL_VERSION "\n"));
    const QStringList levels = parser.positionalArguments();
    if (levels.size() > 1)
        return Failure(QStringLiteral("one level at most, not %1").arg(levels.size()));
    CommandLine line;
    // An empty argument counts as no level. A relative name is resolved against the current
    // directory, so "a.gvl" given in /tmp becomes /tmp/a.gvl, whether or not the file exists.
    if (!levels.isEmpty() && !levels.front().isEmpty())
        line.levelPath = QFileInfo(levels.front()).absoluteFilePath();
    // The outcome is still the default, Run.
    return line;
}
