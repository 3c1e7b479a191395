#include "shell/ui/settings_dialog.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/notice_bar.h"
#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"
#include "planner/calendar_grid.h"
#include "settings/default_currency.h"
#include "settings/settings_texts.h"
#include "shell/ui/switch_button.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

namespace texts = settings::texts;

// Week buttons in their order, and the theme numbers of the paper chips.
constexpr int kWeekdays[] = {6, 7, 1};
constexpr int kThemes[] = {0, 1, 2};

// The joined toggle buttons of a choice (language, first day), the choice chips of the paper, the dividers
// between sections and the small note under the AI switch. Labels, fields and buttons come from the kit. The
// focus ring only changes the border's colour: a wider border would need more room than the layout gave. Made when
// the dialog first opens, not while the library loads (when the program's start waits for it).
const QString& choiceSheet() {
    static const QString sheet = paletteSheet(QStringLiteral(R"(
QLabel#aiNote { color: @brown500; }
QFrame#settingsDivider { background: @menuDivider; border: none; }
QPushButton[segment="true"] {
    background: @white; color: @brown; border: 1px solid @brown200; padding: 7px 12px; border-radius: 0;
}
QPushButton[segment="true"][leftEnd="true"] { border-top-left-radius: 9px; border-bottom-left-radius: 9px; }
QPushButton[segment="true"][rightEnd="true"] { border-top-right-radius: 9px; border-bottom-right-radius: 9px; }
QPushButton[segment="true"]:checked { background: @brown; color: @white; border-color: @brown; }
QPushButton[chip="true"] {
    background: @brown50; color: @darkBrown; border: 1px solid @brown100; padding: 6px 14px; border-radius: 15px;
}
QPushButton[chip="true"]:checked { background: @brown; color: @white; border-color: @brown; }
QPushButton[segment="true"]:focus, QPushButton[chip="true"]:focus { outline: none; border-color: @amberDeep; }
)"));
    return sheet;
}

QLabel* sectionLabel(QWidget* parent) {
    QLabel* label = fieldLabel(QString(), parent);
    label->setObjectName(QStringLiteral("settingsLabel"));
    label->setWordWrap(true);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFixedHeight(1);
    return line;
}

// A row of checkable buttons of which exactly one is on. Segments are joined into one bar; chips stand apart.
QButtonGroup* choiceRow(QVBoxLayout* column, int count, bool segments, const QString& objectName) {
    auto* group = new QButtonGroup(column);
    auto* row = new QHBoxLayout;
    row->setSpacing(segments ? 0 : 8);
    for (int i = 0; i < count; ++i) {
        auto* button = new QPushButton;
        button->setObjectName(objectName + QString::number(i));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty(segments ? "segment" : "chip", true);
        group->addButton(button, i);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    return group;
}

// A label at the start of the row and a switch at its end.
SwitchButton* switchRow(QVBoxLayout* column, QLabel* label) {
    auto* row = new QHBoxLayout;
    auto* toggle = new SwitchButton;
    row->addWidget(label, 1);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return toggle;
}

// Choosing a default currency converts the main account, and each conversion rounds to cents: the pickers of the
// settings change only by a choice from their list. The wheel scrolls the settings instead of stepping through
// the items under the pointer, and the keys that would step (arrows, a letter) open the list.
class ChooseFromListOnly final : public QObject {
public:
    ChooseFromListOnly(QComboBox* picker, QScrollArea* scroll) : QObject(picker), scroll_(scroll) {
        picker->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* picker = static_cast<QComboBox*>(watched);
        if (event->type() == QEvent::Wheel) {
            if (scroll_)
                QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool steps = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                           key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint() && key->text() != QLatin1String(" "));
        if (!steps)
            return false;
        picker->showPopup();
        return true;
    }

private:
    QPointer<QScrollArea> scroll_;
};

// Rounds the outer corners of a joined row: the first button sits at the left in English, at the right in Arabic
// (style sheets do not mirror their corners).
void roundOuterCorners(QButtonGroup* group, Qt::LayoutDirection direction) {
    const int count = int(group->buttons().size());
    for (int i = 0; i < count; ++i) { // the ids are the positions in reading order
        const bool first = i == 0;
        const bool last = i == count - 1;
        const bool leftEnd = direction == Qt::LeftToRight ? first : last;
        const bool rightEnd = direction == Qt::LeftToRight ? last : first;
        QAbstractButton* b = group->button(i);
        if (b->property("leftEnd").toBool() == leftEnd && b->property("rightEnd").toBool() == rightEnd)
            continue;
        b->setProperty("leftEnd", leftEnd);
        b->setProperty("rightEnd", rightEnd);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void setTextIfChanged(QAbstractButton* button, const QString& text) {
    if (button->text() != text)
        button->setText(text);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* host, TarnwickScreenState& state, SettingsDialogLinks links)
    : PaperDialog(host, state.dir()), state_(state), links_(std::move(links)) {
    setObjectName(QStringLiteral("settingsDialog"));
    build();
    refresh();
    connect(&state_, &TarnwickScreenState::changed, this, &SettingsDialog::refresh);
}

void SettingsDialog::build() {
    // The column keeps its width; the dialog scrolls it when the window is too low for every section.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    column->setFixedWidth(columnWidth);
    column->setStyleSheet(choiceSheet());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    body()->addWidget(column);

    languageLabel_ = sectionLabel(column);
    layout->addWidget(languageLabel_);
    language_ = choiceRow(layout, 2, true, QStringLiteral("language"));
    layout->addWidget(divider(column));

    weekLabel_ = sectionLabel(column);
    layout->addWidget(weekLabel_);
    week_ = choiceRow(layout, 3, true, QStringLiteral("week"));
    layout->addWidget(divider(column));

    paperLabel_ = sectionLabel(column);
    layout->addWidget(paperLabel_);
    paper_ = choiceRow(layout, 3, false, QStringLiteral("paper"));
    layout->addWidget(divider(column));

    currencyLabel_ = sectionLabel(column);
    layout->addWidget(currencyLabel_);
    currency_ = picker(QStringLiteral("defaultCurrency"), column);
    currency_->setMaxVisibleItems(12);
    for (const WorldCurrency& c : worldCurrencies())
        currency_->addItem(QString(), c.code);
    new ChooseFromListOnly(currency_, bodyScroll());
    // Items drawn in the list's direction (the default look of a styled picker draws every item left to right).
    currency_->setItemDelegate(new QStyledItemDelegate(currency_));
    layout->addWidget(currency_);
    layout->addWidget(divider(column));

    autoStartLabel_ = sectionLabel(column);
    autoStart_ = switchRow(layout, autoStartLabel_);
    autoStart_->setObjectName(QStringLiteral("autoStartSwitch"));
    layout->addWidget(divider(column));

    aiLabel_ = sectionLabel(column);
    ai_ = switchRow(layout, aiLabel_);
    ai_->setObjectName(QStringLiteral("aiSwitch"));
    aiNote_ = new QLabel(column);
    aiNote_->setObjectName(QStringLiteral("aiNote"));
    aiNote_->setWordWrap(true);
    aiNote_->setFont(sizedFont(font(), 12));
    layout->addWidget(aiNote_);

    aiSection_ = new QWidget(column);
    aiSection_->setObjectName(QStringLiteral("aiSection"));
    auto* ai = new QVBoxLayout(aiSection_);
    ai->setContentsMargins(0, 4, 0, 0);
    ai->setSpacing(6);
    providerLabel_ = sectionLabel(aiSection_);
    provider_ = picker(QStringLiteral("aiProvider"), aiSection_);
    for (const char* name : notebook::aiProviders)
        provider_->addItem(QString::fromUtf8(name));
    new ChooseFromListOnly(provider_, bodyScroll());
    keyLabel_ = sectionLabel(aiSection_);
    key_ = textField(QStringLiteral("aiKey"), aiSection_);
    key_->setStyleSheet(fieldSheet() + QStringLiteral("QLineEdit { lineedit-password-character: 8226; }")); // "•"
    key_->setEchoMode(QLineEdit::Password);
    key_->setPlaceholderText(texts::keyHint());
    // The key is typed, never pasted out: no context menu that could copy it, no input history.
    key_->setContextMenuPolicy(Qt::NoContextMenu);
    key_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    key_->setText(state_.assistantKey);
    ai->addWidget(providerLabel_);
    ai->addWidget(provider_);
    ai->addSpacing(4);
    ai->addWidget(keyLabel_);
    ai->addWidget(key_);
    layout->addWidget(aiSection_);

    delete_ = named(plainButton(QString(), palette::danger, this), QStringLiteral("deleteAccount"));
    close_ = named(filledButton(QString(), palette::brown, this), QStringLiteral("saveAndClose"));
    close_->setDefault(true);
    buttons()->insertWidget(0, delete_);
    buttons()->addWidget(close_);

    connect(language_, &QButtonGroup::idClicked, this, [this](int id) {
        const bool english = id == 1;
        if (state_.isEnglish() != english)
            state_.setState([this, english] { state_.data().isEnglish = english; });
    });
    connect(week_, &QButtonGroup::idClicked, this,
            [this](int id) { state_.setState([this, id] { state_.data().weekStart = kWeekdays[id]; }); });
    connect(paper_, &QButtonGroup::idClicked, this,
            [this](int id) { state_.setState([this, id] { state_.data().paperTheme = kThemes[id]; }); });
    connect(currency_, &QComboBox::activated, this, &SettingsDialog::chooseCurrency);
    connect(autoStart_, &QAbstractButton::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        state_.setState([this, on] { state_.data().autoStart = on; });
        if (links_.setAutoStart)
            links_.setAutoStart(on);
    });
    connect(ai_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!refreshing_)
            state_.setState([this, on] { state_.data().aiEnabled = on; });
    });
    connect(provider_, &QComboBox::activated, this, [this](int index) {
        const QString name = provider_->itemText(index);
        state_.setState([this, name] { state_.data().aiProvider = name; });
    });
    // The key stays in memory with the screen; typing it changes nothing that is saved.
    connect(key_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.assistantKey = text; });
    connect(delete_, &QPushButton::clicked, this, [this] {
        auto deleteAccount = links_.deleteAccount;
        accept();
        if (deleteAccount)
            deleteAccount();
    });
    connect(close_, &QPushButton::clicked, this, &PaperDialog::accept);
}

