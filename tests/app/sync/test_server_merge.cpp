// Records changed on two devices merge field by field against what the server last confirmed: balances keep
// every booking, one-sided changes meet, and only real collisions reach the user. Real devices against the
// real server over TLS on loopback; money is booked with the wallet's own functions.

#include "sync_device.h"

#include "planner/tasks.h"
#include "wallet/accounts.h"
#include "wallet/transactions.h"

#include <QTest>

using namespace synctest;

namespace {

const QString kToday = QStringLiteral("17/12/2026");

// The real client, which can run something just before its next push (another device's pass, to make this
// device's push meet a newer server version).
class HookedApi final : public VelmoraApi {
public:
    explicit HookedApi(std::shared_ptr<VelmoraApi> inner) : inner_(std::move(inner)) {}
    std::function<QCoro::Task<>()> beforeNextPush;
    QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt) override {
        if (method == "POST" && path == "/v1/sync" && beforeNextPush) {
            auto hook = std::move(beforeNextPush);
            beforeNextPush = {};
            co_await hook();
        }
        co_return co_await inner_->call(std::move(method), std::move(path), std::move(body), std::move(token));
    }

private:
    std::shared_ptr<VelmoraApi> inner_;
};

WalletAccount& mainAccount(NotebookData& data) {
    return *data.accounts.front();
}

TaskItem* task(NotebookData& data, const QString& id) {
    for (auto& [day, list] : data.tasks)
        for (auto& t : list)
            if (t->id == id)
                return t.get();
    return nullptr;
}

QStringList transactionTitles(const NotebookData& data) {
    QStringList titles;
    for (const auto& tx : data.transactions)
        titles << tx->title;
    titles.sort();
    return titles;
}

} // namespace

class TestServerMerge : public QObject {
    Q_OBJECT
    TestServer server_;
    int accounts_ = 0;

