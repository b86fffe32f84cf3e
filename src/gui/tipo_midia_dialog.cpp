#include "tipo_midia_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QRadioButton>

#include "dialog_look.h"
#include "dialog_units.h"
#include "enter_button.h"

namespace gui {

TipoMidiaDialog::TipoMidiaDialog(int unit, QWidget* parent)
    : QDialog(parent), unit_(unit == 0 ? 1 : unit) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Unidade de Armazenamento"));
    nameWidget(this, QStringLiteral("TIPOMIDIA"), windowTitle());
    setModal(true);
    resize(du::size(123, 108));
    setFont(templateFont());

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // the light frame
    frame->setGeometry(du::rect(1, 2, 120, 84));
    nameWidget(frame, QStringLiteral("frame"), windowTitle());

    struct Item {
        int id;
        const char* text;
        int top;
        int width;
    };
    const Item items[] = {{101, "Disquete (A:\\)", 10, 79},
                          {102, "Pen-Drive (USB)", 29, 79},
                          {103, "CD Regravável (CD-RW)", 48, 95},
                          {104, "Unidade de Disco (HD)", 67, 95}};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        QString text = QString::fromUtf8(items[i].text);
        auto* radio = new QRadioButton(text, this);
        radio->setGeometry(du::rect(18, items[i].top, items[i].width, 12));
        nameWidget(radio, QStringLiteral("radio%1").arg(items[i].id), text);
        group->addButton(radio, i + 1);
        if (i + 1 == unit_) radio->setChecked(true);
    }
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) unit_ = id;
    });

    auto* ok = new EnterButton(QString(), this);
    ok_ = ok;
    QRect okRect = du::rect(42, 90, 39, 14);
    ok->setGeometry(okRect);
    ok->setIcon(QIcon(okPicture(QSize(okRect.width() - 8, okRect.height() - 6))));
    ok->setIconSize(QSize(okRect.width() - 8, okRect.height() - 6));
    ok->setShortcut(QKeySequence(QStringLiteral("Alt+O")));  // the "&OK" of its text
    nameWidget(ok, QStringLiteral("button210"), QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The selected radio button has the focus; with none selected, the first one.
    (group->button(unit_) ? group->button(unit_) : group->button(1))->setFocus();
}

void TipoMidiaDialog::keyPressEvent(QKeyEvent* event) {
    // A radio button leaves Enter to its dialog, and OK is not a default button (Enter
    // elsewhere presses nothing): on the radio buttons, Enter confirms the choice.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        qobject_cast<QRadioButton*>(focusWidget())) {
        ok_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace gui
