// The account form's rules without widgets: the local checks, the username filter, the setup key and QR
// helpers, the profile preview, the trash rows and every row of the error table.

#include "account/account_rules.h"
#include "account/trash_rows.h"
#include "sync/auth_error_text.h"

#include <QTest>

#include <ctime>

using account::localAccountProblem;

namespace {

// Reduces a check to one word that a table row can hold: "ok" for no problem, otherwise its error
// code. A problem must also have status 400 and an empty body, or the row fails with "malformed",
// so each refused row tests the shape of the problem as well as its code.
QString problemCode(const QString& username, const QString& displayName) {
    const auto problem = localAccountProblem(username, displayName);
    if (!problem)
        return QStringLiteral("ok");
    if (problem->status() != 400 || !problem->body().empty())
        return QStringLiteral("malformed");
    return QString::fromStdString(problem->error());
}

// Wraps an API error as the exception pointer that authErrorText takes. `body` is JSON text and
// must parse: "{}" stands for an answer without details, while fields such as "left" or "minutes"
// supply the numbers shown in the message.
std::exception_ptr apiError(int status, const char* code, const char* body) {
    return std::make_exception_ptr(ApiException(status, code, Json::parse(body)));
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in order. A slot with a partner ending in
// _data runs once for each row that the partner adds, and QFETCH reads the columns by the names
// given there.
class TestAccountRules : public QObject {
    Q_OBJECT
private slots:
    // Dates of deletion are shown in local time: the tests run three hours east of UTC.
    void initTestCase() {
        // tzset makes the C library read the changed TZ. This zone has no daylight saving, so the
        // expected dates hold all year round.
        qputenv("TZ", "Asia/Riyadh");
        tzset();
    }

    // Each row varies one field and keeps the other valid, so the expected code can come from one
    // rule only; the last row breaks both on purpose. The rows around 20 and 40 characters pin the
    // upper limits from both sides.
    void localChecks_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("expected");
        // Outer spaces, one leading at-sign and capitals are all accepted in what the user types.
        QTest::newRow("at-sign and capitals") << " @Reader_99 "
                                              << "Abu Nadwan"
                                              << "ok";
        QTest::newRow("dots inside") << "a.b_c.d"
                                     << "Ab"
                                     << "ok";
        QTest::newRow("twenty characters") << QString(20, 'x') << "Ab"
                                           << "ok";
        QTest::newRow("twenty-one characters") << QString(21, 'x') << "Ab"
                                               << "bad_username";
        QTest::newRow("two characters") << "ab"
                                        << "Ab"
                                        << "bad_username";
        // In this and the next two rows only the position of the dot is wrong: length and
        // characters are fine, and "a.b_c.d" above shows that single dots inside are allowed.
        QTest::newRow("starts with a dot") << ".abc"
                                           << "Ab"
                                           << "bad_username";
        QTest::newRow("two dots in a row") << "a..bc"
                                           << "Ab"
                                           << "bad_username";
        QTest::newRow("ends with a dot") << "abc."
                                         << "Ab"
                                         << "bad_username";
        QTest::newRow("hyphen") << "ab-cd"
                                << "Ab"
                                << "bad_username";
        // Only one at-sign is forgiven. The text is five characters long, so its length is not
        // what fails.
        QTest::newRow("two at-signs") << "@@abc"
                                      << "Ab"
                                      << "bad_username";
        // Four letters are within the length limits, so this row fails on the alphabet alone.
        QTest::newRow("Arabic letters") << "قارئ"
                                        << "Ab"
                                        << "bad_username";
        // Five characters as typed, but one once the outer spaces are gone, which is below the
        // minimum of two.
        QTest::newRow("one letter with spaces") << "reader"
                                                << "  A  "
                                                << "bad_name";
        QTest::newRow("two letters with a space") << "reader"
                                                  << "A B"
                                                  << "ok";
        QTest::newRow("empty name") << "reader"
                                    << ""
                                    << "bad_name";
        // 52 characters as typed, over the limit of 40, but the name counts as "A B" with 3 once
        // the 50 spaces fold into one.
        QTest::newRow("runs of spaces fold") << "reader" << QString("A") + QString(50, ' ') + "B"
                                             << "ok";
        // This letter takes two bytes in UTF-8, so the name is 80 bytes long: a limit counted in
        // bytes would refuse it.
        QTest::newRow("forty characters") << "reader" << QString(40, QChar(0x0628)) << "ok";
        QTest::newRow("forty-one characters") << "reader" << QString(41, 'n') << "bad_name";
        // Code points, not UTF-16 units: 40 emoji are 80 units but a valid name.
        QTest::newRow("forty emoji") << "reader" << QString("😀").repeated(40) << "ok";
        // Both fields are wrong here, and the username's code must win.
        QTest::newRow("the username is checked first") << "x"
                                                       << ""
                                                       << "bad_username";
    }
    void localChecks() {
        QFETCH(QString, username);
        QFETCH(QString, displayName);
        QFETCH(QString, expected);
        QCOMPARE(problemCode(username, displayName), expected);
    }

    // The hyphen, the space, the Arabic letter and the exclamation mark drop out and the rest
    // closes up. The at-sign stays, since the form accepts a name typed with it.
    void usernameFilterKeepsOnlyAllowedCharacters() {
        QCOMPARE(account::keepUsernameCharacters("@Reader-99 ب_x.y!"), QStringLiteral("@Reader99_x.y"));
        QVERIFY(!account::isUsernameCharacter('-') && !account::isUsernameCharacter(' '));
        QVERIFY(account::isUsernameCharacter('@') && account::isUsernameCharacter('Z'));
    }

    // Grouping puts a space after every four characters but none at the end: 32 characters make
    // eight groups, and six make "ABCD EF" with a short last group.
    void setupKeyAndQr() {
        QCOMPARE(account::groupedSetupKey("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"),
                 QStringLiteral("JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP"));
        QCOMPARE(account::groupedSetupKey("ABCDEF"), QStringLiteral("ABCD EF"));
        QCOMPARE(account::groupedSetupKey(""), QString());
        QCOMPARE(account::dataUrlBytes("data:image/png;base64,aGVsbG8="), QByteArray("hello"));
        QCOMPARE(account::dataUrlBytes("aGVsbG8="), QByteArray("hello"));     // no comma: all of it
        QCOMPARE(account::dataUrlBytes("data:x,a,b,aGk="), QByteArray("hi")); // the last comma counts
        // Text without a single base64 character gives an empty array instead of an error.
        QCOMPARE(account::dataUrlBytes("data:image/png;base64,**"), QByteArray());
    }

    void profilePreview() {
        QCOMPARE(account::profilePreviewName("  Layla ", "layla_1", false), QStringLiteral("Layla"));
        // U+2066 and U+2069 isolate the username as left-to-right text, so its at-sign and
        // brackets keep their places beside an Arabic name or in a right-to-left line.
        QCOMPARE(account::profilePreviewName("Layla", "layla_1", true), QStringLiteral("Layla \u2066(@layla_1)\u2069"));
        // A name that is blank after trimming shows an ellipsis, with or without the username
        // behind it.
        QCOMPARE(account::profilePreviewName("   ", "layla_1", false), QStringLiteral("…"));
        QCOMPARE(account::profilePreviewName("", "layla_1", true), QStringLiteral("… \u2066(@layla_1)\u2069"));
    }

    void trashRows_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // 08:30 UTC is 11:30 local time, so the day stays the same. Dates read day/month/year
        // without leading zeros, and a finished task gets the check mark after its title.
        QTest::newRow("task by the user")
            << QByteArray(R"({"id":"t_1","kind":"task","data":{"title":"Bread","isDone":true},
                "deletedAt":"2026-01-09T08:30:00Z","deletedBy":"user"})")
            << "📝 Bread ✅"
            << "9/1/2026";
        // 23:30 UTC plus three hours is 02:30 on 10 January, so a date taken straight from the UTC
        // text would fail this row.
        QTest::newRow("deleted by the assistant, late evening UTC is the next local day")
            << QByteArray(R"({"id":"t_2","kind":"task","data":{"title":"Gym"},
                "deletedAt":"2026-01-09T23:30:00Z","deletedBy":"ai"})")
            << "📝 Gym"
            << "10/1/2026  •  🤖 Deleted by your AI";
        // When the date cannot be read, both it and the separator are left out and only the
        // assistant's note remains.
        QTest::newRow("unreadable date, assistant")
            << QByteArray(
                   R"({"id":"t_3","kind":"task","data":{"title":"Gym"},"deletedAt":"yesterday","deletedBy":"ai"})")
            << "📝 Gym"
            << "🤖 Deleted by your AI";
        // Null data gives the general title, and with no date or deleter in the item the detail is
        // empty.
        QTest::newRow("no data") << QByteArray(R"({"id":"a_1","kind":"appointment","data":null})") << "🗑️ Deleted"
                                 << "";
    }
    void trashRows() {
        QFETCH(QByteArray, item);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const account::TrashRow row = account::trashRow(Json::parse(item.toStdString()), true);
        QCOMPARE(row.title, title);
        QCOMPARE(row.detail, detail);
    }

    // The table carries only an index; the exceptions themselves wait in errors_. The list of
    // errors and the row calls below must keep the same order and length, because they are paired
    // by position alone.
    void errorTable_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("arabic");
        QTest::addColumn<QString>("english");
        const std::vector<std::exception_ptr> errors = {
            std::make_exception_ptr(OfflineException()),
            apiError(400, "bad_username", "{}"),
            apiError(400, "bad_name", "{}"),
            apiError(409, "username_taken", "{}"),
            apiError(403, "wrong_code", R"({"left":2})"),
            apiError(403, "wrong_code", "{}"),
            apiError(409, "code_used", "{}"),
            apiError(423, "locked", R"({"minutes":7})"),
            apiError(423, "locked", "{}"),
            apiError(404, "no_account", "{}"),
            apiError(410, "signup_expired", "{}"),
            apiError(429, "too_many", "{}"),
            apiError(500, "server_error", "{}"),
            std::make_exception_ptr(std::runtime_error("bad json")),
        };
        // Qt calls errorTable after this function has returned, so the exceptions must be kept in
        // the object and not in the local vector.
        errors_ = errors;
        int i = 0;
        // Takes the next index on each call: "offline" gets 0, "bad_username" 1. An entry added to
        // only one of the two lists shifts the pairs after it.
        auto row = [&](const char* name, const char* ar, const char* en) {
            QTest::newRow(name) << i++ << QString::fromUtf8(ar) << QString::fromUtf8(en);
        };
        row("offline", "تعذّر الاتصال بالخادم. تحقق من الإنترنت ثم حاول مرة أخرى.",
            "Could not reach the server. Check the internet and try again.");
        row("bad_username", "اسم المستخدم غير صالح: من 3 إلى 20 حرفاً إنجليزياً أو رقماً أو _ أو . (بلا مسافات).",
            "Invalid username: 3-20 English letters, digits, _ or . (no spaces).");
        row("bad_name", "اكتب اسماً ظاهراً من حرفين إلى 40 حرفاً.", "Type a display name of 2 to 40 characters.");
        row("username_taken", "اسم المستخدم هذا محجوز. اختر اسماً آخر، أو استخدم «تسجيل الدخول» إن كان حسابك.",
            "That username is taken. Choose another, or use \"Sign in\" if it is yours.");
        // The number comes from "left" in the body; the next row has no such field, and the
        // sentence about tries disappears.
        row("wrong_code with left", "الرمز غير صحيح. بقيت 2 محاولات.", "Wrong code. 2 tries left.");
        row("wrong_code", "الرمز غير صحيح.", "Wrong code.");
        row("code_used", "هذا الرمز استُخدم للتو. انتظر الرمز التالي في التطبيق.",
            "That code was just used. Wait for the next code in the app.");
        row("locked with minutes", "محاولات خاطئة كثيرة. حاول مرة أخرى بعد 7 دقيقة.",
            "Too many wrong codes. Try again in 7 minutes.");
        // Without "minutes" in the body the text falls back to 15.
        row("locked", "محاولات خاطئة كثيرة. حاول مرة أخرى بعد 15 دقيقة.",
            "Too many wrong codes. Try again in 15 minutes.");
        row("no_account", "لا يوجد حساب بهذا الاسم. تأكد من اسم المستخدم أو أنشئ حساباً جديداً.",
            "No account with this username. Check it or create one.");
        row("signup_expired", "انتهت مهلة التسجيل. ابدأ من جديد.", "Sign-up timed out. Please start again.");
        row("too_many", "محاولات كثيرة. انتظر قليلاً ثم حاول مرة أخرى.", "Too many attempts. Please wait a little.");
        // A code without a text of its own and an exception that is no API error, in the next row,
        // both end in the same general message.
        row("other code", "حدث خطأ، حاول مرة أخرى.", "Something went wrong, please try again.");
        row("other failure", "حدث خطأ، حاول مرة أخرى.", "Something went wrong, please try again.");
    }
    // The second argument of authErrorText picks the language: false gives Arabic, true English.
    void errorTable() {
        QFETCH(int, row);
        QFETCH(QString, arabic);
        QFETCH(QString, english);
        QCOMPARE(authErrorText(errors_.at(row), false), arabic);
        QCOMPARE(authErrorText(errors_.at(row), true), english);
    }

    // A problem found on the device can be wrapped like a server error and gives the same text as
    // the bad_username row above. The display name is valid, so the one-letter username is what
    // fails.
    void localProblemsReadLikeTheServers() {
        const auto problem = localAccountProblem("a", "Ab");
        QVERIFY(problem);
        QCOMPARE(authErrorText(std::make_exception_ptr(*problem), true),
                 QStringLiteral("Invalid username: 3-20 English letters, digits, _ or . (no spaces)."));
    }

private:
    // Filled by errorTable_data and indexed by the `row` column in errorTable.
    std::vector<std::exception_ptr> errors_;
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "test_account_rules.moc"
