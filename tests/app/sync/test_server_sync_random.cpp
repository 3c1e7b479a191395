// Three devices of one account make a few hundred random changes, drop off the network now and then, and answer
// conflicts at random. Money is booked with the wallet's own functions (expenses, deposits, transfers between
// two shared accounts and the savings), so the accounts and the savings change on several devices at once. At
// the end every device and the server hold the same records, the server holds, for every record, the last
// change it answered as applied, and every balance is its opening balance plus the effect of every booking
// made on any device.

#include "sync_device.h"

#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/transactions.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTest>

using namespace synctest;

namespace {

struct AppliedChange {
    qint64 version = 0;
    QString hash; // "" for a deletion
};

// Every change any device had applied, per record id, as the server answered it.
struct AppliedLog {
    QHash<QString, AppliedChange> last;

    void record(const Json& sent, const Json& answer) {
        QHash<QString, const Json*> byId;
        for (const auto& c : sent)
            byId.insert(QString::fromStdString(c["id"].get<std::string>()), &c);
        for (const auto& a : answer["applied"]) {
            const QString id = QString::fromStdString(a["id"].get<std::string>());
            const qint64 version = a["version"].get<qint64>();
            const Json& change = *byId.value(id);
            const bool deleted = change.value("deleted", false);
            AppliedChange& slot = last[id];
            if (version >= slot.version)
                slot = {version, deleted ? QString() : syncing::recordHash(change["data"])};
        }
    }
};

// A device's network: the real client, or, while the device is offline, the real client aimed at a closed port.
class Network final : public VelmoraApi {
public:
    Network(std::shared_ptr<VelmoraApi> online, std::shared_ptr<VelmoraApi> offline, AppliedLog& log)
        : online_(std::move(online)), offline_(std::move(offline)), log_(log) {}
    bool connected = true;

    QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt) override {
        const bool push = method == "POST" && path == "/v1/sync" && body;
        const Json sent = push ? (*body)["changes"] : Json();
        auto& client = connected ? online_ : offline_;
        Json answer = co_await client->call(std::move(method), std::move(path), std::move(body), std::move(token));
        if (push)
            log_.record(sent, answer);
        co_return answer;
    }

private:
    std::shared_ptr<VelmoraApi> online_;
    std::shared_ptr<VelmoraApi> offline_;
    AppliedLog& log_;
};

QString closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

std::vector<QString> taskIdsOf(const NotebookData& data) {
    std::vector<QString> ids;
    for (const auto& [day, list] : data.tasks)
        for (const auto& t : list)
            ids.push_back(t->id);
    return ids;
}

TaskItem* findTask(NotebookData& data, const QString& id) {
    for (auto& [day, list] : data.tasks)
        for (auto& t : list)
            if (t->id == id)
                return t.get();
    return nullptr;
}

// The records two devices disagree on, with both versions and what each device last confirmed, so that a
// failed run says which record went astray.
void printRecordDifferences(const Device& first, const Device& other, int otherIndex) {
    const LocalRecords a = syncing::localRecords(first.data);
    const LocalRecords b = syncing::localRecords(other.data);
    QSet<QString> ids;
    for (const auto& r : a.list())
        ids.insert(r.id);
    for (const auto& r : b.list())
        ids.insert(r.id);
    for (const QString& id : ids) {
        const SyncRecord* ra = a.find(id);
        const SyncRecord* rb = b.find(id);
        const std::string da = ra ? ra->data.dump() : "(none)";
        const std::string db = rb ? rb->data.dump() : "(none)";
        if (da == db)
            continue;
        const Meta* ma = first.sync->meta.find(id);
        const Meta* mb = other.sync->meta.find(id);
        qInfo("record %s differs: device 0 (confirmed v%lld) %s; device %d (confirmed v%lld) %s", qPrintable(id),
              ma ? (long long)ma->version : -1LL, da.c_str(), otherIndex, mb ? (long long)mb->version : -1LL,
              db.c_str());
    }
}

} // namespace

