// The document put together from cached pieces must be byte for byte the whole encoding, whatever changed in
// between: random sequences of edits on the heavy notebook of the benchmarks, touching every field of every
// record, inserting, removing and reordering records and days, and edits that change nothing. What a scan reports
// as changed (the views redraw from it) must name every day and section that differs.

#include "core/notebook_json.h"
#include "core/notebook_pieces.h"

#include "planner/tasks.h"
#include "platform/kept_file.h"
#include "support/heavy_notebook.h"
#include "support/notebook_editor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

// A record's fields as text, with its address: views hold records by address, so a record replaced by an equal
// copy counts as a change of its day. (Written field by field: the records' JSON is too slow for the ten-year
// notebook under the sanitizers.)
QString optional(const std::optional<QString>& text) {
    return text ? QStringLiteral("+") + *text : QStringLiteral("-");
}
QString number(double value) {
    return QString::number(value, 'g', 17) + (std::signbit(value) ? QStringLiteral("n") : QString());
}
QString fields(const TaskItem& t) {
    return t.title + '|' + t.priority + '|' + QString::number(t.isDone) + '|' + optional(t.doneKey) + '|' + t.id;
}
QString fields(const AppointmentItem& a) {
    return a.title + '|' + a.hourSlot + '|' + QString::number(a.level) + '|' + optional(a.planId) + '|' +
           (a.paymentIndex ? QString::number(*a.paymentIndex) : QStringLiteral("-")) + '|' + QString::number(a.minute) +
           '|' + a.id;
}
QString fields(const WalletAccount& a) {
    return a.id + '|' + a.name + '|' + a.currency->code + '|' + number(a.balance);
}
QString fields(const WalletTransaction& t) {
    return t.id + '|' + t.title + '|' + t.accountName + '|' + number(t.amount) + '|' + t.symbol + '|' +
           QString::number(t.isExpense) + '|' + t.type + '|' + t.date + '|' + QString::number(t.countsInBalance) + '|' +
           optional(t.toRef) + '|' + (t.toAmount ? number(*t.toAmount) : QStringLiteral("-")) + '|' +
           optional(t.toSymbol);
}
QString fields(const InstallmentPlan& p) {
    QString out = p.id + '|' + p.title + '|' + p.accountName + '|' + number(p.totalAmount);
    for (const auto& payment : p.payments)
        out += '[' + number(payment->amount) + '|' + payment->dueDate.toIsoString() + '|' +
               QString::number(payment->isPaid) + '|' + optional(payment->paidTxId) + ']';
    return out;
}

template <class Record> QString dayText(const std::vector<std::unique_ptr<Record>>& list) {
    QString out;
    for (const auto& r : list) {
        out += fields(*r) + '@' + QString::number(reinterpret_cast<quintptr>(r.get()));
        if constexpr (std::is_same_v<Record, TaskItem>)
            out += '[' + dayText(r->subtasks) + ']';
        out += '\n';
    }
    return out;
}

template <class Record> bool holdsGroupIn(const std::vector<std::unique_ptr<Record>>& list) {
    if constexpr (std::is_same_v<Record, TaskItem>)
        return std::any_of(list.begin(), list.end(), [](const auto& t) { return t->isGroup(); });
    return false;
}

template <class Map> QString mapText(const Map& map) {
    QString out;
    for (const auto& [key, value] : map)
        out += key + '=' + number(value) + ';';
    return out;
}

// What a view could show of the notebook, part by part.
struct Look {
    struct Day {
        QString text;
        bool group = false;
    };
    std::vector<QString> taskOrder, appointmentOrder;
    std::map<QString, Day> taskDays, appointmentDays;
    QString settings, rates, savings, accounts, transactions, plans;

    explicit Look(const NotebookData& data) {
        for (const auto& [day, list] : data.tasks) {
            taskOrder.push_back(day);
            taskDays[day] = {dayText(list), holdsGroupIn(list)};
        }
        for (const auto& [day, list] : data.appointments) {
            appointmentOrder.push_back(day);
            appointmentDays[day] = {dayText(list), false};
        }
        settings = QString::number(data.isEnglish) + '|' + QString::number(data.paperTheme) + '|' +
                   (data.weekStart ? QString::number(*data.weekStart) : QStringLiteral("-")) + '|' +
                   data.defaultCurrency->code + '|' + QString::number(data.aiEnabled) + '|' + data.aiProvider + '|' +
                   QString::number(data.autoStart) + '|' + QString::number(data.trayHintShown);
        rates = mapText(data.rates) + (data.ratesUpdated ? data.ratesUpdated->toIsoString() : QStringLiteral("-"));
        savings = mapText(data.savings);
        accounts = dayText(data.accounts);
        transactions = dayText(data.transactions);
        plans = dayText(data.installments);
    }
};

