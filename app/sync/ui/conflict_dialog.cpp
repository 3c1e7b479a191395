#include "sync/ui/conflict_dialog.h"

#include "core/bilingual.h"
#include "core/ui/palette.h"
#include "sync/apply_remote.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 460;

QFrame* versionBox(const QString& heading, const QString& summary, const QColor& colour, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("versionBox"));
    QColor tint = colour;
    tint.setAlpha(28);
    box->setStyleSheet(QStringLiteral("QFrame#versionBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(tint.name(QColor::HexArgb), colour.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(heading, box);
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1; border: none; background: transparent;").arg(colour.name()));
    auto* body = new QLabel(summary, box);
    body->setObjectName(QStringLiteral("summary"));
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    layout->addWidget(title);
    layout->addWidget(body);
    return box;
}

} // namespace

ConflictDialog::ConflictDialog(const SyncConflict& conflict, bool isEnglish, QWidget* parent) : QDialog(parent) {
    auto t = [isEnglish](const char* ar, const char* en) {
        return pick(isEnglish, QString::fromUtf8(ar), QString::fromUtf8(en));
    };
    setModal(true);
    setLayoutDirection(textDirection(isEnglish));
    setWindowTitle(t("تعديل على جهازين", "Changed on two devices"));
    setFixedWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(t("تعديل على جهازين", "Changed on two devices"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    auto* question =
        new QLabel(t("تم تعديل هذا العنصر على هذا الجهاز وعلى جهاز آخر. أي نسخة تريد الاحتفاظ بها؟",
                     "This item was changed here and on another device. Which version do you want to keep?"),
                   this);
    question->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(question);
    layout->addWidget(versionBox(t("💻 نسخة هذا الجهاز", "💻 This device"),
                                 syncing::describeRecord(conflict.kind, conflict.local, isEnglish), palette::linkBlue,
                                 this));
    layout->addWidget(versionBox(t("📱 النسخة من الجهاز الآخر", "📱 The other device"),
                                 syncing::describeRecord(conflict.kind, conflict.remote, isEnglish), palette::teal,
                                 this));

    auto* buttons = new QHBoxLayout();
    auto* other = new QPushButton(t("احتفظ بالنسخة الأخرى", "Keep the other one"), this);
    other->setObjectName(QStringLiteral("keepOther"));
    other->setAutoDefault(false);
    auto* mine = new QPushButton(t("احتفظ بنسخة هذا الجهاز", "Keep this device's"), this);
    mine->setObjectName(QStringLiteral("keepMine"));
    mine->setDefault(true);
    mine->setStyleSheet(paletteSheet(
        QStringLiteral("QPushButton { background: @linkBlue; color: white; border-radius: 6px; padding: 6px 14px; }")));
    other->setStyleSheet(paletteSheet(QStringLiteral(
        "QPushButton { border: 1px solid @linkBlue; color: @linkBlue; border-radius: 6px; padding: 6px 14px; }")));
    buttons->addStretch();
    buttons->addWidget(other);
    buttons->addWidget(mine);
    layout->addLayout(buttons);
    connect(other, &QPushButton::clicked, this, [this] { done(KeepOther); });
    connect(mine, &QPushButton::clicked, this, [this] { done(KeepMine); });
}
