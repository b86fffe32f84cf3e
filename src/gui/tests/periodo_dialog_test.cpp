#include "gui/periodo_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "qt_test_app.h"
#include "text_ink.h"

using gui_test::child;

namespace {

rt::Date d(int day, int month, int year) {
    return rt::Date::fromYmd(year, month, day);
}

// A shown, active dialog, so that focus moves as it would for a user.
struct Shown {
    gui::PeriodoDialog dialog;
    QLineEdit* initial;
    QLineEdit* final;
    QPushButton* ok;
    Shown(rt::Date a, rt::Date b) : dialog(a, b) {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        initial = child<QLineEdit>(&dialog, "edit101");
        final = child<QLineEdit>(&dialog, "edit102");
        ok = child<QPushButton>(&dialog, "button201");
    }
    void retype(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->home(false);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
};

TEST(PeriodoDialog, ClosedAtOnceByOkKeepsBothDates) {
    Shown s(d(1, 3, 2024), d(31, 3, 2024));
    EXPECT_EQ(s.dialog.windowTitle(), QStringLiteral("Período"));
    EXPECT_EQ(s.initial->displayText(), QStringLiteral("01/03/2024"));
    QTest::mouseClick(s.ok, Qt::LeftButton);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.initial(), d(1, 3, 2024));
    EXPECT_EQ(s.dialog.final(), d(31, 3, 2024));
}

TEST(PeriodoDialog, EnterMovesToTheNextControlAndTwoDigitYearsFollowTheEpoch) {
    Shown s{rt::Date(), rt::Date()};
    EXPECT_TRUE(s.initial->hasFocus());
    EXPECT_EQ(s.initial->displayText(), QStringLiteral("  /  /    "));
    QTest::keyClicks(s.initial, QStringLiteral("050659"));
    QTest::keyClick(s.initial, Qt::Key_Return);
    EXPECT_TRUE(s.final->hasFocus());
    QTest::keyClicks(s.final, QStringLiteral("070859"));  // 2059: the epoch's last year
    QTest::keyClick(s.final, Qt::Key_Enter);
    EXPECT_TRUE(s.ok->hasFocus());
    EXPECT_TRUE(s.dialog.isVisible());  // Enter moved on; it did not close the dialog
    QTest::keyClick(s.ok, Qt::Key_Return);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.initial(), d(5, 6, 2059));
    EXPECT_EQ(s.dialog.final(), d(7, 8, 2059));
}

TEST(PeriodoDialog, FinalEditCannotBeLeftWhileItPrecedesTheInitialDate) {
    struct Case {
        const char* name;
        const char* finalText;  // typed over the final date
    };
    const Case cases[] = {
        {"earlier date", "28022024"}, {"empty date", ""}, {"not a date", "31022024"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown s(d(1, 3, 2024), d(31, 3, 2024));
        s.retype(s.final, c.finalText);
        QTest::keyClick(s.final, Qt::Key_Tab);
        EXPECT_TRUE(s.final->hasFocus());
        QTest::keyClick(s.final, Qt::Key_Return);
        EXPECT_TRUE(s.final->hasFocus());
        QTest::mouseClick(s.initial, Qt::LeftButton);
        EXPECT_TRUE(s.final->hasFocus());
        QTest::mouseClick(s.ok, Qt::LeftButton);  // does nothing
        EXPECT_TRUE(s.dialog.isVisible());
        EXPECT_TRUE(s.final->hasFocus());
        // Corrected, it lets go; the period is then taken.
        s.retype(s.final, "01032024");
        QTest::keyClick(s.final, Qt::Key_Tab);
        EXPECT_TRUE(s.ok->hasFocus());
        QTest::keyClick(s.ok, Qt::Key_Space);
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.final(), d(1, 3, 2024));
    }
}

TEST(PeriodoDialog, InitialDateChangedAfterwardsGivesAnInvertedPeriod) {
    Shown s(d(1, 3, 2024), d(31, 3, 2024));
    s.retype(s.final, "15022024");
    QTest::keyClick(s.final, Qt::Key_Tab);
    ASSERT_TRUE(s.final->hasFocus());
    s.retype(s.final, "20032024");
    QTest::keyClick(s.final, Qt::Key_Tab);
    ASSERT_TRUE(s.ok->hasFocus());
    s.retype(s.initial, "10042024");  // later than the final date: no test here
    QTest::keyClick(s.initial, Qt::Key_Tab);
    EXPECT_TRUE(s.final->hasFocus());
    QTest::mouseClick(s.ok, Qt::LeftButton);
    // The final edit is now being left with a date before the initial one: it keeps the focus.
    EXPECT_TRUE(s.dialog.isVisible());
    s.initial->setFocus();  // programmatic moves are refused the same way
    EXPECT_TRUE(s.final->hasFocus());
}

TEST(PeriodoDialog, OkFromTheInitialEditClosesWithAnInvertedPeriod) {
    Shown s(d(1, 3, 2024), d(31, 3, 2024));
    s.retype(s.initial, "10042024");
    QTest::mouseClick(s.ok, Qt::LeftButton);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.initial(), d(10, 4, 2024));
    EXPECT_EQ(s.dialog.final(), d(31, 3, 2024));
}

TEST(PeriodoDialog, EscClosesAndKeepsWhatTheEditsPassed) {
    Shown s(d(1, 3, 2024), d(31, 3, 2024));
    s.retype(s.initial, "02032024");
    QTest::keyClick(s.initial, Qt::Key_Tab);
    s.retype(s.final, "01012024");  // precedes: never passed
    QTest::keyClick(s.final, Qt::Key_Escape);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.initial(), d(2, 3, 2024));
    EXPECT_EQ(s.dialog.final(), d(31, 3, 2024));
}

TEST(PeriodoDialog, LayoutFollowsTheTemplateInDialogUnits) {
    Shown s{rt::Date(), rt::Date()};
    EXPECT_EQ(s.dialog.size(), QSize(198, 140));  // 132 x 86 units
    // 64, 17, 51 x 12 units; an edit keeps its middle and may grow to hold a whole line.
    const QRect initial = s.initial->geometry();
    EXPECT_EQ(initial.x(), 96);
    EXPECT_EQ(initial.width(), 77);
    EXPECT_GE(initial.height(), 19);
    EXPECT_LE(std::abs(initial.center().y() - QRect(96, 28, 77, 19).center().y()), 1);
    EXPECT_EQ(s.ok->geometry().topLeft(), QPoint(71, 107));
    EXPECT_EQ(s.ok->accessibleName(), QStringLiteral("OK"));
    EXPECT_TRUE(s.ok->text().isEmpty());
}

// The dates are read whole: each edit holds a line of its font in its frame and draws a date
// pixel for pixel as an edit with room to spare does, whatever font the desktop gives other
// windows.
TEST(PeriodoDialog, DatesAreDrawnWhole) {
    gui_test::underDesktopFonts([](const QFont& font) {
        SCOPED_TRACE(font.pointSize());
        Shown s(d(28, 9, 2024), d(30, 9, 2099));
        for (QLineEdit* edit : {s.initial, s.final}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            EXPECT_GE(edit->height(), edit->minimumSizeHint().height());
            const QString text = edit->displayText();
            const QImage ink = gui_test::inkOf(edit, text);
            const QImage roomy = gui_test::roomyInk(edit, text);
            EXPECT_EQ(ink.size(), roomy.size()) << "the date is cut";
            EXPECT_TRUE(ink == roomy) << "the date is drawn otherwise than with room";
        }
        QTest::keyClick(&s.dialog, Qt::Key_Escape);
    });
}

}  // namespace
