// Test-only: preloaded (LD_PRELOAD) into the launcher process by the `--call` test, never
// linked into the launcher. When the application starts it watches for the period dialog and
// answers it as a user would, with key presses: it types the dates of PERIODO_ANSWER
// ("ddmmyyyy ddmmyyyy") over the two edits and clicks the OK button. Every other window is
// left alone.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

namespace {

void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    QTest::keyClicks(edit, text);
}

void answerPeriodDialog() {
    const QStringList dates =
        QString::fromLocal8Bit(std::getenv("PERIODO_ANSWER")).split(' ', Qt::SkipEmptyParts);
    if (dates.size() != 2) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, dates] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("PERIODO") || !dialog->isVisible())
            return;
        // As for a user, the focus moves (and the edits pass their dates on) only in the active
        // window.
        if (!dialog->isActiveWindow()) {
            dialog->activateWindow();
            return;
        }
        timer->stop();
        retype(dialog->findChild<QLineEdit*>(QStringLiteral("edit101")), dates[0]);
        retype(dialog->findChild<QLineEdit*>(QStringLiteral("edit102")), dates[1]);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("button201")),
                          Qt::LeftButton);
    });
    timer->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(answerPeriodDialog)
