#include "gui/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QWindow>
#include <stdexcept>

#include "qt_test_app.h"

using gui_test::child;
using gui_test::whenModal;

namespace {

TEST(QtUi, MessageBoxesCarryTheirTitlesAndIcons) {
    struct Case {
        std::function<void(gui::QtUi&)> show;
        const char* title;
        QMessageBox::Icon icon;
        const char* text = "texto";
    };
    const Case cases[] = {
        {[](gui::QtUi& ui) { ui.msgStop("texto"); }, "Stop", QMessageBox::Critical},
        {[](gui::QtUi& ui) { ui.msgAlert("texto"); }, "Alert", QMessageBox::Warning},
        {[](gui::QtUi& ui) { ui.msgInfo("texto"); }, "Information", QMessageBox::Information},
        {[](gui::QtUi& ui) { ui.msgStop("texto", "Atenção"); }, "Atenção", QMessageBox::Critical},
        // A typed value that looks like markup is shown as it was typed.
        {[](gui::QtUi& ui) { ui.msgStop("<b>fulano</b>@x.com", "Atenção"); }, "Atenção",
         QMessageBox::Critical, "<b>fulano</b>@x.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        gui::QtUi ui;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            QTest::keyClick(box, Qt::Key_Return);
        });
        c.show(ui);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(QtUi, YesNoPreselectsTheAskedButton) {
    struct Case {
        bool defaultYes;
        Qt::Key key;
        bool answer;
    };
    const Case cases[] = {{false, Qt::Key_Return, false},
                          {true, Qt::Key_Return, true},
                          {true, Qt::Key_Escape, false}};
    for (const Case& c : cases) {
        gui::QtUi ui;
        whenModal([&](QWidget* w) { QTest::keyClick(w, c.key); });
        EXPECT_EQ(ui.yesNo("Confirma ?", "Confirme", c.defaultYes), c.answer);
    }
}

TEST(QtUi, AlertBoxShowsTheTextReadOnlyWithOneOkButton) {
    gui::QtUi ui;
    QString title, text;
    bool readOnly = false;
    int buttons = 0;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        auto* box = child<QPlainTextEdit>(w, "alertText");
        text = box->toPlainText();
        readOnly = box->isReadOnly();
        buttons = int(w->findChildren<QPushButton*>().size());
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    ui.alert("if file( \"AMMYY.EXE\" )");
    EXPECT_EQ(title, QStringLiteral("Attention"));
    EXPECT_EQ(text, QStringLiteral("if file( \"AMMYY.EXE\" )"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(buttons, 1);
}

// A list in an alert (the tables a backup left out) opens whole: nothing to scroll to.
TEST(QtUi, AlertBoxShowsAListWhole) {
    const std::string list =
        "Os arquivos abaixo não foram copiados:\r\n\r\n"
        ".\\BIL\\CLIENTES.DBF - em uso em outro computador da rede\r\n"
        ".\\BIL\\FORNECEDORES.DBF - não foi possível abrir o arquivo\r\n"
        ".\\STK\\PRODUTOS.DBF - não foi possível gravar a cópia\r\n"
        ".\\STK\\ESTOQUE.DBF - em uso em outro computador da rede\r\n"
        ".\\PAY\\FUNCIONARIOS.DBF - em uso em outro computador da rede";
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    for (const QFont& font : {desktop, large}) {
        QApplication::setFont(font);
        SCOPED_TRACE(font.pointSize());
        gui::QtUi ui;
        QString text;
        int hidden = -1;
        bool inside = false;
        whenModal([&](QWidget* w) {
            auto* box = child<QPlainTextEdit>(w, "alertText");
            // The scroll bars follow the box's final size.
            static_cast<void>(
                QTest::qWaitFor([box] { return box->verticalScrollBar()->maximum() == 0; }, 5000));
            text = box->toPlainText();
            hidden = box->verticalScrollBar()->maximum();
            inside = w->rect().contains(box->geometry());
            QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
        });
        ui.alert(list, "Atenção");
        EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
        EXPECT_EQ(hidden, 0);
        EXPECT_TRUE(inside);
    }
    QApplication::setFont(desktop);
}

TEST(QtUi, WaitWindowIsShownWhileTheActionRunsAndClosesAfterIt) {
    gui::QtUi ui;
    QString seenTitle, seenText;
    bool visible = false, exposed = false;
    Qt::TextFormat format = Qt::AutoText;
    ui.waitWindow("Copiando arquivo <.\\BIL> para C:\\<x>", "Aguarde", [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        visible = w->isVisible();
        exposed = w->windowHandle() && w->windowHandle()->isExposed();
        seenTitle = w->windowTitle();
        seenText = child<QLabel>(w, "waitText")->text();
        format = child<QLabel>(w, "waitText")->textFormat();
        ui.processEvents();  // painting goes on
    });
    EXPECT_TRUE(visible);
    EXPECT_TRUE(exposed);  // on the screen before the work starts
    EXPECT_EQ(seenTitle, QStringLiteral("Aguarde"));
    EXPECT_EQ(seenText, QStringLiteral("Copiando arquivo <.\\BIL> para C:\\<x>"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_THROW(ui.waitWindow("x", "Aguarde", [] { throw std::runtime_error("falhou"); }),
                 std::runtime_error);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // closed before the error went on
}

// A backup into a deep folder: the wait window stays within the screen, its text broken at
// blanks, and a path longer than a whole line shortened in its middle (drive and file name in
// view); screen readers still get the whole text.
TEST(QtUi, WaitWindowStaysWithinTheScreenForALongPath) {
    const QString deep =
        QStringLiteral("C:\\") + QString(QStringLiteral("pasta-de-copias\\")).repeated(12);
    const QString cases[] = {
        QStringLiteral("Copiando arquivo .\\BIL\\CADCLI.DBF para ") + deep +
            QStringLiteral("BACKUPVD\\BIL\\CADCLI.DBF"),
        QStringLiteral("Copiando arquivo .\\BIL\\CADCLI.DBF para C:\\Meus documentos\\") +
            QString(QStringLiteral("Copias do sistema ")).repeated(8) +
            QStringLiteral("\\BACKUPVD\\BIL\\CADCLI.DBF"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        gui::QtUi ui;
        QRect frame, screen;
        QString shown, spoken;
        ui.waitWindow(text.toStdString(), "Aguarde", [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            frame = w->frameGeometry();
            screen = w->screen()->availableGeometry();
            shown = child<QLabel>(w, "waitText")->text();
            spoken = child<QLabel>(w, "waitText")->accessibleName();
        });
        EXPECT_TRUE(screen.contains(frame))
            << frame.width() << " px on a screen of " << screen.width();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Copiando arquivo .\\BIL\\CADCLI.DBF")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\\BIL\\CADCLI.DBF")));
        EXPECT_GT(shown.count(QLatin1Char('\n')), 0) << "one line";
        EXPECT_EQ(spoken, text);
    }
}

// The client export's end box lists full paths, one per line: none is broken (not at a hyphen
// either) while it fits the screen.
TEST(QtUi, MessageBoxKeepsEachPathWholeOnItsLine) {
    const QString folder =
        QStringLiteral("C:\\sistema-vordana\\escritorio-central-de-contabilidade\\TXT\\");
    QStringList paths;
    for (const char* f : {"PAGAR_20140301_20140331.TXT", "RECEBER_20140301_20140331.TXT",
                          "FORNECEDORES.TXT", "CLIENTES.TXT", "TRANSPORTADORAS.TXT"})
        paths << folder + QString::fromLatin1(f);
    const QString text = QStringLiteral("Foram gerados os arquivos: \r\n\r\n") +
                         paths.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    gui::QtUi ui;
    int lines = 0, width = 0;
    whenModal([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        width = label->contentsRect().width();
        // The lines each paragraph takes at the label's width.
        for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, label->font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++lines;
            }
            layout.endLayout();
        }
        QTest::keyClick(w, Qt::Key_Return);
    });
    ui.msgInfo(text.toStdString(), "Atenção");
    EXPECT_EQ(lines, 2 + 5 + 1) << "a path broken at " << width << " px";
}

TEST(QtUi, ErrorDialogOffersOnlyWhatTheErrorAllows) {
    struct Case {
        bool retry, deflt;
        const char* press;
        rt::Ui::ErrorChoice expected;
        int buttons;
    };
    const Case cases[] = {
        {false, false, "quit", rt::Ui::ErrorChoice::Quit, 1},
        {true, true, "retry", rt::Ui::ErrorChoice::Retry, 3},
        {true, true, "default", rt::Ui::ErrorChoice::Default, 3},
        {true, false, "", rt::Ui::ErrorChoice::Quit, 2},  // Esc counts as Quit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        rt::Error e;
        e.subsystem = "FiveWin";
        e.subCode = 5;
        e.description = "GPF occurred";
        e.operation = "Erro indeterminado.";
        e.canRetry = c.retry;
        e.canDefault = c.deflt;
        gui::QtUi ui;
        int buttons = 0;
        QString text;
        whenModal([&](QWidget* w) {
            buttons = int(w->findChildren<QPushButton*>().size());
            text = child<QPlainTextEdit>(w, "errorText")->toPlainText();
            if (*c.press)
                QTest::mouseClick(child<QPushButton>(w, c.press), Qt::LeftButton);
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_EQ(ui.errorDialog(e), c.expected);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_TRUE(text.contains(QStringLiteral("FiveWin/5  GPF occurred: Erro indeterminado.")));
    }
}

// The error exit's dialog: Quit beside the button that opens the report; the report opens and
// the dialog waits on for Quit.
TEST(QtUi, ErrorDialogOpensItsReportAndStays) {
    rt::Error e;
    e.subsystem = "FiveWin";
    e.subCode = 5;
    e.description = "GPF occurred";
    e.operation = "Erro indeterminado.";
    gui::QtUi ui;
    int opened = 0;
    QStringList buttons;
    bool stayed = false;
    whenModal([&](QWidget* w) {
        for (auto* b : w->findChildren<QPushButton*>()) buttons << b->objectName();
        auto* report = child<QPushButton>(w, "report");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->accessibleName(), QStringLiteral("Error.log"));
        QTest::mouseClick(report, Qt::LeftButton);
        stayed = w->isVisible() && QApplication::activeModalWidget() == w;
        QTest::mouseClick(child<QPushButton>(w, "quit"), Qt::LeftButton);
    });
    EXPECT_EQ(ui.errorDialogWithReport(e, [&] { ++opened; }), rt::Ui::ErrorChoice::Quit);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(stayed);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("quit"), QStringLiteral("report")}));
}

