// The main window with its message bar and button bar, as real widgets offscreen: pictures,
// names, the floating bar and its dock menu, the clock, and the event loop's ending.
#include "gui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/button_bar.h"
#include "gui/button_picture.h"
#include "gui/message_bar.h"
#include "gui/translations.h"
#include "launcher/startup.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/error.h"

namespace {

using launcher::ButtonAction;
using launcher::ButtonRow;

void ensureApp() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

ButtonRow moduleRow(int i) {
    return {"MOD" + std::to_string(i), "Módulo " + std::to_string(i), "", ButtonAction::RunModule,
            "X" + std::to_string(i)};
}

// A window built the way the start-up builds it, with `count` module buttons.
struct Built {
    gui::MainWindow window;
    std::vector<std::string> pressed;
    explicit Built(int count) {
        window.loadIcon();
        window.createWindow(launcher::kMainTitle, "");
        window.setMessageBar("Vordana Informática - Fone: 1 - Fax: 2 - Email: 3");
        window.createButtonBar(launcher::kButtonWidth, launcher::kButtonHeight);
        for (int i = 0; i < count; ++i) {
            const ButtonRow row = moduleRow(i);
            window.addButton(row, [this, row] { pressed.push_back(row.program); });
        }
        if (count > launcher::kDockedButtonLimit) window.floatButtonBar();
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureApp(); }
};

TEST_F(MainWindowTest, ButtonPicture) {
    const QImage a = gui::drawButtonPicture("Faturamento Produtos");
    EXPECT_EQ(a.size(), QSize(168, 40));
    EXPECT_EQ(a.depth(), 24);
    const QColor corner = a.pixelColor(0, 0);
    EXPECT_EQ(corner.red(), corner.blue()) << "grey ground";
    const QColor rim = a.pixelColor(10, 20);  // inside the oval, left of the letters
    EXPECT_GT(rim.blue(), rim.red() + 60) << "blue oval";
    EXPECT_NE(a, gui::drawButtonPicture("Contas a Pagar"));
    // Long names are drawn too (shrunk, on two lines), never left empty.
    const QImage longName = gui::drawButtonPicture("Conhecimentos de Transportes");
    EXPECT_NE(longName, gui::drawButtonPicture(""));
    EXPECT_FALSE(gui::drawWindowIcon().isNull());
}

TEST_F(MainWindowTest, WindowAndButtonsCarryTheirNames) {
    Built b(3);
    EXPECT_EQ(b.window.windowTitle(), QString::fromUtf8("Sistemas - Vordana Informática"));
    EXPECT_FALSE(b.window.windowIcon().isNull());
    EXPECT_EQ(b.window.menuWidget(), nullptr);
    auto* button = b.window.findChild<QToolButton*>("buttonMOD1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QString::fromUtf8("Módulo 1"));
    EXPECT_EQ(button->size(), QSize(174, 49));
    EXPECT_EQ(button->iconSize(), QSize(168, 40));
    EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly);
    EXPECT_EQ(b.window.buttonBar()->cursor().shape(), Qt::PointingHandCursor);
    button->click();
    EXPECT_EQ(b.pressed, std::vector<std::string>{"X1"});
}

TEST_F(MainWindowTest, TooltipsOnlyWhereGiven) {
    gui::MainWindow w;
    w.createWindow(launcher::kMainTitle, "");
    w.createButtonBar(174, 49);
    w.addButton({"BACKUP", "Backup", "Gerar cópia", ButtonAction::Backup, ""}, [] {});
    w.addButton({"ENCERRAR", "Encerrar", "", ButtonAction::Exit, ""}, [] {});
    EXPECT_EQ(w.findChild<QToolButton*>("buttonBACKUP")->toolTip(),
              QString::fromUtf8("Gerar cópia"));
    EXPECT_TRUE(w.findChild<QToolButton*>("buttonENCERRAR")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, ElevenButtonsStayDockedAtTheLeft) {
    Built b(11);
    b.window.showMaximized([] {});
    gui::ButtonBar* bar = b.window.buttonBar();
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(b.window.dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar->columns(), 1);
    const auto buttons = bar->buttons();
    // Stacked from the top in creation order.
    for (int i = 1; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->y(), buttons[i - 1]->y() + 49);
    b.window.close();
}

TEST_F(MainWindowTest, TwelveButtonsFloatInTwoColumnsAndDockAgain) {
    Built b(12);
    gui::ButtonBar* bar = b.window.buttonBar();
    EXPECT_TRUE(bar->isFloating());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_EQ(bar->parentWidget(), &b.window);
    EXPECT_EQ(bar->columns(), 2);
    const auto buttons = bar->buttons();
    EXPECT_EQ(buttons[1]->y(), buttons[0]->y());
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x() + 174);
    EXPECT_EQ(buttons[2]->y(), buttons[0]->y() + 49);

    b.window.showMaximized([] {});
    std::unique_ptr<QMenu> menu(bar->makeDockMenu(nullptr));
    QStringList names;
    for (QAction* a : menu->actions()) names << a->objectName();
    EXPECT_EQ(names, (QStringList{"dockTop", "dockLeft", "dockRight", "dockBottom"}));

    for (QAction* a : menu->actions())
        if (a->objectName() == "dockTop") a->trigger();
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(b.window.dockWidgetArea(bar), Qt::TopDockWidgetArea);
    EXPECT_EQ(bar->buttons()[1]->y(), bar->buttons()[0]->y()) << "one row at the top";

    for (QAction* a : menu->actions())
        if (a->objectName() == "dockRight") a->trigger();
    EXPECT_EQ(b.window.dockWidgetArea(bar), Qt::RightDockWidgetArea);
    EXPECT_EQ(bar->buttons()[1]->y(), bar->buttons()[0]->y() + 49) << "one column";
    b.window.close();
}

// Docked, the bar never makes the window grow: the buttons that do not fit one column (one row)
// go into the next, and the window keeps its (maximised) size.
TEST_F(MainWindowTest, DockedBarWrapsInsteadOfGrowingTheWindow) {
    Built b(20);
    b.window.showMaximized([] {});
    QApplication::processEvents();
    const QSize size = b.window.size();
    gui::ButtonBar* bar = b.window.buttonBar();
    std::unique_ptr<QMenu> menu(bar->makeDockMenu(nullptr));
    for (const char* edge : {"dockLeft", "dockTop", "dockRight", "dockBottom"}) {
        SCOPED_TRACE(edge);
        for (QAction* a : menu->actions())
            if (a->objectName() == edge) a->trigger();
        QApplication::processEvents();
        EXPECT_EQ(b.window.size(), size);
        EXPECT_GE(bar->columns(), 2);
        const QRect inside = b.window.rect();
        for (const QToolButton* button : bar->buttons())
            EXPECT_TRUE(
                inside.contains(QRect(button->mapTo(&b.window, QPoint(0, 0)), button->size())))
                << button->objectName().toStdString();
        // Still in creation order: down the first column, or along the first row.
        const auto buttons = bar->buttons();
        if (std::string(edge) == "dockLeft" || std::string(edge) == "dockRight")
            EXPECT_EQ(buttons[1]->x(), buttons[0]->x());
        else
            EXPECT_EQ(buttons[1]->y(), buttons[0]->y());
    }
    b.window.close();
}

TEST_F(MainWindowTest, FloatingBarDockedByItsOwnTitleButtonIsLaidOutForItsEdge) {
    Built b(12);
    b.window.showMaximized([] {});
    gui::ButtonBar* bar = b.window.buttonBar();
    ASSERT_TRUE(bar->isFloating());
    bar->setFloating(false);  // what the title bar's button and a double click on it do
    QApplication::processEvents();
    EXPECT_EQ(b.window.dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar->columns(), 1);
    EXPECT_EQ(bar->buttons()[1]->y(), bar->buttons()[0]->y() + 49) << "one column";
    EXPECT_EQ(bar->features(), QDockWidget::NoDockWidgetFeatures) << "fixed to its edge";
    ASSERT_NE(bar->titleBarWidget(), nullptr);
    EXPECT_EQ(bar->titleBarWidget()->size(), QSize(0, 0)) << "no title line";
    b.window.close();
}

class FixedClock : public rt::Clock {
  public:
    std::time_t at = 0;
    std::time_t now() const override { return at; }
};

TEST_F(MainWindowTest, MessageBarShowsContactDateAndClock) {
    FixedClock fixed;
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    fixed.at = std::mktime(&tm);
    rt::setClock(&fixed);
    Built b(1);
    gui::MessageBar* bar = b.window.findChild<gui::MessageBar*>("messageBar");
    ASSERT_NE(bar, nullptr);
    bar->refresh();
    EXPECT_EQ(b.window.findChild<QLabel*>("contactLine")->text(),
              QString::fromUtf8("Vordana Informática - Fone: 1 - Fax: 2 - Email: 3"));
    EXPECT_EQ(b.window.findChild<QLabel*>("dateItem")->text(), "05/03/2026");
    EXPECT_EQ(b.window.findChild<QLabel*>("clockItem")->text(), "07:08:09");
    EXPECT_EQ(b.window.findChild<QTimer*>("clockTimer")->interval(), 400);

    // The timer keeps the clock going.
    fixed.at += 61;
    QEventLoop wait;
    QTimer::singleShot(900, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(b.window.findChild<QLabel*>("clockItem")->text(), "07:09:10");
    rt::setClock(nullptr);
}

TEST_F(MainWindowTest, ClickOnTheDateOrTheClockOpensTheSettings) {
    Built b(1);
    int opened = 0;
    b.window.setDateTimeSettingsAction([&] { ++opened; });
    b.window.showMaximized([] {});
    QTest::mouseClick(b.window.findChild<QLabel*>("dateItem"), Qt::LeftButton);
    QTest::mouseClick(b.window.findChild<QLabel*>("clockItem"), Qt::LeftButton);
    QTest::mouseClick(b.window.findChild<QLabel*>("contactLine"), Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    b.window.close();
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoop) {
    Built b(1);
    bool opened = false;
    b.window.showMaximized([&] { opened = true; });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(b.window.windowState() & Qt::WindowMaximized);
    QTimer::singleShot(0, &b.window, [&] { b.window.closeWindow(); });
    b.window.runEventLoop();
    EXPECT_FALSE(b.window.isVisible());
}

TEST_F(MainWindowTest, ProgramEndInAButtonUnwindsOutOfTheLoop) {
    gui::MainWindow w;
    w.createWindow(launcher::kMainTitle, "");
    w.createButtonBar(174, 49);
    w.addButton(moduleRow(0), [] { throw rt::ProgramExit("quit"); });
    w.showMaximized([] {});
    QTimer::singleShot(0, &w, [&] { w.findChild<QToolButton*>("buttonMOD0")->click(); });
    EXPECT_THROW(w.runEventLoop(), rt::ProgramExit);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ProgramEndBeforeTheWindowShowsSkipsIt) {
    gui::MainWindow w;
    w.createWindow(launcher::kMainTitle, "");
    w.createButtonBar(174, 49);
    w.addButton(moduleRow(0), [] { throw rt::ProgramExit("quit"); });
    // Pressed on the floating bar while the start-up still waits for its batch file.
    w.findChild<QToolButton*>("buttonMOD0")->click();
    bool opened = false;
    w.showMaximized([&] { opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_FALSE(w.isVisible());
    EXPECT_THROW(w.runEventLoop(), rt::ProgramExit);
}

TEST_F(MainWindowTest, WallpaperAndBrush) {
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB888);
    picture.fill(Qt::red);
    const QString bmp = dir.filePath("EMPRESA.BMP");
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    const QString broken = dir.filePath("VDWALL.BMP");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a bitmap");
    f.close();

    gui::MainWindow w;
    w.createWindow(launcher::kMainTitle, broken.toStdString());
    EXPECT_FALSE(w.hasBrush());
    EXPECT_FALSE(w.setWallpaper(broken.toStdString(), 800, 600));
    EXPECT_FALSE(w.hasWallpaper());
    EXPECT_TRUE(w.setWallpaper(bmp.toStdString(), 800, 600));
    EXPECT_TRUE(w.hasWallpaper());
    const QPixmap shown = w.findChild<QWidget*>("wallpaperArea")->grab();
    EXPECT_FALSE(shown.isNull());

    gui::MainWindow tiled;
    tiled.createWindow(launcher::kMainTitle, bmp.toStdString());
    EXPECT_TRUE(tiled.hasBrush());
    EXPECT_EQ(tiled.palette().brush(QPalette::Window).texture().size(), QSize(20, 10));
}

}  // namespace

namespace {

TEST(Translations, StandardButtonsInPortuguese) {
    ensureApp();
    ASSERT_TRUE(gui::installPortuguese(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    auto plain = [](QAbstractButton* b) { return b->text().remove('&'); };
    EXPECT_EQ(plain(box.button(QDialogButtonBox::Yes)), "Sim");
    EXPECT_EQ(plain(box.button(QDialogButtonBox::No)), QString::fromUtf8("Não"));
    EXPECT_EQ(plain(box.button(QDialogButtonBox::Cancel)), "Cancelar");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat), "05/03/2026");
}

}  // namespace
