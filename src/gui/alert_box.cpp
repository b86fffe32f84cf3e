#include "alert_box.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

AlertBox::AlertBox(const QString& text, const QString& title, QWidget* parent) : QDialog(parent) {
    useBoxFrame(this);
    setWindowTitle(title);
    nameWidget(this, QStringLiteral("alertBox"), title);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    nameWidget(icon, QStringLiteral("icon"), title);
    auto* box = new QPlainTextEdit(text, this);
    box->setReadOnly(true);
    // The box opens as large as its text, so that a list (the tables a backup left out) reads
    // whole; past two thirds of the screen its lines wrap, and past that height it scrolls.
    const QFontMetrics fm(box->font());
    const QString shown = box->toPlainText();
    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int margins = 2 * box->frameWidth() + 2 * int(box->document()->documentMargin());
    QSize room(800, 600);
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        room = screen->availableGeometry().size() * 2 / 3;
    const int textWidth = std::min(widest + fm.averageCharWidth(), room.width() - margins);
    // Wrapped about as the box will wrap it (a character narrower, to be safe): the lines it
    // takes, each a line of the font high, and a line to spare for the box's own margins.
    QTextDocument laidOut;
    laidOut.setDefaultFont(box->font());
    laidOut.setDocumentMargin(0);
    laidOut.setPlainText(shown);
    laidOut.setTextWidth(textWidth - fm.averageCharWidth());
    laidOut.size();  // lays it out
    int lineCount = 0;
    for (QTextBlock block = laidOut.begin(); block.isValid(); block = block.next())
        lineCount += std::max(1, block.layout()->lineCount());
    const int textHeight = (lineCount + 1) * fm.lineSpacing();
    box->setMinimumSize(QSize(textWidth + margins, std::min(textHeight + margins, room.height()))
                            .expandedTo(QSize(360, 80)));
    nameWidget(box, QStringLiteral("alertText"), title);

    auto* ok = new EnterButton(QStringLiteral("&OK"), this);
    nameWidget(ok, QStringLiteral("ok"), QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(box, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // Wide enough for the whole title beside the window manager's buttons, and of a fixed size,
    // so that the manager gives it no maximise box.
    setMinimumWidth(captionWidth(title));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

}  // namespace gui