TEST(QtUi, TipoMidiaKeepsTheLastSelectionAlsoOnEsc) {
    enum class Close { Esc, EnterOnOk, EnterOnRadio };
    struct Case {
        int unit;
        const char* radio;  // clicked, or none
        Close close;
        int expected;
    };
    const Case cases[] = {{0, nullptr, Close::Esc, 1},  // 0 starts as the diskette
                          {3, nullptr, Close::Esc, 3},
                          {1, "radio102", Close::Esc, 2},
                          {2, "radio104", Close::EnterOnOk, 4},
                          // Enter on the selected radio button presses OK.
                          {1, "radio103", Close::EnterOnRadio, 3},
                          {4, nullptr, Close::EnterOnRadio, 4},
                          // A stored unit of no radio button's position selects none and stays,
                          // so the transfer asks no letter; a selection still sets it.
                          {5, nullptr, Close::Esc, 5},
                          {-1, nullptr, Close::EnterOnOk, -1},
                          {7, "radio103", Close::Esc, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        gui::QtUi ui;
        QString title, label;
        int checkedAtStart = 0;
        bool accepted = false;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            label = child<QRadioButton>(w, "radio101")->text();
            for (int unit = 1; unit <= 4; ++unit) {
                const std::string name = "radio10" + std::to_string(unit);
                if (child<QRadioButton>(w, name.c_str())->isChecked()) checkedAtStart = unit;
            }
            if (c.radio) QTest::mouseClick(child<QRadioButton>(w, c.radio), Qt::LeftButton);
            if (c.close == Close::Esc) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            QWidget* target = nullptr;
            if (c.close == Close::EnterOnOk) {
                target = child<QPushButton>(w, "button210");
                target->setFocus();
            } else {
                target = w->focusWidget();
                ASSERT_TRUE(qobject_cast<QRadioButton*>(target));
            }
            QTest::keyClick(target, Qt::Key_Return);
            accepted = !w->isVisible() && static_cast<QDialog*>(w)->result() == QDialog::Accepted;
            if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);  // Enter did nothing
        });
        int unit = c.unit;
        ui.tipoMidia(unit);
        EXPECT_EQ(unit, c.expected);
        EXPECT_EQ(checkedAtStart, c.unit == 0 ? 1 : (c.unit >= 1 && c.unit <= 4 ? c.unit : 0));
        EXPECT_EQ(title, QStringLiteral("Unidade de Armazenamento"));
        EXPECT_EQ(label, QStringLiteral("Disquete (A:\\)"));
        if (c.close != Close::Esc) {
            EXPECT_TRUE(accepted) << "Enter did not press OK";
        }
    }
}