class TestServerSyncRandom : public QObject {
    Q_OBJECT
    TestServer server_;

private slots:
    void initTestCase() { server_.start(); }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void threeDevicesConverge() {
        const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SYNC_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VELMORA_SYNC_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("seed %u (VELMORA_SYNC_SEED repeats a run)", seed);
        QRandomGenerator random(seed);
        AppliedLog log;
        const QString deadUrl = closedPortUrl();

        std::vector<std::unique_ptr<Device>> devices;
        std::vector<std::shared_ptr<Network>> networks;
        for (int i = 0; i < 3; ++i) {
            auto device = std::make_unique<Device>(server_.url, server_.pem);
            auto network = std::make_shared<Network>(std::make_shared<HttpVelmoraApi>(server_.url, server_.pem),
                                                     std::make_shared<HttpVelmoraApi>(deadUrl, server_.pem), log);
            device->sync = std::make_unique<VelmoraSync>(network, device->statePath());
            device->sync->debounceMs = 5 + int(random.bounded(40));
            devices.push_back(std::move(device));
            networks.push_back(network);
        }
        // Two shared accounts: the main one (USD, opening 0) and a card (EUR, opening 500); the savings in USD.
        const QString card = QStringLiteral("Card");
        const QString savingsUsd = wallet::savingsRef("USD");
        wallet::addAccount(devices[0]->data, card, currencyByCode(u"EUR"), 500);
        QHash<QString, double> expected{{"Main Account", 0.0}, {card, 500.0}, {savingsUsd, 0.0}};
        const QStringList refs{"Main Account", card, savingsUsd};
        auto cents = [&random](int most) { return double(1 + random.bounded(most * 100)) / 100.0; };
        int bookings = 0;

        // Sign-up and sign-ins go through the real client directly.
        auto auth = devices[0]->signUp("random_three");
        QVERIFY(auth);
        QVERIFY(devices[1]->logIn("random_three", *auth));
        QVERIFY(devices[2]->logIn("random_three", *auth));
        for (auto& d : devices) {
            d->attach();
            d->settle();
        }

        int counter = 0;
        const QStringList days{"2026-6-1", "2026-6-2", "2026-6-3"};
        for (int op = 0; op < 300; ++op) {
            const int which = int(random.bounded(3));
            Device& d = *devices[which];
            Network& net = *networks[which];
            // Conflicts get a random answer whenever they come up.
            for (int i = 0; i < 4; ++i)
                d.answers.push_back(random.bounded(2) == 0);
            const int kind = int(random.bounded(100));
            const std::vector<QString> tasks = taskIdsOf(d.data);
            if (kind < 25 || tasks.empty()) {
                const QString id = QStringLiteral("t_r%1_%2").arg(which).arg(counter++);
                d.edit([&](NotebookData& data) { addTask(data, days[int(random.bounded(3))], id, "new " + id); });
            } else if (kind < 45) {
                const QString id = tasks[random.bounded(quint32(tasks.size()))];
                d.edit([&](NotebookData& data) {
                    findTask(data, id)->title = QStringLiteral("edit %1 on %2").arg(counter++).arg(which);
                });
            } else if (kind < 55) {
                const QString id = tasks[random.bounded(quint32(tasks.size()))];
                d.edit([&](NotebookData& data) {
                    for (auto& [day, list] : data.tasks)
                        std::erase_if(list, [&](const auto& t) { return t->id == id; });
                });
            } else if (kind < 62) {
                const QString id = tasks[random.bounded(quint32(tasks.size()))];
                d.edit([&](NotebookData& data) {
                    std::unique_ptr<TaskItem> moving;
                    for (auto& [day, list] : data.tasks)
                        for (auto& t : list)
                            if (t->id == id && !moving)
                                moving = std::move(t);
                    for (auto& [day, list] : data.tasks)
                        std::erase_if(list, [](const auto& t) { return !t; });
                    data.tasks[days[int(random.bounded(3))]].push_back(std::move(moving));
                });
            } else if (kind < 86) {
                // A booking: an expense or a deposit on one of the shared accounts, or a transfer between any two
                // of the accounts and the savings (out of the savings only what this device sees there).
                const QString from = refs[int(random.bounded(3))];
                QString to = refs[int(random.bounded(3))];
                const double amount = cents(80);
                const int booking = int(random.bounded(3));
                if (booking < 2 && !wallet::isSavingsRef(from)) {
                    const bool expense = booking == 0;
                    d.edit([&](NotebookData& data) {
                        WalletAccount* account = wallet::accountByName(data, from);
                        if (expense)
                            wallet::recordExpense(data, *account, "Spent", amount, "1/6/2026", true);
                        else
                            wallet::recordDeposit(data, *account, "Paid in", amount, "1/6/2026", true);
                    });
                    expected[from] += expense ? -amount : amount;
                    ++bookings;
                } else if (from != to && (!wallet::isSavingsRef(from) || wallet::refBalance(d.data, from) >= amount)) {
                    // Between currencies the received amount is what the user typed, here at a fixed rate.
                    const bool euros = (from == card) != (to == card);
                    const double received =
                        euros ? wallet::roundToCents(amount * (to == card ? 0.92 : 1.0 / 0.92)) : amount;
                    d.edit([&](NotebookData& data) {
                        wallet::recordTransfer(data, from, to, amount, received, "1/6/2026", true);
                    });
                    expected[from] -= amount;
                    expected[to] += received;
                    ++bookings;
                }
            } else if (kind < 93) {
                net.connected = !net.connected; // drop off the network, or come back
            } else {
                runVoid(d.sync->sync());
            }
            if (random.bounded(4) == 0)
                QTest::qWait(int(random.bounded(30)));
        }

        // Everyone back online; passes until nothing moves.
        for (auto& n : networks)
            n->connected = true;
        for (int round = 0; round < 8; ++round)
            for (auto& d : devices) {
                d->answers.clear(); // from here on, dialogs keep this device's version
                d->settle();
            }
        for (auto& d : devices) {
            QVERIFY(d->sync->conflicts.empty());
            QVERIFY(d->sync->pendingChanges().empty());
            QCOMPARE(d->sync->status(), SyncStatus::idle);
        }
        for (std::size_t i = 1; i < devices.size(); ++i)
            if (devices[i]->recordsText() != devices[0]->recordsText())
                printRecordDifferences(*devices[0], *devices[i], int(i));
        QCOMPARE(devices[1]->recordsText(), devices[0]->recordsText());
        QCOMPARE(devices[2]->recordsText(), devices[0]->recordsText());

        // No booking lost or counted twice: each balance is its opening plus every booking's effect.
        qInfo("%d bookings", bookings);
        QVERIFY(bookings > 20);
        for (const QString& ref : refs) {
            const double balance = wallet::refBalance(devices[0]->data, ref);
            QVERIFY2(std::abs(balance - expected[ref]) < 0.005, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                                               .arg(ref)
                                                                               .arg(balance, 0, 'f', 4)
                                                                               .arg(expected[ref], 0, 'f', 4)));
        }
        QCOMPARE(devices[0]->data.transactions.size(), std::size_t(bookings));

