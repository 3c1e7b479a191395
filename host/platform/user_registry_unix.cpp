#include "platform/user_registry.h"

#include "platform/config_folder.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>

namespace user_registry {
namespace {

// One section per registry key; the values are hex text, so the file stays readable.
const QString kSection = QStringLiteral("Tarnwick/");

QString registryFile() {
    return QDir(tarnwickConfigFolder()).filePath(QStringLiteral("registry.ini"));
}

} // namespace

std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name) {
    QSettings file(registryFile(), QSettings::IniFormat);
    const QVariant stored = file.value(kSection + QString::fromStdString(name));
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QByteArray hex = stored.toString().toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.toHex() != hex.toLower())
        return std::nullopt; // not hex text: treated like a value of another type
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool writeBinary(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (!QDir().mkpath(tarnwickConfigFolder()))
        return false;
    QSettings file(registryFile(), QSettings::IniFormat);
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    file.setValue(kSection + QString::fromStdString(name), QString::fromLatin1(raw.toHex()));
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace user_registry
