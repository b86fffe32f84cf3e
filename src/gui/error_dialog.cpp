#include "error_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

QString ErrorDialog::describe(const rt::Error& e) {
    QString text = QStringLiteral("Error %1/%2  %3")
                       .arg(QString::fromStdString(e.subsystem))
                       .arg(e.subCode)
                       .arg(QString::fromStdString(e.description));
    if (!e.operation.empty()) text += QStringLiteral(": ") + QString::fromStdString(e.operation);
    if (!e.fileName.empty())
        text += QStringLiteral("\nFile: ") + QString::fromStdString(e.fileName);
    if (e.genCode) text += QStringLiteral("\nGeneral code: %1").arg(e.genCode);
    if (e.osCode) text += QStringLiteral("\nOS code: %1").arg(e.osCode);
    return text;
}

ErrorDialog::ErrorDialog(const rt::Error& error, const std::function<void()>& openReport,
                         QWidget* parent)
    : QDialog(parent) {
    useBoxFrame(this);
    setWindowTitle(QStringLiteral("Error"));
    nameWidget(this, QStringLiteral("errorDialog"), QStringLiteral("Error"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    nameWidget(icon, QStringLiteral("icon"), QStringLiteral("Error"));
    auto* text = new QPlainTextEdit(describe(error), this);
    text->setReadOnly(true);
    text->setMinimumSize(420, 90);
    nameWidget(text, QStringLiteral("errorText"), QStringLiteral("Error"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& caption, const QString& name, rt::Ui::ErrorChoice c) {
        auto* b = new EnterButton(caption, this);
        QString plain = caption;
        nameWidget(b, name, plain.remove(QLatin1Char('&')));
        connect(b, &QPushButton::clicked, this, [this, c] {
            choice_ = c;
            accept();
        });
        buttons->addWidget(b);
        return b;
    };
    auto* quit =
        addButton(QStringLiteral("&Quit"), QStringLiteral("quit"), rt::Ui::ErrorChoice::Quit);
    if (error.canRetry)
        addButton(QStringLiteral("&Retry"), QStringLiteral("retry"), rt::Ui::ErrorChoice::Retry);
    if (error.canDefault)
        addButton(QStringLiteral("&Default"), QStringLiteral("default"),
                  rt::Ui::ErrorChoice::Default);
    if (openReport) {
        // The report opens in the text viewer beside the dialog, which waits on for an answer.
        auto* report = new EnterButton(QStringLiteral("&Error.log"), this);
        nameWidget(report, QStringLiteral("report"), QStringLiteral("Error.log"));
        connect(report, &QPushButton::clicked, this, [openReport] { openReport(); });
        buttons->addWidget(report);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Its size follows its text; a fixed size also keeps a maximise box off its caption.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    quit->setFocus();
}

}  // namespace gui
