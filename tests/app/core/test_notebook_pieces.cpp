// The document put together from cached pieces must be byte for byte the whole encoding, whatever changed in
// between: random sequences of edits on the heavy notebook of the benchmarks, touching every field of every
// record, inserting, removing and reordering records and days, and edits that change nothing.

#include "core/notebook_json.h"
#include "core/notebook_pieces.h"

#include "support/heavy_notebook.h"
#include "support/notebook_editor.h"

#include <QTest>

#include <random>

namespace {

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

void checkRandomEdits(NotebookData& data, std::uint32_t seed, int rounds) {
    NotebookEditor editor(data, seed);
    notebook::NotebookPieces& pieces = notebook::piecesOf(data);
    std::string previous = *pieces.document(data);
    QCOMPARE(firstDifference(previous, notebook::toJson(data)), QByteArray());
    for (int round = 0; round < rounds; ++round) {
        QStringList done;
        for (int n = 1 + int(seed + unsigned(round)) % 4; n > 0; --n)
            done << editor.edit();
        bool changed = false;
        const std::string incremental = *pieces.document(data, &changed);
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

        bool again = true;
        QCOMPARE(*pieces.document(data, &again), whole);
        QVERIFY(!again); // nothing changed since: known without encoding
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
