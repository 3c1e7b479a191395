// The pieces of the notebook frame under the offscreen platform.
#include "core/app_context.h"
#include "core/ui/approved_notebook_logo.h"
#include "core/ui/header_bar.h"
#include "core/ui/index_tabs.h"
#include "core/ui/line_icons.h"
#include "core/ui/notebook_body.h"
#include "core/ui/notebook_lines_painter.h"
#include "core/ui/page_turn.h"
#include "core/ui/paper_theme.h"
#include "core/ui/side_menu.h"
#include "core/ui/spiral_binding.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestFrameParts : public QObject {
    Q_OBJECT
private slots:
    // The assets folder as the engine context names it when the host loads the app (the logo is read once).
    void initTestCase() { AppContext::instance().assetsDir = qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/assets"; }

    void themeTableAndSwitchCycle() {
        QCOMPARE(paperTheme(0).page, QColor(0xFA, 0xF6, 0xEE));
        QCOMPARE(paperTheme(1).page, QColor(Qt::white));
        QCOMPARE(paperTheme(2).page, QColor(0x2E, 0x2A, 0x27));
        QCOMPARE(paperTheme(2).ink, QColor(0xED, 0xE7, 0xDC));
        QCOMPARE(paperTheme(2).header, QColor(0x1B, 0x19, 0x17));
        QCOMPARE(paperTheme(2).lines.alpha(), 31); // white at 12 %
        QVERIFY(paperTheme(2).dark && !paperTheme(0).dark && !paperTheme(1).dark);
        QCOMPARE(paperThemeName(2, true), QStringLiteral("Dark Mode"));
        QCOMPARE(paperThemeName(0, false), QStringLiteral("كريمي دافئ"));
        // Dark -> cream; white -> dark -> cream.
        QCOMPARE(nextThemeOnSwitch(2), 0);
        QCOMPARE(nextThemeOnSwitch(1), 2);
        QCOMPARE(nextThemeOnSwitch(nextThemeOnSwitch(1)), 0);
        QCOMPARE(nextThemeOnSwitch(0), 2);
    }

    void headerFollowsLanguageThemeAndClicks() {
        HeaderBar bar;
        bar.resize(1366, HeaderBar::barHeight);
        bar.setTheme(2);
        QVERIFY(bar.themeSwitch()->isDark());
        bar.setTheme(0);
        QVERIFY(!bar.themeSwitch()->isDark());
        QCOMPARE(bar.layoutDirection(), Qt::LeftToRight); // the frame never mirrors
        bar.setEnglish(false);
        QCOMPARE(bar.languagePill()->text(), QStringLiteral("EN"));
        QCOMPARE(bar.menuButton()->toolTip(), QStringLiteral("القائمة والإعدادات"));
        QCOMPARE(bar.layoutDirection(), Qt::LeftToRight);
        bar.setEnglish(true);
        QCOMPARE(bar.languagePill()->text(), QStringLiteral("عربي"));
        QCOMPARE(bar.maximizeButton()->toolTip(), QStringLiteral("Maximize"));
        bar.setMaximized(true);
        QCOMPARE(bar.maximizeButton()->toolTip(), QStringLiteral("Restore"));

        // Maximized, the button shows the restore icon in the theme's ink, and the bar looks as one whose colours
        // were all applied while maximized; back again as before.
        auto picture = [](HeaderBar& b) {
            b.setClockText(QStringLiteral("10:42"));
            return b.grab().toImage();
        };
        HeaderBar restored;
        restored.resize(1366, HeaderBar::barHeight);
        restored.setTheme(2);
        const QImage before = picture(restored);
        restored.setMaximized(true);
        HeaderBar maximized;
        maximized.resize(1366, HeaderBar::barHeight);
        maximized.setMaximized(true);
        maximized.setTheme(2);
        QCOMPARE(picture(restored), picture(maximized));
        QCOMPARE(restored.maximizeButton()->icon().pixmap(QSize(18, 18), 2.0).toImage(),
                 lineIconIcon(LineIcon::Restore, paperTheme(2).ink, 18).pixmap(QSize(18, 18), 2.0).toImage());
        QVERIFY(picture(restored) != before);
        restored.setMaximized(false);
        QCOMPARE(picture(restored), before);

        bar.show();
        QSignalSpy theme(&bar, &HeaderBar::themeToggled);
        QSignalSpy language(&bar, &HeaderBar::languageToggled);
        QSignalSpy menu(&bar, &HeaderBar::menuRequested);
        QTest::mouseClick(bar.themeSwitch(), Qt::LeftButton);
        QTest::mouseClick(bar.languagePill(), Qt::LeftButton);
        QTest::mouseClick(bar.menuButton(), Qt::LeftButton);
        QCOMPARE(theme.count(), 1);
        QCOMPARE(language.count(), 1);
        QCOMPARE(menu.count(), 1);
    }

    // The body keeps its background as bands along the edges (the sides drawn a few rows at a time, the last piece
    // shorter at these heights) and fills the plain middle: the picture is the one drawing of the whole background,
    // in every theme and after a resize.
    void notebookBackgroundInBands() {
        NotebookBody body;
        for (const QSize size : {QSize(700, 480), QSize(351, 203), QSize(1366, 841)}) {
            body.resize(size);
            for (int theme = 0; theme < 3; ++theme) {
                body.setTheme(paperTheme(theme));
                QImage painted(size, QImage::Format_ARGB32_Premultiplied);
                painted.fill(QColor(40, 90, 160));
                body.render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());

                QImage whole(size, QImage::Format_ARGB32_Premultiplied);
                whole.fill(Qt::transparent);
                {
                    QPainter p(&whole);
                    paintNotebookBackground(p, body.notebookRect(), paperTheme(theme));
                }
                QImage expected(size, QImage::Format_ARGB32_Premultiplied);
                expected.fill(QColor(40, 90, 160));
                QPainter(&expected).drawImage(0, 0, whole);
                QVERIFY2(painted == expected,
                         qPrintable(QString("theme %1 at %2x%3").arg(theme).arg(size.width()).arg(size.height())));
            }
        }
    }

    void spiralRings_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rings");
        QTest::newRow("700") << 700 << 20;
        QTest::newRow("680") << 680 << 20;
        QTest::newRow("679") << 679 << 19;
        QTest::newRow("33") << 33 << 0;
    }
    void spiralRings() {
        QFETCH(int, height);
        QFETCH(int, rings);
        SpiralBinding binding;
        binding.resize(binding.width(), height);
        QCOMPARE(binding.ringCount(), rings);
        const auto placed = SpiralGeometry::rings(height, SpiralGeometry::wireOverhang);
        QCOMPARE(placed.size(), rings);
        if (rings) {
            // Evenly spread, inside the strip, hole 8 px from the strip's right edge.
            QVERIFY(placed.first().centreY > 0 && placed.last().centreY < height);
            QCOMPARE(placed.first().holeCentre.x() + SpiralGeometry::holeDiameter / 2 + 8,
                     SpiralGeometry::wireOverhang + SpiralGeometry::stripWidth);
        }
        QCOMPARE(binding.width(), 52);
    }

    void ruledLines() {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            NotebookLinesPainter{QColor(Qt::red), 74, 40}.paint(p, image.size());
        }
        // Lines at 74, 114, 154; 194 is within 20 of the bottom and is not drawn.
        for (int y : {74, 114, 154})
            QCOMPARE(image.pixelColor(100, y), QColor(Qt::red));
        QCOMPARE(image.pixelColor(100, 194), QColor(Qt::white));
        QCOMPARE(image.pixelColor(10, 74), QColor(Qt::white)); // starts at x = 16
        const NotebookLinesPainter a{QColor(Qt::red), 74, 40};
        QVERIFY(!a.shouldRepaint(a));
        QVERIFY((NotebookLinesPainter{QColor(Qt::blue), 74, 40}).shouldRepaint(a));
    }

    void indexTabsAnimateTheirWidth() {
        IndexTabsColumn column;
        column.resize(50, 600);
        column.show();
        QCOMPARE(column.tab(0)->tabWidth(), IndexTab::selectedWidth);
        QCOMPARE(column.tab(1)->tabWidth(), IndexTab::restingWidth);
        QCOMPARE(column.tab(0)->height(), 145);
        QCOMPARE(column.tab(0)->title(), QStringLiteral("المفكرة"));
        column.setEnglish(true);
        QCOMPARE(column.tab(1)->title(), QStringLiteral("Wallet"));

        QSignalSpy chosen(&column, &IndexTabsColumn::tabChosen);
        QTest::mouseClick(column.tab(1), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toInt(), 1);
        column.setSelectedIndex(1);
        QTRY_VERIFY(column.tab(1)->tabWidth() > IndexTab::restingWidth);
        QTRY_COMPARE(column.tab(1)->tabWidth(), IndexTab::selectedWidth);
        QTRY_COMPARE(column.tab(0)->tabWidth(), IndexTab::restingWidth);
    }

    void pageTurnGeometry() {
        QCOMPARE(pageTurnAngleRadians(0, true), 0.35);
        QCOMPARE(pageTurnAngleRadians(0, false), -0.35);
        QCOMPARE(pageTurnAngleRadians(1, true), 0.0);
        QVERIFY(qFuzzyCompare(pageTurnAngleRadians(0.5, true), 0.175));
        const QSizeF size(1000, 600);
        QVERIFY(::pageTurnTransform(1, true, size).isIdentity());
        // Turned about the vertical centre line: the centre stays, the edges move toward it, one edge grows.
        for (bool forward : {true, false}) {
            const QTransform t = ::pageTurnTransform(0, forward, size);
            const QPointF centre = t.map(QPointF(500, 300));
            QVERIFY(qAbs(centre.x() - 500) < 1e-6 && qAbs(centre.y() - 300) < 1e-6);
            const QPointF left = t.map(QPointF(0, 0));
            const QPointF right = t.map(QPointF(1000, 0));
            const double leftHeight = t.map(QPointF(0, 600)).y() - left.y();
            const double rightHeight = t.map(QPointF(1000, 600)).y() - right.y();
            // Forward lifts the right edge toward the viewer (it grows), like turning to the next page;
            // the far edge shrinks and moves toward the centre.
            QVERIFY(forward ? rightHeight > 600 && leftHeight < 600 : leftHeight > 600 && rightHeight < 600);
            QVERIFY(forward ? left.x() > 0 : right.x() < 1000);
        }
    }

    // While turning, the widget is drawn flat (children included, over a transparent ground) and that picture
    // through the turn's transform, over what lies behind; a change inside the widget shows in the next frame;
    // once the turn ends it is drawn flat again. Compared as the window paints it (Qt 6.4's render() places a
    // widget with an effect at twice its offset).
    void pageTurnDrawsTheWidgetThroughTheTransform() {
        QWidget desk;
        desk.resize(420, 300);
        desk.setAutoFillBackground(true);
        desk.setPalette(QPalette(QColor(40, 90, 60)));
        QWidget page(&desk);
        page.setGeometry(30, 20, 360, 250);
        page.setAutoFillBackground(true);
        page.setPalette(QPalette(QColor(250, 246, 238)));
        QLabel text(QStringLiteral("Tuesday, 10 March"), &page);
        text.setGeometry(20, 30, 300, 40);
        auto* effect = new PageTurnEffect(&page);
        page.setGraphicsEffect(effect);
        desk.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desk));

        auto painted = [&] {
            desk.repaint();
            return desk.screen()->grabWindow(desk.winId()).toImage();
        };
        auto expected = [&](double t, bool forward) {
            effect->setEnabled(false);
            QImage flat(page.size(), QImage::Format_ARGB32_Premultiplied);
            flat.fill(Qt::transparent);
            page.render(&flat, QPoint(), QRegion(), QWidget::DrawChildren);
            page.hide();
            QImage frame = painted();
            page.show();
            effect->setEnabled(true);
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRect(page.geometry()); // the effect draws within the widget's own rectangle
            p.translate(page.pos());
            p.setTransform(pageTurnTransform(t, forward, QSizeF(page.size())), true);
            p.drawImage(0, 0, flat);
            return frame;
        };
        for (const auto& [t, forward] : {std::pair{0.0, true}, std::pair{0.4, false}, std::pair{0.9, true}}) {
            effect->setTurn(true, t, forward);
            QCOMPARE(painted(), expected(t, forward));
        }
        const QImage beforeChange = painted();
        text.setText(QStringLiteral("Wednesday, 11 March"));
        const QImage afterChange = painted();
        QVERIFY(afterChange != beforeChange);
        QCOMPARE(afterChange, expected(0.9, true));

        effect->setTurn(false, 1.0, true);
        effect->setEnabled(false);
        const QImage flatDesk = painted();
        effect->setEnabled(true);
        QCOMPARE(painted(), flatDesk);
    }

    void logoIsSquareAndRounded() {
        QVERIFY(!ApprovedNotebookLogo::image().isNull());
        const QImage logo = ApprovedNotebookLogo::rounded(100).toImage();
        QCOMPARE(logo.size(), QSize(100, 100));
        QCOMPARE(logo.pixelColor(1, 1).alpha(), 0);     // corner cut by the 22 px radius
        QCOMPARE(logo.pixelColor(50, 50).alpha(), 255); // filled
        QCOMPARE(logo.pixelColor(20, 3).alpha(), 255);  // just past the curve on the top edge
    }

    // The decoded image is not kept: the sizes drawn with the first one (those of the logos made), and sizes
    // drawn later from a new decoding, all show the picture and not the empty logo's fill, and a size drawn
    // again is the same.
    void logoSizesDrawnLaterShowThePicture() {
        const QImage image = ApprovedNotebookLogo::image().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        ApprovedNotebookLogo made(57);
        for (const int size : {41, 57, 73, 41}) {
            const QImage logo = ApprovedNotebookLogo::rounded(size).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(logo.size(), QSize(size, size));
            const QImage expected = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QColor got = logo.pixelColor(size / 2, size / 2), want = expected.pixelColor(size / 2, size / 2);
            QVERIFY2(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                             std::abs(got.blue() - want.blue()) <
                         40,
                     qPrintable(QStringLiteral("size %1: %2 against %3").arg(size).arg(got.name(), want.name())));
        }
        QCOMPARE(ApprovedNotebookLogo::rounded(57).toImage(), ApprovedNotebookLogo::rounded(57).toImage());
    }

    // A logo made after the first drawing (the side menu's, made when the menu first opens) but announced before it
    // is drawn with the others from the decoding made ahead: a file that changed meanwhile is not read again.
    void logoAnnouncedEarlyDrawnFromTheFirstDecoding() {
        QTemporaryDir assets;
        QVERIFY(assets.isValid());
        QVERIFY(QDir(assets.path()).mkpath(QStringLiteral("images")));
        const QString file = assets.filePath(QStringLiteral("images/logo.png"));
        auto writeLogo = [&file](const QColor& colour) {
            QImage picture(64, 64, QImage::Format_ARGB32);
            picture.fill(colour);
            QFile::remove(file);
            return picture.save(file);
        };
        const QString before = AppContext::instance().assetsDir;
        AppContext::instance().assetsDir = assets.path();
        QVERIFY(writeLogo(Qt::red));
        ApprovedNotebookLogo::startLoading();
        ApprovedNotebookLogo::willShow(31);
        ApprovedNotebookLogo made(29);
        QCOMPARE(ApprovedNotebookLogo::rounded(29).toImage().pixelColor(14, 14), QColor(Qt::red));
        QVERIFY(writeLogo(Qt::blue));
        QCOMPARE(ApprovedNotebookLogo::rounded(31).toImage().pixelColor(15, 15), QColor(Qt::red));
        // A size nobody announced is drawn later from the file as it is then.
        QCOMPARE(ApprovedNotebookLogo::rounded(33).toImage().pixelColor(16, 16), QColor(Qt::blue));
        AppContext::instance().assetsDir = before;
    }

    void sideMenuEntries_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("Arabic, local") << false << false
                                       << QStringList{
                                              "المفكرة (المهام والمواعيد)",  "المحفظة والحسابات", "Switch to English",
                                              "الإعدادات والذكاء الاصطناعي", "إنشاء حساب",        "تسجيل الدخول",
                                              "إغلاق البرنامج نهائياً"};
        QTest::newRow("English, signed in") << true << true
                                            << QStringList{"Planner (Tasks & Schedule)",
                                                           "Wallet & Accounts",
                                                           "التبديل إلى العربية",
                                                           "Settings & AI",
                                                           "My account",
                                                           "Trash",
                                                           "Sign out",
                                                           "Quit completely"};
    }
    void sideMenuEntries() {
        QFETCH(bool, english);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, titles);
        QWidget screen;
        screen.resize(1000, 700);
        SideMenu menu(&screen);
        menu.setEnglish(english);
        if (signedIn)
            menu.setAccount(SideMenu::Account{QStringLiteral("Mona"), QStringLiteral("mona")});
        QCoreApplication::processEvents();
        QCOMPARE(menu.entryTitles(), titles);
        QCOMPARE(menu.layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);

        screen.show();
        menu.open();
        QVERIFY(menu.isOpen());
        QSignalSpy chosen(&menu, &SideMenu::entryChosen);
        menu.choose(SideMenu::Entry::Quit); // quitting does not close the menu first
        QVERIFY(menu.isOpen());
        menu.choose(SideMenu::Entry::Wallet);
        QVERIFY(!menu.isOpen());
        QCOMPARE(chosen.count(), 2);
        QTRY_VERIFY(!menu.isVisible());
        // A tap outside the panel closes it.
        menu.open();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(900, 300));
        QVERIFY(!menu.isOpen());
    }

    // The menu's rows are made when it opens, not with the screen, whose first frame never shows them: what
    // changed while it was closed shows when it opens, what changes while it is open shows at once.
    void sideMenuRowsMadeWhenShown() {
        QWidget screen;
        screen.resize(1000, 700);
        SideMenu menu(&screen);
        screen.show();
        auto shownTitles = [&menu] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // rows replaced are gone
            QStringList titles;
            for (const QLabel* label : menu.findChildren<QLabel*>(QStringLiteral("entryTitle")))
                titles << label->text();
            return titles;
        };
        auto accountName = [&menu] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QLabel* name = menu.findChild<QLabel*>(QStringLiteral("accountName"));
            return name ? name->text() : QString();
        };
        QVERIFY(shownTitles().isEmpty());
        menu.setEnglish(true);
        menu.setAccount(SideMenu::Account{QStringLiteral("Mona"), QStringLiteral("mona")});
        QVERIFY(shownTitles().isEmpty());

        menu.open();
        QCOMPARE(shownTitles().size(), 8);
        QCOMPARE(shownTitles().first(), QStringLiteral("Planner (Tasks & Schedule)"));
        QCOMPARE(accountName(), QStringLiteral("Mona"));
        menu.setEnglish(false);
        QCOMPARE(shownTitles().first(), QStringLiteral("المفكرة (المهام والمواعيد)"));
        QCOMPARE(menu.layoutDirection(), Qt::RightToLeft);

        menu.close(false);
        menu.setAccount(std::nullopt);
        QCOMPARE(menu.layoutDirection(), Qt::RightToLeft); // the direction follows at once; the rows wait
        QCOMPARE(accountName(), QStringLiteral("Mona"));
        menu.open();
        QCOMPARE(accountName(), QStringLiteral("بدون حساب"));
        QCOMPARE(shownTitles(), menu.entryTitles());
        QCOMPARE(shownTitles().size(), 7);
    }
};

QTEST_MAIN(TestFrameParts)
#include "test_frame_parts.moc"
