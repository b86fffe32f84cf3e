/*
 * Tests of gui::QtUi's folder and open-file choosers, which block in a modal QFileDialog until it
 * closes. Each test first registers a callback through whenModal, which receives the opened
 * dialog; the callback records what the dialog shows and then accepts or rejects it, so the
 * chooser call can return. Chosen and Look hold what the callback saw, and the test checks them
 * after the call. Workstation maps drive letters to temporary folders and gives the QtUi a
 * SystemDrivePaths, so the chooser lists, shows and accepts drive letters instead of host paths.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "gui/chooser_columns.h"
#include "gui/qt_ui.h"
#include "gui/translations.h"
#include "launcher/system_drive_paths.h"
#include "platform/os/system.h"
#include "platform/runtime/network_error.h"
#include "qt_test_app.h"

using gui_test::whenModal;

namespace {

// What answerChooser saw in the dialog. mode starts as AnyFile, so a check for ExistingFile passes
// only if the dialog itself set that mode.
struct Chosen {
    QString directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString title;
};

// Answers the chooser with `answer` (empty: cancel).
void answerChooser(Chosen& seen, const QString& answer) {
    // Registered before the chooser call, because that call does not return until the dialog
    // closes. seen is captured by reference, so it must outlive the chooser call.
    whenModal([&seen, answer](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        seen.directory = dialog->directory().absolutePath();
        seen.mode = dialog->fileMode();
        seen.title = dialog->windowTitle();
        // An empty answer cancels the dialog, and the tests expect the chooser to return "" in
        // that case.
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(answer);
            // The selected path becomes the chooser's result once the dialog is accepted.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

TEST(Choosers, FolderChooserStartsAtTheProposedFolder) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("DESTINO"));
    // The current directory is kept here so the test can prove that choosing a folder leaves it
    // unchanged.
    const QString before = QDir::currentPath();
    gui::QtUi ui;
    Chosen seen;
    answerChooser(seen, tmp.path() + QStringLiteral("/DESTINO"));
    std::string chosen = ui.chooseFolder("Selecione a pasta", tmp.path().toStdString());
    EXPECT_EQ(chosen, (tmp.path() + QStringLiteral("/DESTINO")).toStdString());
    // The dialog opens at the proposed folder (tmp), not at the folder given as the answer.
    EXPECT_EQ(seen.directory, tmp.path());
    EXPECT_EQ(seen.title, QStringLiteral("Selecione a pasta"));
    EXPECT_EQ(QDir::currentPath(), before);

    // seen is reused. Only the empty result is checked here.
    answerChooser(seen, QString());
    EXPECT_EQ(ui.chooseFolder("Selecione a pasta", tmp.path().toStdString()), "");

    // Host paths in and out as UTF-8, accented folder names included.
    const QString accented = tmp.path() + QStringLiteral("/Cópias Contábeis");
    // Accented folder names test that host paths go into the chooser and come back out as UTF-8
    // without loss.
    QDir(tmp.path()).mkdir(QStringLiteral("Cópias Contábeis"));
    QDir(accented).mkdir(QStringLiteral("Março"));
    answerChooser(seen, accented + QStringLiteral("/Março"));
    chosen = ui.chooseFolder("Selecione a pasta", accented.toStdString());
    EXPECT_EQ(seen.directory, accented);
    // The expected value is the UTF-8 bytes of the QString path, so an answer returned in any
    // other encoding fails this check.
    EXPECT_EQ(chosen, (accented + QStringLiteral("/Março")).toUtf8().toStdString());
}

TEST(Choosers, OpenFileChooserTakesOnlyExistingFiles) {
    QTemporaryDir tmp;
    // A one-byte file is created so that a chooser limited to existing files can accept it.
    std::ofstream((tmp.path() + QStringLiteral("/TRANBOFF.ARJ")).toStdString()) << "x";
    const QString before = QDir::currentPath();
    gui::QtUi ui;
    Chosen seen;
    answerChooser(seen, tmp.path() + QStringLiteral("/TRANBOFF.ARJ"));
    std::string chosen =
        ui.chooseOpenFile("Selecione o arquivo", "TRANBOFF.ARJ", tmp.path().toStdString());
    EXPECT_EQ(chosen, (tmp.path() + QStringLiteral("/TRANBOFF.ARJ")).toStdString());
    EXPECT_EQ(seen.directory, tmp.path());
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(QDir::currentPath(), before);

    answerChooser(seen, QString());
    EXPECT_EQ(ui.chooseOpenFile("Selecione o arquivo", "TRANBOFF.ARJ", tmp.path().toStdString()),
              "");

    const QString accented = tmp.path() + QStringLiteral("/Transferência");
    QDir(tmp.path()).mkdir(QStringLiteral("Transferência"));
    std::ofstream((accented + QStringLiteral("/TRANBOFF.ARJ")).toStdString()) << "x";
    answerChooser(seen, accented + QStringLiteral("/TRANBOFF.ARJ"));
    chosen = ui.chooseOpenFile("Selecione o arquivo", "TRANBOFF.ARJ", accented.toStdString());
    EXPECT_EQ(seen.directory, accented);
    EXPECT_EQ(chosen, (accented + QStringLiteral("/TRANBOFF.ARJ")).toUtf8().toStdString());
}

// Everything the chooser shows as text: labels, buttons, tool tips, list entries, the column
// headers and every cell of the folder shown.
QStringList shownTexts(QFileDialog* dialog) {
    // Only visible widgets count. The tool tip is collected for each of them even when it is
    // empty, and the empty strings are removed at the end.
    QStringList texts;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    }
    for (QListView* list : dialog->findChildren<QListView*>()) {
        if (!list->isVisible()) continue;
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            texts << list->model()->index(r, 0, list->rootIndex()).data().toString();
    }
    // Reads the detail view's header and every cell of every column, not just the names.
    QTreeView* view = dialog->findChild<QTreeView*>();
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
        texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            texts << model->index(r, c, view->rootIndex()).data().toString();
    }
    // Drops the empty strings left by widgets with no tool tip or text, so the English check sees
    // only real text.
    texts.removeAll(QString());
    return texts;
}

// What the choosers show under a workstation locale of C (the GUI tests run under it, see
// qt_test_app.cpp): Qt's own texts translated, and the columns, which Qt fills from the
// workstation's locale, Portuguese all the same, dated dd/mm/yyyy and wide enough to be read.
TEST(Choosers, SpeakPortugueseWhateverTheWorkstationsLocale) {
    // The test asserts a C system locale, which shows that the Portuguese output comes from
    // installPortuguese and not from the workstation.
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("C"));
    ASSERT_TRUE(gui::installPortuguese(*QCoreApplication::instance()));
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("COPIAS"));
    const QString archive = tmp.path() + QStringLiteral("/TRANBOFF.ARJ");
    // 1500 bytes, which the size column must show as "2 KB".
    std::ofstream(archive.toStdString()) << std::string(1500, 'x');
    const QDateTime stamp(QDate(2026, 12, 14), QTime(9, 7));
    for (const QString& path : {tmp.path() + QStringLiteral("/COPIAS"), archive}) {
        // utimes takes the access time and then the modification time; both get the same fixed
        // stamp, so the date column has a known value.
        const timeval times[2] = {{time_t(stamp.toSecsSinceEpoch()), 0},
                                  {time_t(stamp.toSecsSinceEpoch()), 0}};
        ASSERT_EQ(utimes(path.toUtf8().constData(), times), 0);
    }

    struct Seen {
        QStringList texts;
        QString folderType, folderDate, fileDate;
        bool columnsFit = true, headersFit = true, allShown = true;
    };
    // inspect registers one callback per chooser call. wholeView asks that all columns also fit in
    // the viewport; it is true only at the desktop font.
    auto inspect = [](Seen& seen, bool wholeView) {
        whenModal([&seen, wholeView](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            QTreeView* view = dialog->findChild<QTreeView*>();
            ASSERT_NE(view, nullptr);
            QAbstractItemModel* model = view->model();
            // The folder is read in the background, and the columns follow.
            auto scan = [&] {
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                    auto cell = [&](int c) {
                        return model->index(r, c, view->rootIndex()).data().toString();
                    };
                    if (cell(0) == QStringLiteral("COPIAS"))
                        seen.folderType = cell(2), seen.folderDate = cell(3);
                    if (cell(0) == QStringLiteral("TRANBOFF.ARJ")) seen.fileDate = cell(3);
                }
                return !seen.folderDate.isEmpty() &&
                       (dialog->fileMode() == QFileDialog::Directory || !seen.fileDate.isEmpty());
            };
            // qWaitFor keeps processing events while it polls, for up to 5000 ms.
            EXPECT_TRUE(QTest::qWaitFor(scan, 5000));
            QHeaderView* header = view->header();
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.widget = view;
            auto measure = [&] {
                seen.headersFit = seen.columnsFit = true;
                // Starts at column 1, so the name column is never measured.
                for (int c = 1; c < header->count(); ++c) {
                    // A column's header fits when its section is at least as wide as the header's
                    // own size hint.
                    seen.headersFit &= header->sectionSize(c) >= header->sectionSizeHint(c);
                    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                        const QModelIndex cell = model->index(r, c, view->rootIndex());
                        // A column's cells fit when the section is at least as wide as the
                        // delegate's size hint for each cell in that column.
                        seen.columnsFit &=
                            header->sectionSize(c) >=
                            view->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
                    }
                }
                // allShown means the total width of all sections is no more than the viewport, so
                // no column is pushed out of view.
                seen.allShown = header->length() <= view->viewport()->width();
                return seen.headersFit && seen.columnsFit && (seen.allShown || !wholeView);
            };
            // The result is ignored because the Seen fields record which fit failed; the EXPECTs
            // after the chooser call report it.
            static_cast<void>(QTest::qWaitFor(measure, 5000));  // the fields tell what failed
            seen.texts = shownTexts(dialog);
            // Rejecting the dialog lets the chooser call return, so the loop can go on to the next
            // call.
            dialog->reject();
        });
    };

    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    gui::QtUi ui;
    // Runs once with the desktop font and once at 14 points. SCOPED_TRACE labels each failure with
    // the point size.
    for (const QFont& font : {desktop, large}) {
        QApplication::setFont(font);
        SCOPED_TRACE(font.pointSize());
        Seen folder, file;
        // Each inspect must come before its chooser call, because that call blocks until the
        // callback closes the dialog.
        inspect(folder, font == desktop);
        ui.chooseFolder("Informe a pasta de destino", tmp.path().toStdString());
        inspect(file, font == desktop);
        ui.chooseOpenFile("Selecione o arquivo", "TRANBOFF.ARJ", tmp.path().toStdString());

        EXPECT_EQ(folder.folderType.toStdString(), "Pasta");
        EXPECT_EQ(folder.folderDate.toStdString(), "14/12/2026 09:07");
        EXPECT_EQ(file.folderType.toStdString(), "Pasta");
        EXPECT_EQ(file.fileDate.toStdString(), "14/12/2026 09:07");
        EXPECT_TRUE(folder.texts.contains(QStringLiteral("Pasta:")));  // the answer's label
        // 1500 bytes is shown rounded up to 2 KB.
        EXPECT_TRUE(file.texts.contains(QStringLiteral("2 KB")));  // as Windows lists 1500 bytes
        for (const Seen* seen : {&folder, &file}) {
            EXPECT_TRUE(seen->headersFit);
            EXPECT_TRUE(seen->columnsFit);
            if (font == desktop) {
                EXPECT_TRUE(seen->allShown);
            }
            // Qt's English texts and C dates ("14 Dec 2026 09:07:00").
            const QRegularExpression english(QStringLiteral(
                "\\b(Folder|Drive|File|Name|Size|Type|Date Modified|Look in|Files of type|"
                "Computer|Choose|Open|Cancel|Back|Forward|Parent Directory|Create New Folder|"
                "List View|Detail View|Dec)\\b"));
            for (const QString& text : seen->texts)
                EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
        }
    }
    // Restores the application font so that later tests start with the desktop font.
    QApplication::setFont(desktop);
}

// A workstation whose drives C: and E: (the pen-drive) are folders of a temporary directory;
// the rest of the file system is Z:, as launcher.conf would have them.
struct Workstation {
    // tmp must be declared before c and pen, because their initializers read its path.
    QTemporaryDir tmp;
    QString c = tmp.path() + QStringLiteral("/c");
    QString pen = tmp.path() + QStringLiteral("/pen");
    // netErr, system and drives are declared in the order they depend on each other. ui is
    // declared last, so it is destroyed before drives, whose raw pointer it holds.
    rt::NetworkError netErr;
    std::unique_ptr<os::System> system;
    std::unique_ptr<launcher::SystemDrivePaths> drives;
    gui::QtUi ui;

    Workstation() {
        EXPECT_TRUE(gui::installPortuguese(*QCoreApplication::instance()));
        QDir(tmp.path()).mkpath(QStringLiteral("c/SISTEMA"));
        QDir(tmp.path()).mkpath(QStringLiteral("pen/COPIAS"));
        // 2100 bytes, which the chooser must list as "3 KB"; OpenFileChooserSpeaksDriveLetters
        // waits for that value.
        std::ofstream((pen + QStringLiteral("/TRANBOFF.ARJ")).toStdString())
            << std::string(2100, 'x');
        // Only C: and E: are added here. The test still expects Z: among the places, for the rest
        // of the file system.
        os::DriveTable table;
        table.add({'C', c.toStdString()});
        table.add({'E', pen.toStdString()});
        system = std::make_unique<os::System>(table, netErr);
        drives = std::make_unique<launcher::SystemDrivePaths>(*system);
        ui.setDrivePaths(drives.get());
    }
};

// What the chooser shows and where it stands.
struct Look {
    QStringList places;  // the entries at the left
    QString folder;      // the folder shown, as the "look in" box reads
    QString hostFolder;
    QStringList names;  // the folder's contents
    QString archiveSize;
};

Look lookAt(QFileDialog* dialog) {
    Look look;
    // The sidebar may be missing, so the loop's condition checks for null before reading any rows.
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    for (int r = 0; places && r < places->model()->rowCount(); ++r)
        look.places << places->model()->index(r, 0).data().toString();
    if (auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        look.folder = lookIn->currentText();
    // hostFolder is the real path on the host, while folder is the same place spelled with a drive
    // letter.
    look.hostFolder = dialog->directory().absolutePath();
    QTreeView* view = dialog->findChild<QTreeView*>();
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QString name = model->index(r, 0, view->rootIndex()).data().toString();
        look.names << name;
        if (name == QStringLiteral("TRANBOFF.ARJ"))
            look.archiveSize = model->index(r, 1, view->rootIndex()).data().toString();
    }
    // Sorted so that the comparisons do not depend on the order in which the model lists entries.
    look.names.sort();
    return look;
}

// Types into the chooser's name box and presses Enter.
void typeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // Focus, select-all and Delete clear any earlier text, so only the given name is in the box
    // when Return is pressed.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The pen-drive reached as the clerk knows it: "E:\" typed lists that folder, the places are
// the drive letters, the folder shown reads as the program spells it, and a file typed with its
// drive letter (in any case) is the one returned.
TEST(Choosers, OpenFileChooserSpeaksDriveLetters) {
    Workstation ws;
    Look start, typed;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        start = lookAt(dialog);
        // Typing a drive and pressing Return opens that drive's folder and does not close the
        // dialog.
        typeName(dialog, QStringLiteral("E:\\"));
        // Waits until the archive's size reads "3 KB", which proves the listing shown is the pen
        // folder's and has been fully read.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (typed = lookAt(dialog)).archiveSize == QStringLiteral("3 KB"); }, 5000));
        // A lower-case path is accepted; the returned path uses the file name as it is spelled on
        // disk.
        typeName(dialog, QStringLiteral("e:\\tranboff.arj"));
    });
    const std::string chosen = ws.ui.chooseOpenFile("Selecione o arquivo de transferência",
                                                    "TRANBOFF.ARJ", ws.c.toStdString());
    EXPECT_EQ(start.places, QStringList({"C:", "E:", "Z:"}));
    EXPECT_EQ(start.folder, QStringLiteral("C:\\"));
    EXPECT_EQ(typed.hostFolder, ws.pen);
    EXPECT_EQ(typed.folder, QStringLiteral("E:\\"));
    EXPECT_EQ(typed.names, QStringList({"COPIAS", "TRANBOFF.ARJ"}));
    EXPECT_EQ(chosen, (ws.pen + QStringLiteral("/TRANBOFF.ARJ")).toStdString());
}

// The folder chooser takes a folder typed with its drive letter, and says so plainly when no
// drive or folder of that name exists, staying open.
TEST(Choosers, FolderChooserTakesFoldersTypedWithDriveLetters) {
    struct Case {
        const char* typed;
        const char* chosen;  // below the workstation's folder; nullptr: refused
    };
    // "\SISTEMA" has no drive letter, so it resolves on the drive of the folder shown, C:. Q: is
    // not in the drive table, and NENHUMA does not exist on E:.
    const Case cases[] = {{"E:\\COPIAS", "/pen/COPIAS"},
                          {"e:\\copias\\", "/pen/COPIAS"},
                          {"\\SISTEMA", "/c/SISTEMA"},  // on the drive of the folder shown
                          {"Q:\\", nullptr},
                          {"E:\\NENHUMA", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Workstation ws;
        QString warning, folder;
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            folder = lookAt(dialog).folder;
            // For a refused name, a second callback is registered before typing, to catch the
            // warning box that pressing Return opens. It records the box's text and closes the
            // box.
            if (!c.chosen)
                whenModal([&](QWidget* box) {
                    warning = qobject_cast<QMessageBox*>(box)
                                  ? qobject_cast<QMessageBox*>(box)->text()
                                  : QString();
                    qobject_cast<QDialog*>(box)->reject();
                });
            typeName(dialog, QString::fromLatin1(c.typed));
            // A refused name leaves the chooser open. It is then rejected so that chooseFolder
            // returns "".
            if (!c.chosen) {
                EXPECT_TRUE(dialog->isVisible());
                dialog->reject();
            }
        });
        const std::string chosen =
            ws.ui.chooseFolder("Informe a pasta de destino", ws.c.toStdString());
        EXPECT_EQ(folder, QStringLiteral("C:\\"));
        if (c.chosen) {
            EXPECT_EQ(chosen, (ws.tmp.path() + QString::fromLatin1(c.chosen)).toStdString());
        } else {
            EXPECT_EQ(chosen, "");
            // The warning is the typed text followed by the message that the folder was not found.
            EXPECT_EQ(warning, QString::fromLatin1(c.typed) +
                                   QStringLiteral("\nPasta não encontrada.\nVerifique se foi "
                                                  "indicado um nome correto para a pasta."));
        }
    }
}

// Browsing up to the top shows the drives (on Linux the root folder) as units.
TEST(Choosers, DrivesAreUnits) {
    QFileSystemModel files;
    // An empty root path makes QFileSystemModel list the top level of the file system, where the
    // root folder or the drives appear.
    files.setRootPath(QString());
    gui::ChooserColumns columns;
    columns.setSourceModel(&files);
    const QModelIndex root = files.index(QDir::rootPath());
    ASSERT_TRUE(root.isValid());
    // Column 2 is the type column. The ChooserColumns proxy maps it so that a top-level entry
    // reads "Unidade".
    const QModelIndex type = columns.mapFromSource(root.siblingAtColumn(2));
    EXPECT_EQ(type.data().toString().toStdString(), "Unidade");
}

}  // namespace