TEST(QtUi, MenusReturnThePressedButton) {
    struct Case {
        const char* name;
        std::function<int(gui::QtUi&)> show;
        const char* press;  // nullptr: Esc
        int expected;
    };
    const Case cases[] = {
        {"transfer 201", [](gui::QtUi& ui) { return ui.menuTransBoff(); }, "button201", 201},
        {"transfer 202", [](gui::QtUi& ui) { return ui.menuTransBoff(); }, "button202", 202},
        {"transfer 299", [](gui::QtUi& ui) { return ui.menuTransBoff(); }, "button299", 299},
        {"transfer Esc", [](gui::QtUi& ui) { return ui.menuTransBoff(); }, nullptr, 0},
        {"payroll DOS", [](gui::QtUi& ui) { return ui.payWinDos(); }, "versaoDos", 1},
        {"payroll Windows", [](gui::QtUi& ui) { return ui.payWinDos(); }, "versaoWindows", 2},
        {"payroll Esc", [](gui::QtUi& ui) { return ui.payWinDos(); }, nullptr, 2},
        {"button menu",
         [](gui::QtUi& ui) {
             return ui.buttonMenu({"&a", "&b"}, "Menu de Opções", 300);
         },
         "item2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui::QtUi ui;
        whenModal([&](QWidget* w) {
            if (c.press)
                QTest::mouseClick(child<QPushButton>(w, c.press), Qt::LeftButton);
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_EQ(c.show(ui), c.expected);
    }
}

TEST(QtUi, PeriodoAndDlgGetEditTheCallersValues) {
    gui::QtUi ui;
    rt::Date a = rt::Date::fromYmd(2024, 3, 1), b = rt::Date::fromYmd(2024, 3, 31);
    whenModal(
        [](QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "button201"), Qt::LeftButton); });
    ui.periodo(a, b);
    EXPECT_EQ(a, rt::Date::fromYmd(2024, 3, 1));
    EXPECT_EQ(b, rt::Date::fromYmd(2024, 3, 31));

    std::string letter = "d";
    whenModal([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "value");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("e"));
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    rt::Ui& base = ui;  // the operations call through the seam, with its defaults
    base.dlgGet("Confirme", "Letra do Pen-Drive (USB)", letter, "!");
    EXPECT_EQ(letter, "E");

    double code = 7;
    whenModal([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "value");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("42"));
        QTest::keyClick(w, Qt::Key_Escape);  // Esc closes too; the edit passed its value
    });
    base.dlgGet("Confirme", "Código", code, "999");
    EXPECT_EQ(code, 42);
}