void SettingsDialog::refresh() {
    refreshing_ = true;
    const NotebookData& data = state_.data();
    const bool english = state_.isEnglish();
    setLayoutDirection(state_.dir());
    setTitle(lineIconPixmap(LineIcon::Settings, palette::brown, 24), texts::title().in(english));

    languageLabel_->setText(texts::languageLabel().in(english));
    setTextIfChanged(language_->button(0), QStringLiteral("العربية"));
    setTextIfChanged(language_->button(1), QStringLiteral("English"));
    language_->button(english ? 1 : 0)->setChecked(true);

    roundOuterCorners(language_, state_.dir());
    roundOuterCorners(week_, state_.dir());

    weekLabel_->setText(texts::weekLabel().in(english));
    const int weekStart = planner::effectiveWeekStart(data.weekStart, english);
    for (int i = 0; i < 3; ++i) {
        setTextIfChanged(week_->button(i), texts::weekChoice(kWeekdays[i]).in(english));
        if (kWeekdays[i] == weekStart)
            week_->button(i)->setChecked(true);
    }

    paperLabel_->setText(texts::paperLabel().in(english));
    for (int i = 0; i < 3; ++i) {
        setTextIfChanged(paper_->button(i), texts::paperChoice(kThemes[i]).in(english));
        if (kThemes[i] == data.paperTheme)
            paper_->button(i)->setChecked(true);
    }

    currencyLabel_->setText(texts::currencyLabel().in(english));
    const auto& table = worldCurrencies();
    for (int i = 0; i < int(table.size()); ++i) {
        // An invisible mark of the interface's direction leads, so a symbol written in the other script ("ر.ق" in
        // English, "CHF" in Arabic) still stands first in reading order; in Arabic the symbol is kept whole ("C$").
        const QString item = english
                                 ? QChar(0x200E) + table[i].symbol + QStringLiteral("  ") + table[i].nameEn
                                 : QChar(0x200F) + ltrIsolate(table[i].symbol) + QStringLiteral("  ") + table[i].nameAr;
        if (currency_->itemText(i) != item)
            currency_->setItemText(i, item);
    }
    currency_->setCurrentIndex(currency_->findData(data.defaultCurrency->code));
    // A picker's list opens in a window of its own, which does not take the dialog's direction by itself.
    for (QComboBox* picker : {currency_, provider_}) {
        picker->view()->window()->setLayoutDirection(state_.dir());
        picker->view()->setLayoutDirection(state_.dir());
    }

    autoStartLabel_->setText(texts::autoStartLabel().in(english));
    autoStart_->setChecked(data.autoStart);
    aiLabel_->setText(texts::aiLabel().in(english));
    ai_->setChecked(data.aiEnabled);
    aiNote_->setText(texts::aiNote().in(english));
    aiSection_->setVisible(data.aiEnabled);
    providerLabel_->setText(texts::providerLabel().in(english));
    provider_->setCurrentIndex(std::max(0, provider_->findText(data.aiProvider)));
    keyLabel_->setText(texts::keyLabel().in(english));

    delete_->setText(texts::deleteAccount().in(english));
    delete_->setVisible(links_.signedIn && links_.signedIn());
    // "&" would mark a shortcut letter in a button text; doubled, it shows as itself.
    close_->setText(texts::saveAndClose().in(english).replace(u'&', QStringLiteral("&&")));
    refreshing_ = false;
}

void SettingsDialog::chooseCurrency(int index) {
    if (index < 0 || index >= int(worldCurrencies().size()))
        return;
    const WorldCurrency& chosen = worldCurrencies()[index];
    std::optional<settings::MainAccountConversion> conversion;
    state_.setState([&] { conversion = settings::changeDefaultCurrency(state_.data(), chosen); });
    if (conversion)
        NoticeBar::show(this, settings::conversionMessage(*conversion).in(state_.isEnglish()), NoticeTone::Plain,
                        state_.dir(), settings::kConversionMessageMs);
}

SettingsDialog* openSettingsDialog(QWidget* host, TarnwickScreenState& state, SettingsDialogLinks links) {
    if (!notebook::isAiProvider(state.data().aiProvider))
        state.setState([&state] { state.data().aiProvider = QString::fromUtf8(notebook::aiProviders[0]); });
    auto* dialog = new SettingsDialog(host, state, std::move(links));
    dialog->open();
    return dialog;
}