// The days that differ between two looks, and whether the days both hold are in another order.
void compareDays(const std::vector<QString>& beforeOrder, const std::map<QString, Look::Day>& before,
                 const std::vector<QString>& afterOrder, const std::map<QString, Look::Day>& after,
                 QSet<QString>& changed, QSet<QString>& groups, bool& reordered) {
    for (const auto& [day, look] : before) {
        const auto it = after.find(day);
        if (it == after.end() || it->second.text != look.text) {
            changed.insert(day);
            if (look.group || (it != after.end() && it->second.group))
                groups.insert(day);
        }
    }
    for (const auto& [day, look] : after)
        if (!before.count(day)) {
            changed.insert(day);
            if (look.group)
                groups.insert(day);
        }
    std::vector<QString> a, b;
    for (const QString& day : beforeOrder)
        if (after.count(day))
            a.push_back(day);
    for (const QString& day : afterOrder)
        if (before.count(day))
            b.push_back(day);
    reordered = a != b;
}

QString missing(const QSet<QString>& needed, const QSet<QString>& told) {
    QStringList out;
    for (const QString& day : needed)
        if (!told.contains(day))
            out << day;
    return out.join(", ");
}

// Every difference between the looks is told by the change (it may tell more).
QString untold(const Look& before, const Look& after, const NotebookChange& change) {
    if (change.everything)
        return {};
    QStringList faults;
    QSet<QString> days, groups;
    bool reordered = false;
    compareDays(before.taskOrder, before.taskDays, after.taskOrder, after.taskDays, days, groups, reordered);
    if (const QString m = missing(days, change.taskDays); !m.isEmpty())
        faults << "task days " + m;
    if (const QString m = missing(groups, change.groupTaskDays); !m.isEmpty())
        faults << "group days " + m;
    if (reordered && !change.taskDayOrder)
        faults << "task day order";
    days.clear();
    groups.clear();
    compareDays(before.appointmentOrder, before.appointmentDays, after.appointmentOrder, after.appointmentDays, days,
                groups, reordered);
    if (const QString m = missing(days, change.appointmentDays); !m.isEmpty())
        faults << "appointment days " + m;
    if (reordered && !change.appointmentDayOrder)
        faults << "appointment day order";
    const std::pair<const char*, bool> sections[] = {
        {"settings", before.settings != after.settings && !change.settings},
        {"rates", before.rates != after.rates && !change.rates},
        {"savings", before.savings != after.savings && !change.savings},
        {"accounts", before.accounts != after.accounts && !change.accounts},
        {"transactions", before.transactions != after.transactions && !change.transactions},
        {"plans", before.plans != after.plans && !change.plans}};
    for (const auto& [name, fault] : sections)
        if (fault)
            faults << name;
    return faults.join("; ");
}

QByteArray firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return {};
    const std::size_t from = i < 80 ? 0 : i - 80;
    return QByteArray::fromStdString(a.substr(from, 160)) + "\n<<< incremental | whole >>>\n" +
           QByteArray::fromStdString(b.substr(from, 160));
}

// The pieces' index of the days holding groups must be what a walk over every day finds, and the tasks a page
// shows must be the same whether it looks only at those days or at all of them.
QString groupIndexFaults(const NotebookData& data, const notebook::NotebookPieces& pieces) {
    QSet<QString> walked;
    for (const auto& [day, list] : data.tasks)
        if (std::any_of(list.begin(), list.end(), [](const auto& task) { return task->isGroup(); }))
            walked.insert(day);
    if (walked != pieces.groupTaskDays())
        return QStringLiteral("group days: %1 by walk, %2 indexed")
            .arg(walked.size())
            .arg(pieces.groupTaskDays().size());
    if (data.tasks.empty())
        return {};
    const QString first = data.tasks.begin()->first, last = (data.tasks.end() - 1)->first;
    for (const QString& day : {first, last, QString("2040-1-1"), QString("someday")}) {
        const auto all = planner::visibleTasks(data.tasks, day);
        const auto indexed = planner::visibleTasks(data.tasks, day, &pieces.groupTaskDays());
        const bool same = std::equal(all.begin(), all.end(), indexed.begin(), indexed.end(),
                                     [](auto& a, auto& b) { return a.task == b.task && a.homeDay == b.homeDay; });
        if (!same)
            return QStringLiteral("page %1: %2 tasks by walk, %3 indexed").arg(day).arg(all.size()).arg(indexed.size());
    }
    return {};
}

