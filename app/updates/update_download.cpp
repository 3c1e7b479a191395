/*
 * Streams an installer into a file named after its version and returns the path when no step
 * failed. The readyRead handler does the writing and shares the file, the failure text and the
 * byte counts with the coroutine that waits for the reply. The first failure recorded is the one
 * reported: later checks run only while the text is empty, and it ends as an UpdateError once the
 * reply is gone and the file closed.
 */
#include "updates/update_download.h"

#include "platform/program_file.h"
#include "updates/update_error.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>

namespace updates {

QString installerFileName(const QString& version) {
    return QStringLiteral("VelmoraAI-Setup-") + version + platform::programFileSuffix();
}

namespace {

// Replaces an older file of that name with a new, empty one that only its owner may read and write. The
// exclusive creation fails rather than write through a file or link someone else put in its place.
bool createOwnerOnly(QFile& file) {
    // exists() follows links and is false for one whose target is gone, so links are tested
    // separately.
    if (QFile::exists(file.fileName()) || QFileInfo(file.fileName()).isSymLink())
        QFile::remove(file.fileName());
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QCoro::Task<QString> downloadUpdate(UpdateInfo info, std::function<void(double)> onProgress, QString folder,
                                    RequestLimits limits) {
    const QUrl url(info.installerUrl);
    if (url.scheme() != QLatin1String("https") || !url.isValid())
        throw UpdateError("installer address is not https");
    if (!isPlainVersionText(info.version))
        throw UpdateError("version cannot name a file");

    QFile file(QDir(folder).filePath(installerFileName(info.version)));
    QString failure;
    qint64 received = 0;
    qint64 declared = -1;
    // The client is declared after the file so that it, and its reply, go first.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QPointer<QNetworkReply> reply = startGet(*manager, url, limits);
    QObject::connect(reply, &QIODevice::readyRead, reply, [&, r = reply.data()] {
        if (!failure.isEmpty())
            return;
        if (!file.isOpen()) {
            if (statusOf(*r) != 200) {
                r->readAll(); // an error page; the status decides once the reply ends
                return;
            }
            if (!createOwnerOnly(file)) {
                failure = QStringLiteral("cannot create ") + file.fileName();
                r->abort();
                return;
            }
            // A missing length header converts to 0, and progress is then not reported. With 8000
            // declared and 2000 received, the callback gets 0.25.
            declared = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        }
        const QByteArray piece = r->readAll();
        if (file.write(piece) != piece.size()) {
            failure = QStringLiteral("cannot write ") + file.fileName();
            r->abort();
            return;
        }
        received += piece.size();
        if (declared > 0 && onProgress)
            onProgress(std::min(1.0, double(received) / double(declared)));
    });
    if (!reply->isFinished())
        co_await reply.data();

    const int status = reply ? statusOf(*reply) : 0;
    // An abort from the handler also leaves an error on the reply, so a text set there is kept.
    // The status comes before the reply's error because Qt reports a 404 as an error too.
    if (failure.isEmpty()) {
        if (status > 0 && status != 200)
            failure = QStringLiteral("status ") + QString::number(status);
        else if (!reply || reply->error() != QNetworkReply::NoError)
            failure = reply ? reply->errorString() : QStringLiteral("download cancelled");
    }
    // The reply goes before the file is closed, since its handler writes to that file.
    if (reply) {
        reply->abort();
        delete reply.data();
    }
    // Buffered bytes may fail to reach the disk only now, and close() returns no result; a file
    // that was never opened counts as flushed.
    const bool flushed = !file.isOpen() || file.flush();
    file.close();
    if (failure.isEmpty() && !flushed)
        failure = QStringLiteral("cannot write ") + file.fileName();
    if (failure.isEmpty() && file.size() < kMinInstallerBytes)
        failure = QStringLiteral("download too small");
    if (!failure.isEmpty()) {
        if (received > 0 || file.exists())
            file.remove();
        throw UpdateError(failure.toStdString());
    }
    co_return file.fileName();
}

} // namespace updates