        // The server's own listing: the same records, and for each the last applied change.
        HttpVelmoraApi reader(server_.url, server_.pem);
        const auto listing = run(reader.call("GET", "/v1/sync?since=0", std::nullopt, *devices[0]->sync->token));
        QVERIFY(listing.value);
        QHash<QString, std::pair<qint64, QString>> onServer;
        for (const auto& r : (*listing.value)["records"])
            if (!r.value("deleted", false) && r.contains("data") && !r["data"].is_null())
                onServer.insert(QString::fromStdString(r["id"].get<std::string>()),
                                {r["version"].get<qint64>(), syncing::recordHash(r["data"])});
        const LocalRecords local = syncing::localRecords(devices[0]->data);
        QCOMPARE(qsizetype(local.size()), onServer.size());
        for (const auto& r : local.list()) {
            QVERIFY2(onServer.contains(r.id), qPrintable(r.id));
            QCOMPARE(onServer[r.id].second, syncing::recordHash(r.data));
        }
        for (auto it = log.last.cbegin(); it != log.last.cend(); ++it) {
            if (it->hash.isEmpty()) {
                QVERIFY2(!onServer.contains(it.key()), qPrintable(it.key()));
                continue;
            }
            QVERIFY2(onServer.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(onServer[it.key()].first, it->version);
            QCOMPARE(onServer[it.key()].second, it->hash);
        }
        QVERIFY(log.last.size() > 50);
    }
};

QTEST_GUILESS_MAIN(TestServerSyncRandom)
#include "test_server_sync_random.moc"
