/*
 * Drives the notebook storage against real files in a temporary folder. AppStorage keeps its state
 * statically, so every test starts from a reload that follows the change of environment and ends
 * with another one. The usual path is to write a document by hand or through a save, reload, and
 * compare the bytes on disk, the folder listing and the text the storage remembers as last
 * written. The failure tests block the disk or the folder first, register the expected warning
 * before the call that prints it, and then check that a later save recovers. Background saves are
 * read back after waitForSaves, or after a save on the calling thread.
 */
#include "core/app_storage.h"
#include "core/clock.h"
#include "core/state_persistence.h"

#include "support/random_notebook.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using nlohmann::ordered_json;

namespace {
// An unopenable file gives the text "<missing>" and an empty file gives no bytes, so the two
// cannot be confused in a comparison. The tests with empty content rely on this.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QFile does not create folders, so the folder must exist already; for the data folder that means
// a reload has to come first. A failed QVERIFY here leaves the helper alone and the calling test
// runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Needs VELMORA_SOURCE_DIR in the environment. Without it the path starts at /tests, and the
// comparison normally shows "<missing>" as the expected text.
QByteArray golden(const char* name) {
    return readFile(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/app/core/data/" + name);
}

// Sorted by name, so a listing can be compared with a fixed list. Folders are left out: a folder
// standing at the .tmp path does not appear here.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Tells whether a file was written at all. A file replaced by a rename normally has another inode,
// and one written in place has another modification time, so both must match to count as
// untouched.
struct FileStamp {
    ino_t inode;
    timespec mtime;
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
FileStamp stamp(const QString& path) {
    // Zeroed first, so the fields do not start out holding stray values.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // st_mtim carries nanoseconds, which can separate two writes made within the same second.
    return {st.st_ino, st.st_mtim};
}

// Builds a new notebook on each call, so a test can change its own without touching another's.
NotebookData firstRunNotebook() {
    NotebookData data;
    notebook::addStartDefaults(data);
    return data;
}

// Environment variables set for one test and restored afterwards.
class ScopedEnv {
public:
    // The old value is remembered before the write, because afterwards it can no longer be read.
    void set(const char* name, const QByteArray& value) {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    // A saved nullopt means the variable did not exist. It is removed again rather than set to an
    // empty text, which a reader of the environment could take differently.
    ~ScopedEnv() {
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }

private:
    // The first call for a name counts and later ones return early. When init sets APPDATA and a
    // test sets it again, the saved value stays the one from before init, not the temporary
    // folder.
    void remember(const char* name) {
        for (const auto& s : m_saved)
            if (s.first == name)
                return;
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // existence is asked separately.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
} // namespace

class TestAppStorage : public QObject {
    Q_OBJECT

    QTemporaryDir* m_tmp = nullptr;
    // Held by pointer so that cleanup can end its life after each test or data row. As a plain
    // member it would restore the environment only when the whole test object goes.
    ScopedEnv* m_env = nullptr;
    QString m_dir;  // the data folder
    QString m_file; // the document

private slots:
    // Qt Test calls this before each test function and before each of its data rows, so no row
    // sees files of the row before. The reload comes last because it takes the folder from the
    // APPDATA set here.
    void init() {
        m_tmp = new QTemporaryDir;
        m_env = new ScopedEnv;
        m_env->set("APPDATA", m_tmp->path().toUtf8());
        m_dir = m_tmp->path() + "/Tarnwick";
        m_file = m_dir + "/notebook_data.json";
        AppStorage::reload();
    }
    // The environment goes back before the reload. In the other order the storage would look at
    // the temporary folder again, which has just been deleted with its contents.
    void cleanup() {
        delete m_env;
        delete m_tmp;
        AppStorage::reload();
    }

    // An empty array means that the variable is unset. The rows remove the variables one by one
    // from the front, so each row shows which one is asked next.
    void dataFolderLocation_data() {
        QTest::addColumn<QByteArray>("appdata");
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected"); // below the temporary folder; "cwd" for the current directory
        QTest::newRow("APPDATA wins") << QByteArray("a") << QByteArray("x") << QByteArray("h") << "a/Tarnwick";
        QTest::newRow("XDG data home") << QByteArray() << QByteArray("x") << QByteArray("h") << "x/Tarnwick";
        QTest::newRow("home share") << QByteArray() << QByteArray() << QByteArray("h") << "h/.local/share/Tarnwick";
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << "cwd";
    }
    void dataFolderLocation() {
        QFETCH(QByteArray, appdata);
        QFETCH(QByteArray, xdg);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const QString base = m_tmp->path() + "/";
        auto setOrUnset = [&](const char* name, const QByteArray& v) {
            // The values in the rows are relative. They become absolute paths below the temporary
            // folder, for example "x" becomes the folder's path followed by "/x".
            v.isEmpty() ? m_env->unset(name) : m_env->set(name, (base + v).toUtf8());
        };
        setOrUnset("APPDATA", appdata);
        setOrUnset("XDG_DATA_HOME", xdg);
        setOrUnset("HOME", home);
        const QString cwd = QDir::currentPath();
        // The current directory is changed for the reload alone. The checks below run after it is
        // restored, so the fallback folder must have been fixed as an absolute path during the
        // reload.
        QDir::setCurrent(m_tmp->path());
        AppStorage::reload();
        QDir::setCurrent(cwd);
        const QString want = expected == "cwd" ? m_tmp->path() + "/Tarnwick" : base + expected;
        // The text "none" turns a missing folder into an ordinary mismatch with both values
        // printed, instead of an access to an empty optional.
        QCOMPARE(AppStorage::dataDir().value_or("none"), want);
        // The reload creates the folder itself, with its parents: in the "home share" row .local
        // and share do not exist before it.
        QVERIFY(QFileInfo(want).isDir());
        QCOMPARE(AppStorage::file().value_or("none"), want + "/notebook_data.json");
        QCOMPARE(AppStorage::syncFile().value_or("none"), want + "/sync_state.json");
    }

    void firstRunWritesTheGoldenDocument() {
        QVERIFY(QFileInfo(m_dir).isDir());
        QVERIFY(!AppStorage::loaded());
        QCOMPARE(*AppStorage::lastWritten(), std::string()); // reload forgets the text; nothing was read
        QVERIFY(!AppStorage::hasUserData() && !AppStorage::savedEnglish());
        QVERIFY(AppStorage::saveNotebook(firstRunNotebook()));
        QCOMPARE(readFile(m_file), golden("first_run.json"));
        QCOMPARE(filesIn(m_dir), QStringList{"notebook_data.json"}); // no .bak, no .tmp

        // Until here the storage knew the text from having written it. This reload forgets that
        // and takes the text from the file.
        AppStorage::reload();
        QVERIFY(AppStorage::loaded());
        QCOMPARE(QByteArray::fromStdString(*AppStorage::lastWritten()), golden("first_run.json"));
        QVERIFY(!AppStorage::hasUserData()); // one account of 0 and savings of 0
        NotebookData back;
        notebook::loadFrom(back, *AppStorage::loaded());
        QCOMPARE(back.accounts.size(), 1u);
    }

    // Covers both ways a save can find nothing to do. The stamp proves that the file was not even
    // replaced by equal bytes, and the missing .bak that no old text was put aside.
    void unchangedTextIsNeverRewritten() {
        NotebookData data = firstRunNotebook();
        QVERIFY(AppStorage::saveNotebook(data));
        const QByteArray first = readFile(m_file);
        const FileStamp before = stamp(m_file);
        QVERIFY(AppStorage::save(notebook::toJson(data))); // a page turn: same text
        data.touch();                                      // a change that changed nothing saved
        QVERIFY(AppStorage::saveNotebook(data));
        QVERIFY(stamp(m_file) == before);
        QVERIFY(!QFileInfo::exists(m_file + ".bak"));

        // A real change must go through: the file is replaced, and the .bak holds the text from
        // just before this save.
        data.tasks["2026-3-5"].push_back(std::make_unique<TaskItem>("new", "🔥"));
        data.touch();
        QVERIFY(AppStorage::saveNotebook(data));
        QVERIFY(!(stamp(m_file) == before));
        QCOMPARE(readFile(m_file + ".bak"), first);
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));
        QCOMPARE(filesIn(m_dir), QStringList({"notebook_data.json", "notebook_data.json.bak"}));
    }

    // The document as read at start lies in its file alone; the next save copies what did not change from there.
    // Another program writing into that file in place (no rename) must not leak its bytes into the next save.
    void fileWrittenIntoInPlaceIsNotCopiedFrom_data() {
        // The two signs by which a changed file can be noticed: its time alone, or its size as
        // well.
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("same size, new time") << true;
        QTest::newRow("longer") << false;
    }
    void fileWrittenIntoInPlaceIsNotCopiedFrom() {
        QFETCH(bool, sameSize);
        NotebookData saved = firstRunNotebook();
        // Gives the document a long run of days. The later change touches one of them, so the rest
        // is text that a save could copy from the file.
        for (int day = 1; day <= 28; ++day)
            saved.tasks["2026-3-" + QString::number(day)].push_back(
                std::make_unique<TaskItem>("task of day " + QString::number(day), "⭐"));
        QVERIFY(AppStorage::saveNotebook(saved));
        AppStorage::reload();
        NotebookData data;
        notebook::loadFrom(data, *AppStorage::loaded());
        data.touch();
        QVERIFY(AppStorage::saveNotebook(data)); // the first save at start: the same text, nothing written
        const QByteArray before = readFile(m_file);
        QCOMPARE(before, QByteArray::fromStdString(notebook::toJson(data)));

        {
            QFile file(m_file);
            // ReadWrite without Truncate keeps both the old content and the inode, as a program
            // writing in place would.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(sameSize ? file.size() / 2 : file.size()));
            file.write("XYZ");
            // Closed before the time is read, since buffered bytes reach the file at the latest
            // here and would move the time once more.
            file.close();
            if (sameSize) { // the time moves on every write, in coarse steps: by a second here, to be seen surely
                const QDateTime modified = QFileInfo(m_file).lastModified();
                // Opened again because setFileTime works on an open file. Nothing is written this
                // time, so the time set stays.
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
            }
        }
        // Only 5 March changes. The expected text is encoded from memory, so an "XYZ" copied from
        // the file in any other day would show as a difference.
        data.tasks["2026-3-5"].push_back(std::make_unique<TaskItem>("new", "🔥"));
        data.touch();
        QVERIFY(AppStorage::saveNotebookInBackground(data));
        // The background save may still be running, so neither the file nor the last written text
        // is settled before this returns.
        AppStorage::waitForSaves();
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));
        QCOMPARE(*AppStorage::lastWritten(), notebook::toJson(data));
    }

    // saveNotebook compares the notebook's revision with the saved one before it encodes anything.
    // Whoever changes a field must therefore call touch(), or the save reports success and the
    // change stays out of the file.
    void revisionSkipsTheEncode() {
        NotebookData data = firstRunNotebook();
        QVERIFY(AppStorage::saveNotebook(data));
        data.paperTheme = 2; // changed without touch(): the saved revision still matches, nothing is encoded
        QVERIFY(AppStorage::saveNotebook(data));
        QVERIFY(!readFile(m_file).contains("\"paperTheme\": 2"));
        data.touch();
        QVERIFY(AppStorage::saveNotebook(data));
        QVERIFY(readFile(m_file).contains("\"paperTheme\": 2"));
        // Anything else writing the file makes the next call encode again.
        AppStorage::keepDamagedCopy();
        QVERIFY(AppStorage::saveNotebook(data));
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));
    }

    void unusableDocumentsAreCopiedAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("invalid JSON") << QByteArray("{\"version\": 1, \"tasks\": {");
        QTest::newRow("a list") << QByteArray("[1,2]");
        // The byte C3 opens a two-byte character, but 28 is an opening bracket and no continuation
        // byte. The JSON around it is well formed, so the encoding alone makes the document
        // unusable.
        QTest::newRow("not UTF-8") << QByteArray("{\"settings\": {\"aiProvider\": \"\xc3\x28\"}}");
        // A file of no bytes is still a document to put aside. The copy must exist and be empty,
        // which readFile tells apart from no copy.
        QTest::newRow("empty file") << QByteArray("");
    }
    void unusableDocumentsAreCopiedAside() {
        QFETCH(QByteArray, content);
        writeFile(m_file, content);
        // The clock must stand before the reload that names the copy. The time is in microseconds
        // and the name in milliseconds: 1767950123456789 gives 1767950123456.
        ScopedManualClock clock(LocalDateTime::fromEpochMicros(1767950123456789));
        // Registered before the call that prints it. A registered message that does not arrive
        // fails the test, so this also proves that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Storage init failed: "));
        AppStorage::reload();
        QVERIFY(!AppStorage::loaded());
        QCOMPARE(*AppStorage::lastWritten(), std::string());
        QCOMPARE(readFile(m_file + ".damaged-1767950123456"), content);
        QVERIFY(AppStorage::saveNotebook(firstRunNotebook())); // the first save writes a new document
        QCOMPARE(readFile(m_file), golden("first_run.json"));
        // The unusable file was copied, not moved. It still lay at the document's path, and the
        // first save turned it into the .bak like any older text.
        QCOMPARE(readFile(m_file + ".bak"), content);
    }

    // With nothing on disk there is nothing to put aside: no empty copy appears and the remembered
    // text stays as it was.
    void keepDamagedCopyWithoutFileChangesNothing() {
        const auto before = AppStorage::lastWritten();
        AppStorage::keepDamagedCopy();
        QVERIFY(before && AppStorage::lastWritten() && *AppStorage::lastWritten() == *before);
        QCOMPARE(filesIn(m_dir), QStringList());
    }

    // Of the settings below, weekStart and defaultCurrency do not survive, and neither do the
    // tasks. The language, the paper theme, the two AI settings, autoStart and trayHintShown do.
    void signOutKeepsOnlyInterfaceSettings() {
        writeFile(m_file, R"j({"version":1,"settings":{"isEnglish":true,"paperTheme":2,"weekStart":6,
            "defaultCurrency":"EUR","aiEnabled":true,"aiProvider":"Claude (Anthropic)","autoStart":false,
            "trayHintShown":true},"tasks":{"2026-1-9":[{"title":"x","priority":"🔥"}]}})j");
        AppStorage::reload();
        QVERIFY(AppStorage::hasUserData() && AppStorage::savedEnglish());
        QVERIFY(AppStorage::save(std::string("{\"version\": 1}"))); // makes a .bak
        QVERIFY(QFileInfo::exists(m_file + ".bak"));

        // The file holds nothing but the version by now, yet the settings come out below. They are
        // taken from the document loaded at the reload, not from the file.
        AppStorage::emptyKeepSettings();
        QVERIFY(!AppStorage::loaded());
        // The .bak must go too, since it still holds the tasks.
        QCOMPARE(filesIn(m_dir), QStringList{"notebook_data.json"});
        QCOMPARE(readFile(m_file), QByteArray("{\n \"version\": 1,\n \"settings\": {\n  \"isEnglish\": true,\n"
                                              "  \"paperTheme\": 2,\n  \"aiEnabled\": true,\n"
                                              "  \"aiProvider\": \"Claude (Anthropic)\",\n  \"autoStart\": false,\n"
                                              "  \"trayHintShown\": true\n }\n}"));
        // Read back from disk, the language is still English, and what remains no longer counts as
        // user data.
        AppStorage::reload();
        QVERIFY(AppStorage::savedEnglish() && !AppStorage::hasUserData());
    }

    // A crash between putting the new text in place and renaming the kept old text to .bak leaves ".bak.new":
    // the next save replaces it, and emptying the notebook removes it with the rest.
    void aBackupLeftByACrashIsReplaced() {
        const QByteArray previous = R"({"version":1,"tasks":{"2026-3-5":[{"title":"kept","priority":"🔥"}]}})";
        writeFile(m_file, previous);
        writeFile(m_file + ".bak", "older");
        writeFile(m_file + ".bak.new", "left by a crash");
        AppStorage::reload();
        // The file's text before this save becomes the .bak. Neither "older" nor the text left in
        // .bak.new may end up there, and .bak.new itself has to be gone.
        QVERIFY(AppStorage::save(std::string("{\"version\": 1}")));
        QCOMPARE(readFile(m_file), QByteArray("{\"version\": 1}"));
        QCOMPARE(readFile(m_file + ".bak"), previous);
        QCOMPARE(filesIn(m_dir), QStringList({"notebook_data.json", "notebook_data.json.bak"}));
    }

    // Settings that are a list hold nothing to keep, so no document is written at all. The
    // transaction must not stay behind in a backup either, so both backup files go as well.
    void signOutWithoutSettingsLeavesNoDocument() {
        writeFile(m_file, R"({"version":1,"settings":[1],"transactions":[{}]})");
        writeFile(m_file + ".bak", "old");
        writeFile(m_file + ".bak.new", "older");
        AppStorage::reload();
        AppStorage::emptyKeepSettings();
        QCOMPARE(filesIn(m_dir), QStringList());
    }

    void backupAndClearKeepsABeforeLoginCopy_data() {
        QTest::addColumn<QString>("folder"); // APPDATA below the temporary folder
        QTest::newRow("usual") << "appdata";
        // The folder's own name contains ".json". The copy's name must come from changing the file
        // name alone; a replacement over the whole path would land in another folder.
        QTest::newRow("folder named .json") << "backup.json.d";
    }
    void backupAndClearKeepsABeforeLoginCopy() {
        QFETCH(QString, folder);
        m_env->set("APPDATA", (m_tmp->path() + "/" + folder).toUtf8());
        const QString dir = m_tmp->path() + "/" + folder + "/Tarnwick";
        // Reloaded twice: this one creates the folder that writeFile needs, the next one reads the
        // document written into it.
        AppStorage::reload();
        const QByteArray content = R"({"settings":{"isEnglish":false},"installments":[{}]})";
        writeFile(dir + "/notebook_data.json", content);
        AppStorage::reload();
        ScopedManualClock clock(LocalDateTime::fromEpochMicros(1767950123456789));
        AppStorage::backupAndClear();
        // "before-login" sorts ahead of "json". The exact list also shows that no .bak was left.
        QCOMPARE(filesIn(dir), QStringList({"notebook_data.before-login-1767950123456.json", "notebook_data.json"}));
        QCOMPARE(readFile(dir + "/notebook_data.before-login-1767950123456.json"), content);
        // The document had no version member. The emptied one is written with version 1 and with
        // the single setting that was there.
        QCOMPARE(readFile(dir + "/notebook_data.json"), QByteArray("{\n \"version\": 1,\n \"settings\": {\n"
                                                                   "  \"isEnglish\": false\n }\n}"));
    }

    void failedSaveKeepsTheOldDocument_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("disk full") << "fsize";
        QTest::newRow("temporary file cannot be made") << "tmp-dir";
    }
    void failedSaveKeepsTheOldDocument() {
        QFETCH(QString, how);
        NotebookData data = firstRunNotebook();
        QVERIFY(AppStorage::saveNotebook(data));
        const QByteArray old = readFile(m_file);
        const auto oldWritten = AppStorage::lastWritten();

        // Two hundred titles make the new text several thousand bytes longer than the old one, far
        // beyond the 100 bytes of room given below.
        for (int i = 0; i < 200; ++i)
            data.tasks["2026-3-5"].push_back(
                std::make_unique<TaskItem>("a long task title " + QString::number(i), "⭐"));
        data.touch();

        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that the storage can handle.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (how == "fsize") {
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again without special rights.
            struct rlimit small = saved;
            small.rlim_cur = rlim_t(old.size() + 100); // room for the old document, not for the new one
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        } else {
            // Puts a folder where the temporary file should go. With another folder inside it can
            // neither be opened for writing nor be removed by a plain delete.
            QVERIFY(QDir().mkpath(m_file + ".tmp/blocker"));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Save failed: "));
        const bool saved1 = AppStorage::saveNotebook(data);
        // The limit and the signal handler go back before any check. A failed QVERIFY returns at
        // once and would leave them in force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!saved1);
        QCOMPARE(readFile(m_file), old);
        // The remembered text must still be the one on disk. Were it the failed text, the next
        // save would find nothing to write.
        QCOMPARE(*AppStorage::lastWritten(), *oldWritten);
        QVERIFY(!QFileInfo::exists(m_file + ".bak"));
        if (how == "fsize")
            QVERIFY(!QFileInfo::exists(m_file + ".tmp")); // the partial file is removed

        // Space is back: the same, unchanged notebook is saved on the next attempt.
        QDir(m_file + ".tmp").removeRecursively();
        // There is no touch() since the failure, so this passes only if the failed save did not
        // record its revision as saved.
        QVERIFY(AppStorage::saveNotebook(data));
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));
        QCOMPARE(readFile(m_file + ".bak"), old);
    }

    void backgroundSavesWriteTheNewestTextAndRetryAfterAFailure() {
        NotebookData data = firstRunNotebook();
        // Changes handed over while saves run: the file ends with the newest text.
        for (int i = 0; i < 30; ++i) {
            // The notebook changes again while earlier saves may still be running. The file must
            // nevertheless end with the thirtieth text, not with one that finished late.
            data.tasks["2026-3-5"].push_back(std::make_unique<TaskItem>("task " + QString::number(i), "⭐"));
            data.touch();
            QVERIFY(AppStorage::saveNotebookInBackground(data));
        }
        AppStorage::waitForSaves();
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));
        QCOMPARE(*AppStorage::lastWritten(), notebook::toJson(data));

        // A failed background save leaves the file as it was, and the next save writes again, even when the
        // notebook did not change since.
        QVERIFY(QDir().mkpath(m_file + ".tmp/blocker"));
        data.paperTheme = 1;
        data.touch();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Save failed: "));
        // True means that the save was handed over. The failure happens afterwards and shows as
        // the warning and in the unchanged file, not in this result.
        QVERIFY(AppStorage::saveNotebookInBackground(data));
        AppStorage::waitForSaves();
        QVERIFY(!readFile(m_file).contains("\"paperTheme\": 1"));
        QDir(m_file + ".tmp").removeRecursively();
        QVERIFY(AppStorage::saveNotebookInBackground(data));
        AppStorage::waitForSaves();
        QCOMPARE(readFile(m_file), QByteArray::fromStdString(notebook::toJson(data)));

        // A save on the caller's thread comes after the background saves handed over before it.
        data.paperTheme = 2;
        data.touch();
        QVERIFY(AppStorage::saveNotebookInBackground(data));
        // The file holds this text as soon as the call returns. The wait and the second comparison
        // show that the save handed over just before cannot still arrive and overwrite it.
        QVERIFY(AppStorage::save(std::string("{\n \"version\": 1\n}")));
        QCOMPARE(readFile(m_file), QByteArray("{\n \"version\": 1\n}"));
        AppStorage::waitForSaves();
        QCOMPARE(readFile(m_file), QByteArray("{\n \"version\": 1\n}"));
    }

    void noDataFolderMeansNoFile() {
        writeFile(m_tmp->path() + "/plain-file", "x");
        // APPDATA names a plain file, so no folder can be made below it, whatever the rights of
        // the user.
        m_env->set("APPDATA", (m_tmp->path() + "/plain-file").toUtf8());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Storage init failed: "));
        AppStorage::reload();
        QVERIFY(!AppStorage::dataDir() && !AppStorage::file() && !AppStorage::syncFile());
        QVERIFY(!AppStorage::save(std::string("{}")));
        // Without a folder these two have nothing to work on and must simply return, while the
        // saves report false.
        AppStorage::keepDamagedCopy();
        AppStorage::emptyKeepSettings();
        QVERIFY(!AppStorage::saveNotebook(firstRunNotebook()));
    }

    void savedSettingsSurviveFailedLoad() {
        // A document whose accounts hold a number: parse succeeds, the load throws, the storage can set it aside.
        writeFile(m_file, R"({"settings":{"isEnglish":true,"paperTheme":1},"accounts":[5]})");
        AppStorage::reload();
        QVERIFY(AppStorage::savedEnglish());
        NotebookData data;
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, notebook::loadFrom(data, *AppStorage::loaded()));
        // The settings are read before the accounts, so the theme was already in the notebook when
        // the load threw.
        QCOMPARE(data.paperTheme, 1);
        AppStorage::keepDamagedCopy();
        QVERIFY(!AppStorage::loaded());
        // The document, which stays in place, and the damaged copy beside it.
        QCOMPARE(filesIn(m_dir).size(), 2);
    }

    // Reading ahead (start-up) gives the storage and the screen what reading at init gives: the same text, the
    // same records, the same failure with the same records read before it, the same handling of an unusable file.
    void readAheadGivesWhatReadingGives_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<bool>("usable");
        // The newline at the end is not part of what the encoder writes. The remembered text must
        // still contain it, since it is the file's text and not a fresh encoding.
        QTest::newRow("random notebook") << QByteArray::fromStdString(notebook::toJson(randomNotebook(11, 25))) + "\n"
                                         << true;
        QTest::newRow("large random notebook (read on several threads)")
            << QByteArray::fromStdString(notebook::toJson(randomNotebook(12, 7500))) << true;
        QTest::newRow("wrong type after the settings")
            << QByteArray(R"({"settings":{"isEnglish":true,"paperTheme":2},"tasks":{"2026-1-2":[{"title":"a"}]},)"
                          R"("accounts":[5]})")
            << true;
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"tasks\": {") << false;
        QTest::newRow("no file") << QByteArray() << false;
    }
    void readAheadGivesWhatReadingGives() {
        QFETCH(QByteArray, content);
        QFETCH(bool, usable);
        if (!content.isEmpty())
            writeFile(m_file, content);
        // A missing file is not usable either, but it is the ordinary first run and gives no
        // warning.
        if (!content.isEmpty() && !usable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Storage init failed: unusable document"));

        // The order matters: the reload takes over what was read ahead. Without the call in front
        // it reads the file itself.
        AppStorage::readAhead();
        AppStorage::reload();
        QCOMPARE(filesIn(m_dir).size(), content.isEmpty() ? 0 : usable ? 1 : 2); // an unusable one set aside
        QCOMPARE(AppStorage::loaded() != nullptr, usable);
        if (!usable)
            return;
        QCOMPARE(QByteArray::fromStdString(*AppStorage::lastWritten()), content);

        // The screen's load: records filled ahead (keeping the caller's language), then a load of its own.
        const auto load = [](NotebookData& data) -> std::string {
            // Set before each load, whatever the document says about the language, so that the
            // check further down can tell whether a load overwrote it.
            data.isEnglish = true;
            try {
                state_persistence::loadInto(data);
            } catch (const RecordTypeError& e) {
                return e.what();
            }
            return "";
        };
        NotebookData ahead;
        // The first load uses up the records filled ahead. The second finds none and reads the
        // document itself, so the two notebooks compare both ways.
        const std::string aheadError = load(ahead);
        QVERIFY(!AppStorage::takeReadAheadRecords(*AppStorage::loaded())); // taken once
        NotebookData read;
        const std::string readError = load(read);
        QCOMPARE(aheadError, readError);
        QCOMPARE(ahead.isEnglish, true);
        QCOMPARE(ahead.paperTheme, read.paperTheme);
        QCOMPARE(notebook::toJson(ahead), notebook::toJson(read));
    }

    void readAheadRecordsGoWithTheirDocument() {
        writeFile(m_file, QByteArray::fromStdString(notebook::toJson(randomNotebook(13, 5))));
        AppStorage::readAhead();
        AppStorage::reload();
        // The shared pointer keeps the old document alive past the reload. The call below gets a
        // valid object, and the new document cannot have the same address.
        const std::shared_ptr<const notebook::Document> first = AppStorage::loaded();
        AppStorage::reload(); // read again: the records filled ahead were the old document's
        QVERIFY(!AppStorage::takeReadAheadRecords(*first));
        QVERIFY(!AppStorage::takeReadAheadRecords(*AppStorage::loaded()));

        // Not taken by the first page: dropped when the start-up ends.
        AppStorage::readAhead();
        AppStorage::reload();
        AppStorage::endReadAhead();
        QVERIFY(!AppStorage::takeReadAheadRecords(*AppStorage::loaded()));
    }
};

// No windows are needed, so the tests run on a core application. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAppStorage)
#include "test_app_storage.moc"
