#include "gui/picture_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>

#include "qt_test_app.h"

namespace {

TEST(PictureDialog, Rato400ShowsThePictureAtItsOwnSizeAndGivesTheFocusBack) {
    QWidget owner;
    owner.resize(800, 600);
    auto* focusBack = new QLineEdit(&owner);
    focusBack->setObjectName(QStringLiteral("mainEdit"));
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    gui::PictureDialog dialog(&owner);
    EXPECT_EQ(dialog.size(), QSize(399, 299));  // 266 x 184 dialog units
    EXPECT_TRUE(dialog.windowTitle().isEmpty());

    // Larger than the dialog: red inside the dialog's area, blue beyond it.
    QPixmap picture(600, 500);
    picture.fill(Qt::blue);
    {
        QPainter p(&picture);
        p.fillRect(0, 0, 399, 299, Qt::red);
    }
    gui::RATO400(focusBack, &dialog, picture);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(399, 299));  // keeps its size
    EXPECT_EQ(dialog.pos(), owner.mapToGlobal(QPoint(293, 107)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusBack->hasFocus(); }, 1000));

    QImage shown = dialog.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(399, 299));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(398, 298)), QColor(Qt::red));  // not scaled down

    // A picture without a bitmap: the background only.
    gui::RATO400(focusBack, &dialog, QPixmap());
    shown = dialog.grab().toImage();
    EXPECT_NE(QColor(shown.pixel(10, 10)), QColor(Qt::red));
}

}  // namespace
