// The server's trash: what was deleted in the last 30 days, with a Restore button per item.

#include "account/trash_rows.h"
#include "account/ui/account_controls.h"
#include "account/ui/account_management.h"
#include "core/bilingual.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "sync/auth_error_text.h"
#include "sync/velmora_sync.h"
#include "wallet/ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace account::ui {

namespace {

// Shows the server's list of deleted items in a dialog and puts chosen ones back. showTrash()
// builds the dialog around a shared TrashDialog, draws it once in its loading state and starts
// load(), whose answer goes into rows or error before render() draws the body again. A Restore
// button calls restore(), which asks the server and then loads the whole list anew. The fields are
// the single source for the drawing, so they are set before render() runs. Requests can end after
// the dialog has closed, so dialog is checked before body or column is touched.
constexpr int kBodyWidth = 520 - 48;
// The body comes to 472 by 270 and keeps that size in each state, so the card does not jump when
// the list arrives.
constexpr int kBodyHeight = 420 - 150; // the card is 420 high with its title and the Done button

// Held by shared pointers in the dialog's destroyed handler, in each Restore button and in each
// running request; it goes when the last of them does. The widgets belong to the dialog, not to
// this.
struct TrashDialog : std::enable_shared_from_this<TrashDialog> {
    QPointer<PaperDialog> dialog;
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
    bool english = false;
    bool loading = true;
    std::optional<QString> error;
    std::vector<TrashRow> rows;
    int generation = 0; // a newer load makes the answer of an older one stale

    QString t(const char* ar, const char* en) const {
        return pick(english, QString::fromUtf8(ar), QString::fromUtf8(en));
    }

