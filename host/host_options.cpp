/*
 * Looks for --tray in the space-joined arguments and passes each argument on, --tray included.
 */
#include "host_options.h"

HostOptions parseHostArguments(const QStringList& arguments) {
    HostOptions options;
    options.startInTray = arguments.join(u' ').contains(QStringLiteral("--tray"), Qt::CaseSensitive);
    for (const QString& argument : arguments)
        options.appArguments << argument.toUtf8();
    return options;
}
