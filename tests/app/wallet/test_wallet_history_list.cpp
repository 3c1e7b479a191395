// The history list writes only the lines in view, also for a long history.

#include "wallet/ui/history_list.h"
#include "wallet/ui/history_model.h"
#include "wallet_fixture.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QtTest>

using namespace testsupport;

namespace {
// Checks the history model alone, then the list widget on top of it with ten thousand lines. Both
// use a notebook whose amounts, signs and titles follow from the line index, so the text of a row
// can be worked out by hand. The model counts the line texts it builds, and the second test uses
// that count to show that the work follows the height of the view and not the length of the
// history.
std::unique_ptr<NotebookData> longHistory(int count) {
    auto data = basicNotebook();
    data->transactions.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        auto& tx = addTx(*data, "Cash", i + 0.5, i % 3 == 0, QStringLiteral("Line %1").arg(i), "Expense");
        if (i % 7 == 0) {
            tx.toRef = QStringLiteral("savings:USD");
            tx.toAmount = i;
            tx.toSymbol = QStringLiteral("$");
        }
    }
    return data;
}
} // namespace

class WalletHistoryListTest : public QObject {
    Q_OBJECT

private slots:
    void modelPassesTheTester() {
        auto data = longHistory(50);
        wallet::HistoryModel model(data.get());
        // The tester watches the model's signals from now on, so the refresh below is checked for
        // proper row changes as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 50);
        QCOMPARE(model.data(model.index(7, 0), wallet::HistoryModel::AmountRole).toString(),
                 QStringLiteral("7.50 $ → 7.00 $"));
        QCOMPARE(model.data(model.index(1, 0), wallet::HistoryModel::AmountRole).toString(), QStringLiteral("+1.50 $"));
        data->transactions.erase(data->transactions.begin());
        // The model isn't told when the notebook's list changes; refresh() has to follow each such
        // change.
        model.refresh();
        QCOMPARE(model.rowCount(), 49);
    }

    void tenThousandLinesBuildOnlyWhatIsVisible() {
        auto data = longHistory(10'000);
        wallet::HistoryList list(data.get());
        list.resize(600, 400);
        list.show();
        // Nothing is painted, and so no line built, before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCoreApplication::processEvents();

        // Lines that fit into 400 pixels, plus two for those cut off at the top and bottom.
        const int visible = 400 / wallet::HistoryDelegate::lineHeight + 2;
        const qint64 afterShow = list.historyModel()->linesBuilt();
        QVERIFY(afterShow > 0);
        QVERIFY2(afterShow <= 2 * visible * 2, qPrintable(QString::number(afterShow)));

        // Scroll through the middle and to the end: each step writes about one screenful.
        for (const double f : {0.25, 0.5, 1.0}) {
            list.verticalScrollBar()->setValue(int(list.verticalScrollBar()->maximum() * f));
            // Paints at once, so each stop is counted; mere update requests could be merged into
            // one.
            list.viewport()->repaint();
        }
        const qint64 total = list.historyModel()->linesBuilt();
        QVERIFY2(total < 10 * visible * 2, qPrintable(QString::number(total)));
        qInfo("10000 transactions: %lld line texts written at show, %lld after scrolling to the end", afterShow, total);
        // A point near the lower edge must hit one of the last ten lines; a miss gives row -1 and
        // fails too.
        QCOMPARE(list.indexAt(QPoint(10, 390)).row() >= 9'990, true);
    }
};

QTEST_MAIN(WalletHistoryListTest)
#include "test_wallet_history_list.moc"
