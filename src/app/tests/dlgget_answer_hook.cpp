// Test-only: preloaded (LD_PRELOAD) into the launcher process by the `--call` tests, beside the
// period dialog's hook, never linked into the launcher. It answers the one-value dialogs
// (DLGGET) in the order they come with the values of DLGGET_ANSWERS, separated by "|", typed
// over the edit as a user would before clicking OK; it closes each message box with its OK
// button once it has appended "title|text" and a line end to the file BOX_LOG, so that the
// test sees every box the operation showed; it answers the Yes/No questions in order with the
// "yes" or "no" of YESNO_ANSWERS (separated by "|"), and the error dialog with Quit, logging
// each as a box ("Error|" and its text). Every other window is left alone.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace {

const char* kAnswered = "answeredByHook";

// Waits for a modal window of that name that is on the screen and active (focus, and the
// edits passing their values on, work only in the active window, for a user too).
QWidget* readyDialog(const char* name) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != QLatin1String(name) || !dialog->isVisible() ||
        dialog->property(kAnswered).toBool())
        return nullptr;
    if (!dialog->isActiveWindow()) {
        dialog->activateWindow();
        return nullptr;
    }
    dialog->setProperty(kAnswered, true);
    return dialog;
}

QStringList listOf(const char* variable) {
    return QString::fromUtf8(std::getenv(variable) ? std::getenv(variable) : "")
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

void logBox(const QString& boxLog, const QString& title, const QString& text) {
    QFile log(boxLog);
    if (!boxLog.isEmpty() && log.open(QIODevice::Append)) {
        log.write((title + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
        log.close();
    }
}

void answerDialogs() {
    const QStringList answers =
        QString::fromUtf8(std::getenv("DLGGET_ANSWERS") ? std::getenv("DLGGET_ANSWERS") : "")
            .split(QLatin1Char('|'));
    const QStringList yesNo = listOf("YESNO_ANSWERS");
    const QString boxLog =
        QString::fromLocal8Bit(std::getenv("BOX_LOG") ? std::getenv("BOX_LOG") : "");
    if (boxLog.isEmpty() && std::getenv("DLGGET_ANSWERS") == nullptr && yesNo.isEmpty()) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto next = std::make_shared<int>(0);
    auto nextYesNo = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [answers, yesNo, boxLog, next, nextYesNo] {
        if (QWidget* dialog = readyDialog("DLGGET")) {
            if (*next >= answers.size()) return;  // left open: the test runs out of time
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            edit->home(false);
            QTest::keyClicks(edit, answers[(*next)++]);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")),
                              Qt::LeftButton);
        } else if (QWidget* box = readyDialog("messageBox")) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                logBox(boxLog, message->windowTitle(), message->text());
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        } else if (QWidget* question = readyDialog("yesNoBox")) {
            if (*nextYesNo >= yesNo.size()) return;  // left open: the test runs out of time
            QTest::mouseClick(question->findChild<QPushButton*>(yesNo[(*nextYesNo)++]),
                              Qt::LeftButton);
        } else if (QWidget* error = readyDialog("errorDialog")) {
            auto* text = error->findChild<QPlainTextEdit*>(QStringLiteral("errorText"));
            logBox(boxLog, QStringLiteral("Error"),
                   text ? text->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' '))
                        : QString());
            QTest::mouseClick(error->findChild<QPushButton*>(QStringLiteral("quit")),
                              Qt::LeftButton);
        }
    });
    timer->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(answerDialogs)
