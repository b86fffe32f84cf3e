#include "gui/dlg_get_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "qt_test_app.h"
#include "text_ink.h"

using gui_test::child;
using gui_test::inkOf;
using gui_test::roomyInk;

namespace {

TEST(DlgGetDialog, GeometryFollowsPromptAndValue) {
    struct Case {
        const char* prompt;
        const char* value;
        const char* picture;
        const char* shownPrompt;
        int width;      // (4 + N) x 7.9, fractions dropped
        int editWidth;  // (1 + formatted length) x 3.5: the least the edit gets
    };
    const Case cases[] = {
        {"Letra do Pen-Drive (USB)", "D", "!", "Letra do Pen-Drive (USB):", 221, 7},
        {"E-mail do escritório contábil:", "", "", "E-mail do escritório contábil:", 268, 3},
        // A long value sets N; the prompt's blanks around it do not count.
        {"  Nome  ", "0123456789012345678901234567890123456789", "", "  Nome  :", 347, 143},
        {"Seu endereço de e-mail", "x", "XXXXXXXXXX", "Seu endereço de e-mail:", 205, 38},
        // N and the prompt's width count the line break; each line after the first adds a line
        // of the font to the prompt and the dialog and moves the edit and the button down.
        {"1=Data de emissão\r\n2=Data de vencimento", " ", "9",
         "1=Data de emissão\n2=Data de vencimento:", 339, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        gui::DlgGetDialog dialog(QStringLiteral("Confirme"), QString::fromUtf8(c.prompt),
                                 QString::fromUtf8(c.value), QString::fromLatin1(c.picture), false);
        dialog.show();
        const QString shown = QString::fromUtf8(c.shownPrompt);
        const int extra =
            int(shown.count(QLatin1Char('\n'))) * QFontMetrics(dialog.font()).lineSpacing();
        const int promptLength =
            int(gui::DlgGetDialog::promptWithColon(QString::fromUtf8(c.prompt)).size());
        // The edit is as high as a line of its font in its frame; the button and the dialog's
        // bottom move down by what it grows past 12.
        auto* edit = child<QLineEdit>(&dialog, "value");
        const int grown = std::max(0, edit->minimumSizeHint().height() - 12);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirme"));
        EXPECT_EQ(dialog.size(), QSize(c.width, 135 + extra + grown));
        auto* prompt = child<QLabel>(&dialog, "prompt");
        EXPECT_EQ(prompt->text(), shown);
        EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
        EXPECT_EQ(prompt->geometry(), QRect(12, 11, 6 * promptLength - 4, 15 + extra));
        EXPECT_EQ(edit->pos(), QPoint(12, 26 + extra));
        EXPECT_EQ(edit->height(), 12 + grown);
        EXPECT_GE(edit->width(), c.editWidth);
        EXPECT_LE(edit->geometry().right(), dialog.width() - 12);
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        auto* ok = child<QPushButton>(&dialog, "ok");
        EXPECT_EQ(ok->geometry(), QRect(12, 46 + extra + grown, 30, 13));
        EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    }
}

TEST(DlgGetDialog, NumberIsRightAlignedAndCountsOneForN) {
    gui::DlgGetDialog dialog(QStringLiteral("Confirme"),
                             QStringLiteral("Código da KRIX no sistema Mastermaq"), 7.0,
                             QStringLiteral("999"), false);
    dialog.show();
    EXPECT_EQ(dialog.width(), int((4 + 35) * 7.9));
    auto* edit = child<QLineEdit>(&dialog, "value");
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_GE(edit->width(), 14);  // (1 + 3) x 3.5 at least
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("4a2x7"));  // only digits go in, three of them
    EXPECT_EQ(edit->text(), QStringLiteral("427"));
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(dialog.number(), 427.0);
}

TEST(DlgGetDialog, NumberIsShownByItsPicture) {
    struct Case {
        double value;
        const char* picture;
        const char* shown;
    };
    const Case cases[] = {{7, "999", "7"},
                          {7.5, "", "7.5"},
                          {12, "", "12"},
                          {3.14159, "99.99", "3.14"},
                          {-2, "999", "-2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        gui::DlgGetDialog dialog(QStringLiteral("t"), QStringLiteral("p"), c.value,
                                 QString::fromLatin1(c.picture), false);
        EXPECT_EQ(child<QLineEdit>(&dialog, "value")->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(dialog.number(), QString::fromLatin1(c.shown).toDouble());
    }
}

TEST(DlgGetDialog, PictureShapesWhatIsTyped) {
    struct Case {
        const char* value;
        const char* picture;
        const char* typed;
        const char* result;  // padded to the buffer's length
    };
    const Case cases[] = {
        {"D", "!", "e", "E"},                 // one capital letter
        {" ", "9", "x2", "2"},                // digits only
        {"ab", "XX", "?z", "?z"},             // anything
        {"    ", "!X!X", "abcd", "AbCd"},     // per position
        {"    ", "@! XXXX", "abcd", "ABCD"},  // the upper-case function
        {"      ", "", "a", "a     "},        // the caller's length is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        gui::DlgGetDialog dialog(QStringLiteral("t"), QStringLiteral("p"),
                                 QString::fromUtf8(c.value), QString::fromUtf8(c.picture), false);
        dialog.show();
        auto* edit = child<QLineEdit>(&dialog, "value");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.text(), QString::fromUtf8(c.result));
    }
}