// The hourglass nests, ends with its last scope, also when the work throws, and gives way to
// the arrow while a box or question waits for the user.
TEST(QtUi, BusyCursorNestsAndLeavesTheArrowToBoxes) {
    auto shape = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    gui::QtUi ui;
    ASSERT_EQ(shape(), -1);
    try {
        rt::Ui::BusyCursor outer(ui);
        EXPECT_EQ(shape(), int(Qt::WaitCursor));
        {
            rt::Ui::BusyCursor inner(ui);
            EXPECT_EQ(shape(), int(Qt::WaitCursor));
        }
        EXPECT_EQ(shape(), int(Qt::WaitCursor));
        int inBox = -1, inQuestion = -1;
        whenModal([&](QWidget* w) {
            inBox = shape();
            QTest::keyClick(w, Qt::Key_Return);
        });
        ui.msgStop("texto", "Atenção");
        whenModal([&](QWidget* w) {
            inQuestion = shape();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ui.yesNo("Tentar novamente ?", "Confirmação", true);
        EXPECT_EQ(inBox, int(Qt::ArrowCursor));
        EXPECT_EQ(inQuestion, int(Qt::ArrowCursor));
        EXPECT_EQ(shape(), int(Qt::WaitCursor));
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(shape(), -1);
    ui.busyCursor(false);  // one more end than starts changes nothing
    EXPECT_EQ(shape(), -1);
}

TEST(QtUi, CloseMainWindowClosesTheOwner) {
    QWidget main;
    main.show();
    gui::QtUi ui(&main);
    ui.closeMainWindow();
    EXPECT_FALSE(main.isVisible());
}

}  // namespace
