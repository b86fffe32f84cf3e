#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <fstream>

#include "gui/qt_ui.h"
#include "qt_test_app.h"

using gui_test::whenModal;

namespace {

struct Chosen {
    QString directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString title;
};

// Answers the chooser with `answer` (empty: cancel).
void answerChooser(Chosen& seen, const QString& answer) {
    whenModal([&seen, answer](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        seen.directory = dialog->directory().absolutePath();
        seen.mode = dialog->fileMode();
        seen.title = dialog->windowTitle();
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(answer);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

TEST(Choosers, FolderChooserStartsAtTheProposedFolder) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("DESTINO"));
    const QString before = QDir::currentPath();
    gui::QtUi ui;
    Chosen seen;
    answerChooser(seen, tmp.path() + QStringLiteral("/DESTINO"));
    std::string chosen = ui.chooseFolder("Selecione a pasta", tmp.path().toStdString());
    EXPECT_EQ(chosen, (tmp.path() + QStringLiteral("/DESTINO")).toStdString());
    EXPECT_EQ(seen.directory, tmp.path());
    EXPECT_EQ(seen.title, QStringLiteral("Selecione a pasta"));
    EXPECT_EQ(QDir::currentPath(), before);

    answerChooser(seen, QString());
    EXPECT_EQ(ui.chooseFolder("Selecione a pasta", tmp.path().toStdString()), "");

    // Host paths in and out as UTF-8, accented folder names included.
    const QString accented = tmp.path() + QStringLiteral("/Cópias Contábeis");
    QDir(tmp.path()).mkdir(QStringLiteral("Cópias Contábeis"));
    QDir(accented).mkdir(QStringLiteral("Março"));
    answerChooser(seen, accented + QStringLiteral("/Março"));
    chosen = ui.chooseFolder("Selecione a pasta", accented.toStdString());
    EXPECT_EQ(seen.directory, accented);
    EXPECT_EQ(chosen, (accented + QStringLiteral("/Março")).toUtf8().toStdString());
}

TEST(Choosers, OpenFileChooserTakesOnlyExistingFiles) {
    QTemporaryDir tmp;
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

}  // namespace