    // Two devices of a new account, both holding the main account with an opening balance of 100 and one task.
    struct Pair {
        std::unique_ptr<Device> a;
        std::unique_ptr<Device> b;
        std::shared_ptr<HookedApi> bApi;
    };
    Pair pair() {
        Pair p;
        p.a = std::make_unique<Device>(server_.url, server_.pem);
        p.b = std::make_unique<Device>(server_.url, server_.pem);
        p.bApi = std::make_shared<HookedApi>(p.b->api);
        p.b->sync = std::make_unique<VelmoraSync>(p.bApi, p.b->statePath());
        p.b->sync->debounceMs = 20;
        const QString user = QStringLiteral("merge_user_%1").arg(++accounts_);
        auto auth = p.a->signUp(user);
        if (!auth)
            return {};
        p.a->edit([](NotebookData& d) {
            wallet::recordDeposit(d, mainAccount(d), "Salary", 100, kToday, true);
            addTask(d, "2026-12-17", "t_1", "buy bread");
        });
        p.a->attach();
        p.a->settle();
        if (!p.b->logIn(user, *auth))
            return {};
        p.b->attach();
        converge(*p.a, *p.b, 2);
        return p;
    }

private slots:
    void initTestCase() { server_.start(); }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    // 10 on one device and 25 on the other, both before either synced: 65 everywhere, both lines, no question.
    void twoExpensesOnOneBalance() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        QCOMPARE(mainAccount(b.data).balance, 100.0);
        a.edit([](NotebookData& d) { wallet::recordExpense(d, mainAccount(d), "Lunch", 10, kToday, true); });
        b.edit([](NotebookData& d) { wallet::recordExpense(d, mainAccount(d), "Taxi", 25, kToday, true); });
        a.settle(); // a's expense reaches the server first; b's pull then meets its own change
        b.settle();
        converge(a, b, 2);
        for (Device* d : {&a, &b}) {
            QCOMPARE(mainAccount(d->data).balance, 65.0);
            QCOMPARE(transactionTitles(d->data), (QStringList{"Deposit: Salary", "Lunch", "Taxi"}));
            QCOMPARE(d->dialogsShown, 0);
        }
    }

    // A transfer into savings on one device, a deposit on the other; b's push meets a's newer version on the
    // server (a syncs between b's pull and b's push), so the merge happens on the refused push.
    void transferAndDepositMergeOnARefusedPush() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        a.edit([](NotebookData& d) {
            wallet::recordTransfer(d, "Main Account", wallet::savingsRef("USD"), 20, 20, kToday, true);
        });
        b.edit([](NotebookData& d) { wallet::recordDeposit(d, mainAccount(d), "Gift", 30, kToday, true); });
        p.bApi->beforeNextPush = [&a]() -> QCoro::Task<> { co_await a.sync->sync(); };
        b.api->calls.clear();
        b.settle();
        QVERIFY(!p.bApi->beforeNextPush);
        converge(a, b, 2);
        for (Device* d : {&a, &b}) {
            QCOMPARE(mainAccount(d->data).balance, 110.0);
            QCOMPARE(*d->data.savings.find("USD"), 20.0);
            QCOMPARE(d->data.transactions.size(), 3u);
            QCOMPARE(d->dialogsShown, 0);
        }
    }

    // Renamed here, ticked there: the new title, ticked, on both, without a question.
    void renameAndTickMeet() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        a.edit([](NotebookData& d) { QVERIFY(planner::editTask(*task(d, "t_1"), "buy rye bread", "⭐")); });
        b.edit([](NotebookData& d) { QVERIFY(planner::toggleTask(*task(d, "t_1"), nullptr, "2026-12-17")); });
        a.settle();
        b.settle();
        converge(a, b, 2);
        for (Device* d : {&a, &b}) {
            QCOMPARE(task(d->data, "t_1")->title, QString("buy rye bread"));
            QVERIFY(task(d->data, "t_1")->isDone);
            QCOMPARE(d->dialogsShown, 0);
        }
    }

    // Both rename: the question names the title with both values; each answer gives the chosen title to both,
    // and a change only one side made (the priority) stays whichever title is kept.
    void bothRenameAsks() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        for (const bool keepMine : {false, true}) {
            const QString fromA = keepMine ? "bread (a, 2)" : "bread (a)";
            const QString fromB = keepMine ? "bread (b, 2)" : "bread (b)";
            // b edits before it hears of a's change (an edit starts a pass of its own, so a syncs first).
            a.edit([&](NotebookData& d) { planner::editTask(*task(d, "t_1"), fromA, task(d, "t_1")->priority); });
            a.settle();
            b.answers = {keepMine};
            b.asked.clear();
            b.edit([&](NotebookData& d) { planner::editTask(*task(d, "t_1"), fromB, keepMine ? "🔥" : "📌"); });
            b.settle();
            converge(a, b, 2);
            QCOMPARE(b.asked.size(), 1u);
            const SyncConflict& asked = b.asked.front();
            QCOMPARE(asked.fields, QStringList{"title"});
            QCOMPARE(QString::fromStdString(asked.local["title"].get<std::string>()), fromB);
            QCOMPARE(QString::fromStdString(asked.remote["title"].get<std::string>()), fromA);
            QCOMPARE(a.dialogsShown, 0);
            for (Device* d : {&a, &b}) {
                QCOMPARE(task(d->data, "t_1")->title, keepMine ? fromB : fromA);
                QCOMPARE(task(d->data, "t_1")->priority, QString(keepMine ? "🔥" : "📌"));
            }
        }
    }

    // Deleted on one, edited on the other: the whole-record question as before, never a silent delete.
    void deletedAgainstEditedAsks() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        a.edit([](NotebookData& d) { planner::deleteTask(d.tasks, "2026-12-17", task(d, "t_1")); });
        a.settle();
        b.answers = {true};
        b.edit([](NotebookData& d) { planner::editTask(*task(d, "t_1"), "buy bread and milk", "⭐"); });
        b.settle();
        converge(a, b, 2);
        QCOMPARE(b.asked.size(), 1u);
        QVERIFY(b.asked.front().fields.isEmpty());
        QVERIFY(b.asked.front().remote.is_null());
        QVERIFY(!b.asked.front().local.is_null());
        QCOMPARE(task(a.data, "t_1")->title, QString("buy bread and milk"));
    }

    // A crash after the merge bases were saved and before the state file: the bases are of a later version
    // than the state remembers, and the document already holds that version. After the restart the next
    // expense on each side still merges to the right balance, without a question.
    void crashBetweenBaseAndStateSaves() {
        Pair p = pair();
        QVERIFY(p.a && p.b);
        Device& a = *p.a;
        Device& b = *p.b;
        QFile stateFile(b.statePath());
        QVERIFY(stateFile.open(QIODevice::ReadOnly));
        const QByteArray stateBefore = stateFile.readAll();
        stateFile.close();

        a.edit([](NotebookData& d) { wallet::recordExpense(d, mainAccount(d), "Lunch", 10, kToday, true); });
        a.settle();
        b.settle(); // pulls the 90: document, bases, state saved in this order
        QCOMPARE(mainAccount(b.data).balance, 90.0);
        // The state file as it was before that pass: the crash came before it was replaced.
        b.detach();
        QVERIFY(stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stateFile.write(stateBefore);
        stateFile.close();
        b.sync = std::make_unique<VelmoraSync>(p.bApi, b.statePath());
        b.sync->debounceMs = 20;
        b.sync->load();
        QVERIFY(b.sync->signedIn());

        a.edit([](NotebookData& d) { wallet::recordExpense(d, mainAccount(d), "Bus", 5, kToday, true); });
        b.edit([](NotebookData& d) { wallet::recordExpense(d, mainAccount(d), "Taxi", 25, kToday, true); });
        a.settle();
        b.attach();
        converge(a, b, 2);
        for (Device* d : {&a, &b}) {
            QCOMPARE(mainAccount(d->data).balance, 60.0);
            QCOMPARE(d->data.transactions.size(), 4u);
            QCOMPARE(d->dialogsShown, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerMerge)
#include "test_server_merge.moc"