// Writes document's text to a new file in dir and keeps the text there alone, as the storage does after a save: the
// next documents copy their unchanged runs from that file.
void keepOnNewFile(const notebook::DocumentText& document, const QTemporaryDir& dir) {
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("document-%1.json").arg(++files));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const std::string text = *document.text();
    QCOMPARE(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    file.close();
    const auto kept = platform::KeptFile::open(path);
    QVERIFY(kept && kept->holds(text));
    document.keepOnFile(kept);
}

void checkRandomEdits(NotebookData& data, std::uint32_t seed, int rounds) {
    QTemporaryDir files;
    NotebookEditor editor(data, seed);
    notebook::NotebookPieces& pieces = notebook::piecesOf(data);
    std::string previous = *pieces.document(data);
    QCOMPARE(firstDifference(previous, notebook::toJson(data)), QByteArray());
    QVERIFY(pieces.takeChange().everything); // the first scan knows no earlier notebook
    for (int round = 0; round < rounds; ++round) {
        const Look before(data);
        QStringList done;
        for (int n = 1 + int(seed + unsigned(round)) % 4; n > 0; --n)
            done << editor.edit();
        bool changed = false;
        const std::string incremental = *pieces.document(data, &changed);
        const NotebookChange change = pieces.takeChange();
        const QString faults = untold(before, Look(data), change);
        QVERIFY2(
            faults.isEmpty(),
            qPrintable(
                QString("seed %1 round %2 after %3: not told: %4").arg(seed).arg(round).arg(done.join(", "), faults)));
        QVERIFY(!change.everything);
        const QString indexFaults = groupIndexFaults(data, pieces);
        QVERIFY2(indexFaults.isEmpty(),
                 qPrintable(
                     QString("seed %1 round %2 after %3: %4").arg(seed).arg(round).arg(done.join(", "), indexFaults)));
        const std::string whole = notebook::toJson(data);
        QVERIFY2(firstDifference(incremental, whole).isEmpty(),
                 qPrintable(QString("seed %1 round %2 after %3:\n%4")
                                .arg(seed)
                                .arg(round)
                                .arg(done.join(", "))
                                .arg(QString::fromUtf8(firstDifference(incremental, whole)))));
        // "Changed" may be said of an edit that changes nothing, never the other way round.
        if (!changed)
            QVERIFY2(whole == previous, qPrintable(done.join(", ")));
        previous = whole;
        // Every other round the document lies on file alone, as after a save.
        if (round % 2 == 1)
            keepOnNewFile(*pieces.touchedDocumentText(data), files);

        bool again = true;
        QCOMPARE(*pieces.document(data, &again), whole);
        QVERIFY(!again); // nothing changed since: known without encoding
        QVERIFY(!pieces.takeChange().any());

        // Whoever changes the data touches it; a scan of a revision already seen is skipped.
        data.touch();
        QVERIFY(!pieces.scanIfTouched(data));
        editor.edit();
        data.touch();
        pieces.scanIfTouched(data);
        QCOMPARE(*pieces.touchedDocument(data), notebook::toJson(data));

        // Documents planned one after another and put together later (the save thread is behind), newest
        // first: each still has its own bytes.
        std::vector<std::shared_ptr<const notebook::DocumentText>> planned;
        std::vector<std::string> wholes;
        for (int k = 0; round % 3 == 0 && k < 7; ++k) {
            editor.edit();
            data.touch();
            planned.push_back(pieces.touchedDocumentText(data));
            wholes.push_back(notebook::toJson(data));
        }
        for (std::size_t k = planned.size(); k-- > 0;) {
            QCOMPARE(planned[k]->size(), wholes[k].size());
            QVERIFY2(firstDifference(*planned[k]->text(), wholes[k]).isEmpty(),
                     qPrintable(QString("seed %1 round %2, planned document %3").arg(seed).arg(round).arg(k)));
        }
        pieces.takeChange();
        previous = notebook::toJson(data);
    }
}

} // namespace

class TestNotebookPieces : public QObject {
    Q_OBJECT
private slots:
    void incrementalEqualsWholeAfterRandomEdits_data() {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("rounds");
        QTest::newRow("one year, seed 1") << 1 << 1 << 50;
        QTest::newRow("one year, seed 2") << 1 << 2 << 50;
        QTest::newRow("one year, seed 3") << 1 << 3 << 50;
        QTest::newRow("ten years") << 10 << 4 << 6;
    }
    void incrementalEqualsWholeAfterRandomEdits() {
        QFETCH(int, years);
        QFETCH(int, seed);
        QFETCH(int, rounds);
        NotebookData data = makeHeavyNotebook(years, std::uint32_t(seed));
        checkRandomEdits(data, std::uint32_t(seed), rounds);
    }