    // Clears the column and fills it from the fields. The order of the tests matters: while
    // loading, rows is empty as well, and must not be taken for an empty trash.
    void render() {
        // body and column are plain pointers to children of the dialog, so they dangle once it is
        // gone.
        if (!dialog)
            return;
        clearLayout(column);
        // A ring keeps its size in the middle; a text takes the whole width and centres its lines.
        auto centred = [&](QWidget* w, Qt::Alignment alignment = {}) {
            column->addStretch(1);
            column->addWidget(w, 0, alignment);
            column->addStretch(1);
        };
        if (loading) {
            auto* ring = new wallet::ui::Spinner(palette::brown, body);
            ring->setObjectName(QStringLiteral("trashLoading"));
            ring->setFixedSize(32, 32);
            centred(ring, Qt::AlignHCenter);
            return;
        }
        if (error || rows.empty()) {
            auto* text = bodyText(error ? *error : t("السلة فارغة", "The trash is empty"), body);
            text->setObjectName(error ? QStringLiteral("trashError") : QStringLiteral("trashEmpty"));
            text->setAlignment(Qt::AlignCenter);
            centred(text);
            return;
        }
        auto* note = inkedText(t("المحذوفات تبقى هنا 30 يوماً ثم تُحذف نهائياً.", "Deleted items stay here for 30 days."),
                               palette::fadedInk, body);
        note->setObjectName(QStringLiteral("trashNote"));
        note->setFont(sizedFont(note->font(), 12.5));
        column->addWidget(note);
        auto* scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("trashList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // setWidget turns on the background fill of the widget it takes, so the sheet names
        // trashRows too.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, #trashRows { background: transparent; }"));
        // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("trashRows"));
        list->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 6, 0);
        lines->setSpacing(0);
        // The divider goes before each row but the first, so three rows get two dividers.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                auto* rule = new QWidget(list);
                rule->setFixedHeight(1);
                rule->setAttribute(Qt::WA_StyledBackground);
                rule->setStyleSheet(paletteSheet(QStringLiteral("background: @menuDivider;")));
                lines->addWidget(rule);
            }
            lines->addWidget(rowWidget(rows[i], list));
        }
        // Takes the spare height, so a few short rows stay together at the top.
        lines->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    }

    QWidget* rowWidget(const TrashRow& row, QWidget* parent) {
        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("trashRow"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 8, 0, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(row.title, line);
        title->setObjectName(QStringLiteral("trashTitle"));
        title->setWordWrap(true);
        title->setFont(sizedFont(title->font(), 14.5, QFont::DemiBold));
        texts->addWidget(title);
        if (!row.detail.isEmpty()) {
            auto* detail = new QLabel(row.detail, line);
            detail->setObjectName(QStringLiteral("trashDetail"));
            detail->setFont(sizedFont(detail->font(), 12.5));
            detail->setStyleSheet(paletteSheet(QStringLiteral("color: @fadedInk;")));
            texts->addWidget(detail);
        }
        layout->addLayout(texts, 1);
        auto* restore = plainButton(t("استرجاع", "Restore"), line);
        restore->setObjectName(QStringLiteral("restoreButton"));
        restore->setIcon(QIcon(accountIconPixmap(AccountIcon::Restore, palette::brown, 18)));
        // A copy, because row refers to an element of rows, which the next load() clears.
        const QString id = row.id;
        QObject::connect(restore, &QPushButton::clicked, restore, [self = shared_from_this(), id, restore] {
            // Disabled before the request goes out, so a second click cannot send it twice.
            restore->setEnabled(false);
            self->restore(id);
        });
        layout->addWidget(restore, 0, Qt::AlignVCenter);
        return line;
    }

    // Fetches the list and draws it. Each call takes the next number: if a first load holds 1 and
    // a reload after a restore takes 2, an answer to the first that comes last finds 1 != 2 and is
    // dropped.
    QCoro::Task<> load() {
        auto self = shared_from_this();
        QPointer<VelmoraSync> sync(appSync);
        const int mine = ++generation;
        if (!sync)
            co_return;
        // Kept instead of handled in the catch, so the check below drops a stale failure just like
        // a stale list.
        std::exception_ptr failure;
        std::vector<Json> items;
        try {
            items = co_await sync->fetchTrash();
        } catch (...) {
            failure = std::current_exception();
        }
        if (mine != generation)
            co_return;
        // Not set back to true by a reload, so the old rows stay in view until the new answer is
        // there.
        loading = false;
        error.reset();
        rows.clear();
        if (failure)
            error = authErrorText(failure, english);
        // After a failure items is empty, so rows stays empty and render() shows the error text.
        for (const Json& item : items)
            rows.push_back(trashRow(item, english));
        render();
    }

    // Takes id by value: the coroutine goes on after the click handler that passed it has
    // returned.
    QCoro::Task<> restore(QString id) {
        auto self = shared_from_this();
        QPointer<VelmoraSync> sync(appSync);
        if (!sync)
            co_return;
        try {
            co_await sync->restoreFromTrash(id);
        } catch (...) {
            co_return; // a failed restore leaves the list as it was
        }
        // The list is fetched again instead of taking the one row out, so it shows what the server
        // holds now. With the dialog closed there is nothing to refresh.
        if (dialog)
            co_await load();
    }
};

} // namespace

void showTrash(QWidget* screen, TarnwickScreenState& state) {
    if (!appSync)
        return;
    // Has to be made as a shared pointer, since load() and rowWidget() call shared_from_this().
    auto d = std::make_shared<TrashDialog>();
    d->english = state.isEnglish();
    d->dialog = new PaperDialog(screen, textDirection(d->english));
    PaperDialog* dialog = d->dialog;
    dialog->setObjectName(QStringLiteral("trashDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Trash, palette::brown, 24), d->t("سلة المحذوفات", "Trash"));
    d->body = new QWidget(dialog);
    d->body->setObjectName(QStringLiteral("trashBody"));
    d->body->setFixedSize(kBodyWidth, kBodyHeight);
    d->column = new QVBoxLayout(d->body);
    d->column->setContentsMargins(0, 0, 0, 0);
    d->column->setSpacing(8);
    dialog->body()->addWidget(d->body);
    auto* done = dialog->addButton(filledButton(d->t("تم", "Done"), palette::brown, dialog));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, dialog, &PaperDialog::accept);
    // The dialog keeps its state alive while it is open.
    QObject::connect(dialog, &QObject::destroyed, [d] { d->dialog = nullptr; });
    // Drawn before the request starts, so the ring is there from the first frame. load() runs to
    // its first wait and returns here; its own shared pointer carries it on from there.
    d->render();
    d->load();
    dialog->open();
}

} // namespace account::ui
