#include "sync/merge_bases.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

const Json* MergeBases::baseFor(const QString& id, qint64 rememberedVersion) const {
    const auto it = entries_.constFind(id);
    return it == entries_.cend() || it->version < rememberedVersion ? nullptr : &it->data;
}

void MergeBases::confirm(const QString& id, qint64 version, const Json& data) {
    if (!data.is_object()) {
        erase(id);
        return;
    }
    entries_.insert(id, Entry{version, data});
    changed_ = true;
}

void MergeBases::erase(const QString& id) {
    if (entries_.remove(id) > 0)
        changed_ = true;
}

void MergeBases::clear() {
    if (entries_.isEmpty())
        return;
    entries_.clear();
    changed_ = true;
}

QString MergeBases::pathBeside(const QString& stateFile) {
    return QFileInfo(stateFile).dir().filePath(QStringLiteral("sync_base.json"));
}

void MergeBases::load(const QString& path) {
    entries_.clear();
    changed_ = false;
    if (!QFileInfo::exists(path))
        return;
    const std::string text = safe_file::readAll(path);
    const Json file = Json::parse(text);
    if (!file.is_array())
        throw std::runtime_error("the merge base file does not hold a list");
    for (const auto& entry : file) {
        // Entries of another shape are left out: their records merge as if they had no base.
        if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_number_integer() ||
            !entry[2].is_object())
            continue;
        entries_.insert(QString::fromStdString(entry[0].get<std::string>()), Entry{entry[1].get<qint64>(), entry[2]});
    }
}

std::string MergeBases::encoded() const {
    // Written piece by piece: a notebook has tens of thousands of records, and a JSON list is read back in one
    // pass (an object's keys would each be looked up among those before).
    std::string text = "[";
    bool first = true;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (!first)
            text += ',';
        first = false;
        text += '[';
        text += Json(it.key().toStdString()).dump();
        text += ',';
        text += std::to_string(it->version);
        text += ',';
        text += it->data.dump();
        text += ']';
    }
    text += ']';
    return text;
}
