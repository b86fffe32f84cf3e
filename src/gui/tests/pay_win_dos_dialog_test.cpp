// The payroll-version dialog as a real widget: its caption, size, the two buttons where and how
// large they are, that neither is the default, and that both labels can be read whole.
#include "gui/pay_win_dos_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPushButton>

#include "qt_test_app.h"

namespace {

using gui_test::child;

TEST(PayWinDosDialog, CaptionSizeAndButtons) {
    gui::PayWinDosDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Seleção de Versão da Payroll"));
    EXPECT_EQ(dialog.size(), QSize(320, 180));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.choice(), 2);

    struct Case {
        const char* name;
        const char* text;
        QRect geometry;
    };
    const Case cases[] = {
        {"versaoDos", "Versão DOS", QRect(30, 18, 100, 15)},
        {"versaoWindows", "Versão WINDOWS", QRect(30, 54, 100, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = child<QPushButton>(&dialog, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->geometry(), c.geometry);
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        // The label fits inside the small button, with the style's margin on both sides.
        const QFontMetrics fm(button->font());
        EXPECT_LE(fm.horizontalAdvance(button->text()), c.geometry.width() - 8);
        EXPECT_LE(fm.height(), c.geometry.height());
    }
}

}  // namespace
