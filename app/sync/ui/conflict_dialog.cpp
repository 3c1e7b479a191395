/*
 * Builds a modal card that shows both versions of a conflicting record and turns a button press
 * into one boolean. The constructor does all the building: the static helpers make the summary
 * boxes and, when colliding fields are known, a table comparing them. Blue marks this device and
 * teal the other one in both. The conflict is read only during construction, so the dialog keeps
 * no reference to it. Afterwards the buttons set keepMine_ and close the card, and the caller
 * reads keepsMine() once the dialog has finished.
 */
#include "sync/ui/conflict_dialog.h"

#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/palette.h"
#include "sync/apply_remote.h"
#include "sync/conflict_fields.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Widest card in pixels without a field table; the three columns of the table get the larger limit
// below.
constexpr int kWidth = 460;
constexpr int kWidthWithFields = 560;

// The colour at alpha 28 of 255, about 11 %, in the #AARRGGBB form that style sheets accept:
// #336699 gives #1c336699.
QString tinted(const QColor& colour) {
    QColor tint = colour;
    tint.setAlpha(28);
    return tint.name(QColor::HexArgb);
}

// Plain text is forced because a label otherwise guesses the format, and user text that looks like
// markup would be rendered instead of shown as typed.
QLabel* wrapped(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The name serves as both object name and style selector, so the border rule reaches this frame
// alone; it must be a valid selector and differ between the two boxes.
QFrame* versionBox(const QString& heading, const QString& summary, const QColor& colour, const QString& name,
                   QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"
                                      "QLabel { border: none; background: transparent; }")
                           .arg(name, tinted(colour), colour.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = wrapped(heading, QStringLiteral("heading"), box);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour.name()));
    layout->addWidget(title);
    layout->addWidget(wrapped(summary, QStringLiteral("summary"), box));
    return box;
}

// The colliding fields: one row each, the field's name, then this device's value and the other one's.
QFrame* fieldTable(const SyncConflict& conflict, bool en, QWidget* parent) {
    auto* table = new QFrame(parent);
    table->setObjectName(QStringLiteral("collidingFields"));
    table->setStyleSheet(paletteSheet(QStringLiteral("QFrame#collidingFields { border: 1px solid @menuBorder; "
                                                     "border-radius: 8px; background: @cardPaper; }"
                                                     "QLabel { border: none; background: transparent; }")));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // Every cell starts at the column's reading start, also a value written in the other language's script.
    const Qt::Alignment start = (en ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignTop;
    // Top is taken out before bottom is added, since the two vertical flags exclude each other.
    // Headings sit in row 0, and column 0 has none because the field names need no title.
    auto heading = [&](const QString& text, const QColor& colour, int column) {
        QLabel* label = wrapped(text, QStringLiteral("columnHeading"), table);
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour.name()));
        label->setAlignment((start & ~Qt::AlignTop) | Qt::AlignBottom);
        grid->addWidget(label, 0, column);
    };
    heading(pick(en, QStringLiteral("💻 هذا الجهاز"), QStringLiteral("💻 This device")), palette::linkBlue, 1);
    heading(pick(en, QStringLiteral("📱 الجهاز الآخر"), QStringLiteral("📱 The other device")), palette::teal, 2);
    int row = 1;
    for (const QString& field : conflict.fields) {
        QLabel* name = wrapped(syncing::fieldName(conflict.kind, field).in(en), QStringLiteral("fieldName"), table);
        name->setStyleSheet(paletteSheet(QStringLiteral("font-weight: bold; color: @brown;")));
        QLabel* mine = wrapped(syncing::fieldValueText(conflict.kind, field, conflict.local, en),
                               QStringLiteral("mineValue"), table);
        QLabel* theirs = wrapped(syncing::fieldValueText(conflict.kind, field, conflict.remote, en),
                                 QStringLiteral("otherValue"), table);
        for (QLabel* cell : {name, mine, theirs})
            cell->setAlignment(start);
        mine->setStyleSheet(paletteSheet(QStringLiteral("color: @linkBlue;")));
        theirs->setStyleSheet(paletteSheet(QStringLiteral("color: @teal;")));
        // Only a vertical alignment is given to the grid, so each label still fills its column's
        // width and wraps there, while short cells stay level with the first line of a tall one.
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(mine, row, 1, Qt::AlignTop);
        grid->addWidget(theirs, row, 2, Qt::AlignTop);
        ++row;
    }
    // Spare width is shared 2:3:3, so 400 pixels would split into 100 for the name and 150 for
    // each value, as far as the minimum widths allow.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    return table;
}

} // namespace

ConflictDialog::ConflictDialog(const SyncConflict& conflict, bool en, QWidget* host)
    : PaperDialog(host, textDirection(en)) {
    setObjectName(QStringLiteral("conflictDialog"));
    setMaximumCardWidth(conflict.fields.isEmpty() ? kWidth : kWidthWithFields);
    setTitle({}, pick(en, QStringLiteral("تعديل على جهازين"), QStringLiteral("Changed on two devices")));
    body()->addWidget(bodyText(
        pick(en, QStringLiteral("تم تعديل هذا العنصر على هذا الجهاز وعلى جهاز آخر. أي نسخة تريد الاحتفاظ بها؟"),
             QStringLiteral("This item was changed here and on another device. Which version do you "
                            "want to keep?")),
        this));
    // Either side's data is null when the record was deleted there, and it is passed on as it is:
    // describeRecord has to word that case too.
    body()->addWidget(versionBox(pick(en, QStringLiteral("💻 نسخة هذا الجهاز"), QStringLiteral("💻 This device")),
                                 syncing::describeRecord(conflict.kind, conflict.local, en), palette::linkBlue,
                                 QStringLiteral("mineBox"), this));
    body()->addWidget(versionBox(
        pick(en, QStringLiteral("📱 النسخة من الجهاز الآخر"), QStringLiteral("📱 The other device")),
        syncing::describeRecord(conflict.kind, conflict.remote, en), palette::teal, QStringLiteral("otherBox"), this));
    if (!conflict.fields.isEmpty()) {
        body()->addWidget(bodyText(
            pick(en, QStringLiteral("ما تغيّر على الجهازين:"), QStringLiteral("Changed on both devices:")), this, true));
        body()->addWidget(fieldTable(conflict, en, this));
    }

    auto* other = outlinedButton(pick(en, QStringLiteral("احتفظ بالنسخة الأخرى"), QStringLiteral("Keep the other one")),
                                 palette::linkBlue, this);
    other->setObjectName(QStringLiteral("keepOther"));
    // Focus on this button does not make it the default one, so the default stays with keeping
    // this device's version.
    other->setAutoDefault(false);
    auto* mine = filledButton(pick(en, QStringLiteral("احتفظ بنسخة هذا الجهاز"), QStringLiteral("Keep this device's")),
                              palette::linkBlue, this);
    mine->setObjectName(QStringLiteral("keepMine"));
    mine->setDefault(true);
    addButton(other);
    addButton(mine);
    connect(other, &QPushButton::clicked, this, [this] {
        // The choice is stored before accept(), because closing emits finished and whoever waits
        // for that reads keepsMine() next. Escape runs neither handler, which leaves the initial
        // true.
        keepMine_ = false;
        accept();
    });
    connect(mine, &QPushButton::clicked, this, [this] {
        keepMine_ = true;
        accept();
    });
}

// The base handler is deliberately not called, and accepting the event keeps it from travelling on
// to the parent widget.
void ConflictDialog::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a tap beside the card does not close it: the user chooses a version
}