TEST(DlgGetDialog, NumberPictureKeepsToItsDecimals) {
    struct Case {
        const char* picture;
        const char* typed;
        double result;
    };
    const Case cases[] = {
        {"999", "1.5", 15},          // no point in the picture: whole numbers only
        {"999", "-12", -12},         // the leading minus still goes in
        {"99.99", "3.14159", 3.14},  // no more decimals than the picture shows
        {"99.99", "1.2.3", 1.23},    // one point only
        {"99.99", "123.4", 12.4},    // nor more places before it
        {"", "2.75", 2.75},          // without a picture any number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
        gui::DlgGetDialog dialog(QStringLiteral("t"), QStringLiteral("p"), 0.0,
                                 QString::fromLatin1(c.picture), false);
        dialog.show();
        auto* edit = child<QLineEdit>(&dialog, "value");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(dialog.number(), c.result);
    }
}

TEST(DlgGetDialog, PasswordIsMaskedAndEnterMovesOn) {
    gui::DlgGetDialog dialog(QStringLiteral("Senha"), QStringLiteral("Senha"),
                             QStringLiteral("      "), QString(), true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* edit = child<QLineEdit>(&dialog, "value");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_NE(edit->displayText(), QStringLiteral("abc"));
    EXPECT_EQ(edit->displayText().size(), 3);  // one mask character per character typed
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    auto* ok = child<QPushButton>(&dialog, "ok");
    EXPECT_TRUE(ok->hasFocus());
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.text(), QStringLiteral("abc   "));
}

// A one-character answer must show the character typed, and a prompt of two lines both lines,
// whatever font the desktop gives other windows.
TEST(DlgGetDialog, TheTypedTextAndEveryPromptLineAreVisible) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<gui::DlgGetDialog>()> make;
        const char* typed;
        int lines;
    };
    const Case cases[] = {
        {"reference date",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Data de referência"),
                 QStringLiteral("1=Data de emissão\r\n2=Data de vencimento"), QStringLiteral(" "),
                 QStringLiteral("9"), false);
         },
         "2", 2},
        {"drive letter",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Confirme"), QStringLiteral("Letra do Pen-Drive (USB)"),
                 QStringLiteral("D"), QStringLiteral("!"), false);
         },
         "W", 1},
        {"company code",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Confirme"), QStringLiteral("Código da KRIX no sistema Mastermaq"),
                 0.0, QStringLiteral("999"), false);
         },
         "888", 1},
        {"e-mail",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Informe"), QStringLiteral("E-mail do escritório contábil:"),
                 QString(50, QLatin1Char(' ')), QString(50, QLatin1Char('X')), false);
         },
         "MWMWMWMWMWMWMWMWMWMW", 1},
        // Descenders and underscores: the address the export is mailed to must be readable
        // whole, below the baseline too.
        {"e-mail with descenders",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Informe"), QStringLiteral("E-mail do escritório contábil:"),
                 QString(50, QLatin1Char(' ')), QString(50, QLatin1Char('X')), false);
         },
         "joao_gouveia.yq@krix.example", 1},
        {"address of g, p, y and _",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Confirme"), QStringLiteral("Seu endereço de e-mail"),
                 QString(40, QLatin1Char(' ')), QString(), false);
         },
         "gg_pp_yy@gpy_jq.example", 1},
    };
    gui_test::underDesktopFonts([&](const QFont& font) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(font.pointSize()) + "pt");
            auto dialog = c.make();
            dialog->show();
            const QRect inside = dialog->rect();

            auto* edit = child<QLineEdit>(dialog.get(), "value");
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            const QString typed = QString::fromLatin1(c.typed);
            QTest::keyClicks(edit, typed);
            ASSERT_EQ(edit->text(), typed);
            EXPECT_TRUE(inside.contains(edit->geometry()));
            // Pixel for pixel what the roomy edit shows: a glyph cut at the right, a descender
            // or an underscore cut at the bottom, or text scrolled out all differ.
            const QImage ink = inkOf(edit, typed);
            const QImage roomy = roomyInk(edit, typed);
            EXPECT_EQ(ink.size(), roomy.size()) << "the typed text is cut or scrolled";
            EXPECT_TRUE(ink == roomy) << "the typed text is drawn otherwise than with room";

            auto* prompt = child<QLabel>(dialog.get(), "prompt");
            EXPECT_EQ(prompt->text().count(QLatin1Char('\n')) + 1, c.lines);
            const QRect lines = prompt->fontMetrics().boundingRect(
                prompt->contentsRect(), int(prompt->alignment()), prompt->text());
            EXPECT_TRUE(prompt->contentsRect().contains(lines));
            EXPECT_TRUE(inside.contains(prompt->geometry()));
            auto* ok = child<QPushButton>(dialog.get(), "ok");
            EXPECT_TRUE(inside.contains(ok->geometry()));
            // One under the other, none hiding another.
            EXPECT_LT(prompt->geometry().bottom(), edit->geometry().top());
            EXPECT_LT(edit->geometry().bottom(), ok->geometry().top());
        }
    });
}

}  // namespace
