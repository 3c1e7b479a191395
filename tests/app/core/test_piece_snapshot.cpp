// A piece's snapshot keeps its texts by reference to their buffers: whatever kind of text a record holds (a
// literal, raw characters at any alignment, a buffer of its own, one whose characters do not start at the buffer's
// start, a null or an empty text), the snapshot must tell the same text from a changed one, however it changed.

#include "core/piece_snapshot.h"

#include <QTest>

using notebook::Seen;
using notebook::Snapshot;

namespace {

const char16_t kRawCharacters[] = u"xraw text";

QString textOfKind(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("a literal");
    case 1:
        return QString::fromRawData(reinterpret_cast<const QChar*>(kRawCharacters), 9);
    case 2:
        return QString::fromRawData(reinterpret_cast<const QChar*>(kRawCharacters + 1), 8); // the other alignment
    case 3:
        return QString::fromUtf8("مهمة من القارئ");
    case 4: {
        QString text = QString::fromUtf8("__front removed");
        text.remove(0, 2); // Qt may move the start of the characters instead of the characters
        return text;
    }
    case 5:
        return QString();
    case 6:
        return QString::fromUtf8("");
    default:
        return QString(300, QChar(u'w'));
    }
}

TaskList oneTask(const QString& title) {
    TaskList list;
    list.push_back(std::make_unique<TaskItem>(title, QStringLiteral("⭐"), QStringLiteral("t_1")));
    return list;
}

} // namespace

class TestPieceSnapshot : public QObject {
    Q_OBJECT
private slots:
    void textsOfEveryKind_data() {
        QTest::addColumn<int>("kind");
        const char* names[] = {"literal", "raw", "raw, other alignment", "own buffer", "front removed", "null",
                               "empty",   "long"};
        for (int kind = 0; kind < 8; ++kind)
            QTest::newRow(names[kind]) << kind;
    }
    void textsOfEveryKind() {
        QFETCH(int, kind);
        TaskList list = oneTask(textOfKind(kind));
        TaskItem& task = *list.front();
        const Snapshot seen = Snapshot::of(list);
        QCOMPARE(compare(seen, list), Seen::Same);

        task.title = QString(task.title.constData(), task.title.size()); // an equal copy in a new buffer
        QCOMPARE(compare(seen, list), Seen::Same);
        task.title = textOfKind(kind);
        QCOMPARE(compare(seen, list), Seen::Same);

        if (!task.title.isEmpty()) {
            task.title[0] = task.title[0] == u'Z' ? u'Y' : u'Z'; // in place, same length
            QCOMPARE(compare(seen, list), Seen::Differs);
            task.title = textOfKind(kind);
            QString other(task.title.size(), QChar(u'Q')); // another text of the same length
            task.title = other;
            QCOMPARE(compare(seen, list), Seen::Differs);
        } else {
            task.title = QStringLiteral("x");
            QCOMPARE(compare(seen, list), Seen::Differs);
        }
        task.title = textOfKind(kind);
        QCOMPARE(compare(seen, list), Seen::Same);

        // The snapshot keeps what it saw when the record lets it go.
        const Snapshot again = Snapshot::of(list);
        list.front()->title = QStringLiteral("gone");
        list = oneTask(textOfKind(kind));
        QCOMPARE(compare(again, list), Seen::SameElsewhere); // the same task in another object
    }

    void fieldsBesideTexts() {
        TaskList list = oneTask(QStringLiteral("title"));
        const Snapshot seen = Snapshot::of(list);
        list.front()->isDone = true;
        QCOMPARE(compare(seen, list), Seen::Differs);
        list.front()->isDone = false;
        list.front()->doneKey = QString();
        QCOMPARE(compare(seen, list), Seen::Differs); // present though empty
        list.front()->doneKey.reset();
        list.front()->subtasks.push_back(std::make_unique<TaskItem>(QStringLiteral("inside"), QStringLiteral("⭐")));
        QCOMPARE(compare(seen, list), Seen::Differs);
        list.front()->subtasks.clear();
        QCOMPARE(compare(seen, list), Seen::Same);

        WalletTransaction tx(QStringLiteral("Main"), 0.0, QStringLiteral("1/2/2027"), true, QStringLiteral("$"),
                             QStringLiteral("t"), QStringLiteral("Expense"));
        const Snapshot txSeen = Snapshot::of(tx);
        tx.amount = -0.0; // written differently
        QCOMPARE(compare(txSeen, tx), Seen::Differs);
        tx.amount = 0.0;
        tx.toAmount = 0.0;
        QCOMPARE(compare(txSeen, tx), Seen::Differs);
        tx.toAmount.reset();
        QCOMPARE(compare(txSeen, tx), Seen::Same);
    }
};

QTEST_GUILESS_MAIN(TestPieceSnapshot)
#include "test_piece_snapshot.moc"
