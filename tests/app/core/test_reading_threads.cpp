// The threads that read a document's records: every job of a run runs once, whatever the number of helpers and
// jobs, run after run; helpers that are still putting their heap in place when the object goes are waited for; and
// each thread reads its jobs with one text pool open, so equal texts read by one thread's jobs share one buffer.

#include "core/reading_threads.h"
#include "core/record_reader.h"

#include <QTest>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class TestReadingThreads : public QObject {
    Q_OBJECT
private slots:
    void everyJobRunsOnce_data() {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<qulonglong>("warmBytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("runs");
        QTest::newRow("no helper") << 0 << 0ull << 7 << 1;
        QTest::newRow("one job, three helpers") << 3 << 0ull << 1 << 1;
        QTest::newRow("fewer jobs than helpers") << 5 << 0ull << 3 << 2;
        QTest::newRow("many jobs, several runs") << 5 << 0ull << 500 << 4;
        QTest::newRow("warmed helpers") << 2 << qulonglong(4 << 20) << 60 << 2;
        QTest::newRow("empty run") << 2 << 0ull << 0 << 1;
    }
    void everyJobRunsOnce() {
        QFETCH(int, helpers);
        QFETCH(qulonglong, warmBytes);
        QFETCH(int, count);
        QFETCH(int, runs);
        ReadingThreads threads(helpers, warmBytes);
        QCOMPARE(threads.helpers(), helpers);
        for (int run = 0; run < runs; ++run) {
            std::vector<std::atomic<int>> ran(static_cast<std::size_t>(count));
            threads.run(count, [&](int i) {
                if (i % 7 == 0)
                    std::this_thread::yield(); // some jobs slower than others
                ++ran[std::size_t(i)];
            });
            for (int i = 0; i < count; ++i)
                QCOMPARE(ran[std::size_t(i)].load(), 1);
        }
    }

    void helpersStillWarmingAreWaitedFor() {
        for (int i = 0; i < 3; ++i) {
            const ReadingThreads threads(4, std::size_t(6) << 20); // goes at once, before any run
        }
    }

    void oneTextPoolPerThreadWhileReading() {
        ReadingThreads threads(3);
        std::mutex mutex;
        std::map<std::thread::id, std::vector<const QChar*>> seen;
        threads.run(200, [&](int) {
            const QString text = record_reader::TextPool::text("09:00 AM");
            std::lock_guard lock(mutex);
            seen[std::this_thread::get_id()].push_back(text.constData());
        });
        for (const auto& [thread, buffers] : seen) {
            for (const QChar* buffer : buffers)
                QCOMPARE(buffer, buffers.front());
        }
        // No pool stays open on the calling thread after the run: a text read now is a new one each time.
        QVERIFY(record_reader::TextPool::text("09:00 AM").constData() !=
                record_reader::TextPool::text("09:00 AM").constData());
    }
};

QTEST_GUILESS_MAIN(TestReadingThreads)
#include "test_reading_threads.moc"
