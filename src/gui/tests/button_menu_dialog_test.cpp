#include "gui/button_menu_dialog.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>

#include "qt_test_app.h"

namespace {

QStringList remoteItems() {
    return {QStringLiteral("&1 = Show My PC "), QStringLiteral("&2 = Team Viewer"),
            QStringLiteral("&3 = Ammyy      "), QStringLiteral("&4 = Desistir   ")};
}

TEST(ButtonMenuDialog, GeometryOfTheRemoteMenuAndTheDefaultWidth) {
    struct Case {
        int items;
        int width;
        QSize client;
        int buttons;
        int buttonWidth;
    };
    const Case cases[] = {
        {4, 250, {250, 152}, 4, 216},
        {4, 300, {300, 152}, 4, 260},
        {0, 300, {300, 32}, 0, 0},
        // Past twenty the height still counts every item; only twenty get buttons.
        {23, 300, {300, 30 * 23 + 32}, 20, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        QStringList items;
        for (int i = 0; i < c.items; ++i) items << QStringLiteral("&%1").arg(i % 10);
        if (c.items == 4) items = remoteItems();
        gui::ButtonMenuDialog dialog(items, QStringLiteral("Opções de Acesso Remoto"), c.width);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.client);
        ASSERT_EQ(int(dialog.buttons().size()), c.buttons);
        for (int i = 0; i < c.buttons; ++i) {
            EXPECT_EQ(dialog.buttons()[i]->geometry(), QRect(20, 20 + 30 * i, c.buttonWidth, 24));
            EXPECT_FALSE(dialog.buttons()[i]->isDefault());
            EXPECT_EQ(dialog.buttons()[i]->objectName(), QStringLiteral("item%1").arg(i + 1));
        }
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    }
}

TEST(ButtonMenuDialog, FontIsBoldFixedPitchEightPixelsWide) {
    QFont font = gui::ButtonMenuDialog::menuFont();
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
    QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('M')), 8);
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance('M'));
}

TEST(ButtonMenuDialog, KeysChooseAndEscapeGivesZero) {
    struct Case {
        const char* name;
        std::function<void(gui::ButtonMenuDialog&)> press;
        int choice;
    };
    const Case cases[] = {
        {"access key alone", [](auto& d) { QTest::keyClick(&d, Qt::Key_2); }, 2},
        {"access key on the focused button",
         [](auto& d) { QTest::keyClick(d.buttons()[0], Qt::Key_3); }, 3},
        {"Alt and the access key",
         [](auto& d) { QTest::keyClick(d.buttons()[0], Qt::Key_4, Qt::AltModifier); }, 4},
        {"Enter on the first button, which has the focus",
         [](auto& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }, 1},
        {"Tab then Space",
         [](auto& d) {
             QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
             QTest::keyClick(d.focusWidget(), Qt::Key_Space);
         },
         2},
        {"mouse", [](auto& d) { QTest::mouseClick(d.buttons()[3], Qt::LeftButton); }, 4},
        {"Escape", [](auto& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui::ButtonMenuDialog dialog(remoteItems(), QStringLiteral("Opções de Acesso Remoto"), 250);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(dialog.focusWidget(), dialog.buttons()[0]);
        c.press(dialog);
        // A mnemonic shortcut presses its button with a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
        EXPECT_EQ(dialog.choice(), c.choice);
    }
}

}  // namespace