    // A document whose text lies in a file that another program then writes into in place: the document planned
    // on it can no longer be put together, and the pieces encode the next one whole instead of copying from it.
    void documentOnAChangedFileIsNotCopiedFrom_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("untouched") << "untouched";
        QTest::newRow("same size, new time") << "same size";
        QTest::newRow("longer") << "longer";
        QTest::newRow("cut short") << "shorter";
    }
    void documentOnAChangedFileIsNotCopiedFrom() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        NotebookData data = makeHeavyNotebook(1, 5);
        notebook::NotebookPieces& pieces = notebook::piecesOf(data);
        const auto first = pieces.touchedDocumentText(data);
        keepOnNewFile(*first, dir);
        data.tasks.begin()->second.front()->title += QStringLiteral(" (moved)");
        data.touch();
        const auto second = pieces.touchedDocumentText(data); // planned: most of it runs of the file
        QVERIFY(!second->built());

        QFile file(QDir(dir.path()).entryInfoList({"document-*.json"}).constFirst().filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (how == "same size") {
            QVERIFY(file.seek(size / 2));
            file.write("XYZ");
            file.close();
            // The system moves the modification time on every write, but only at its clock's coarse steps: moved
            // here by a whole second, so the write is seen however fast it followed the file's making.
            QDateTime modified = QFileInfo(file.fileName()).lastModified();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
        } else if (how == "longer") {
            QVERIFY(file.seek(size));
            file.write("  ");
        } else if (how == "shorter") {
            QVERIFY(file.resize(size - 10));
        }
        file.close();

        const std::string whole = notebook::toJson(data);
        if (how == "untouched") {
            QVERIFY(second->readable());
            QCOMPARE(*second->text(), whole);
            return;
        }
        QVERIFY(!second->readable());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, second->text());
        const auto third = pieces.touchedDocumentText(data); // nothing changed since, but the second is lost
        QVERIFY(third != second);
        QCOMPARE(*third->text(), whole);
    }

    // A text put together from runs of a text that lies on file, out of order and with gaps between them: read
    // run by run when they are few, as one stretch when they are many; a file written into meanwhile is refused.
    void runsOfATextOnFile_data() {
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("changed");
        QTest::newRow("few") << 5 << false;
        QTest::newRow("many") << 400 << false;
        QTest::newRow("few, file changed") << 5 << true;
        QTest::newRow("many, file changed") << 400 << true;
    }
    void runsOfATextOnFile() {
        QFETCH(int, runs);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        std::string old;
        for (int i = 0; i < 5000; ++i)
            old += std::to_string(i * 7919 % 10007) + ',';
        auto previous = std::make_shared<const notebook::DocumentText>(std::make_shared<const std::string>(old));
        keepOnNewFile(*previous, dir);
        QVERIFY(previous->built());

        std::vector<notebook::DocumentText::Run> planned;
        std::string fresh, expected;
        for (int i = 0; i < runs; ++i) {
            // Runs from the back of the old text towards its front, each a few bytes short of the next.
            const std::size_t at = old.size() - std::size_t(i + 1) * (old.size() / std::size_t(runs + 1));
            const std::size_t n = 9 + std::size_t(i % 5);
            planned.push_back({at, n, false});
            expected += old.substr(at, n);
            const std::string mine = "<" + std::to_string(i) + ">";
            planned.push_back({fresh.size(), mine.size(), true});
            fresh += mine;
            expected += mine;
        }
        notebook::DocumentText next(previous, planned, fresh, expected.size());

        if (changed) {
            QFile file(QDir(dir.path()).entryInfoList({"document-*.json"}).constFirst().filePath());
            QVERIFY(file.open(QIODevice::Append));
            file.write("  ");
            file.close();
            QVERIFY(!next.readable());
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, next.text());
            return;
        }
        QCOMPARE(*next.text(), expected);
        QVERIFY(next.equals(expected));
    }

    void emptyAndMovedNotebooks() {
        NotebookData data;
        QCOMPARE(*notebook::piecesOf(data).document(data), notebook::toJson(data));
        notebook::addStartDefaults(data);
        QCOMPARE(*notebook::piecesOf(data).document(data), notebook::toJson(data));
        // A moved notebook keeps its pieces, which still describe its records.
        NotebookData moved = std::move(data);
        moved.accounts.front()->balance = 7.25;
        bool changed = false;
        QCOMPARE(*notebook::piecesOf(moved).document(moved, &changed), notebook::toJson(moved));
        QVERIFY(changed);
    }
};

QTEST_GUILESS_MAIN(TestNotebookPieces)
#include "test_notebook_pieces.moc"
