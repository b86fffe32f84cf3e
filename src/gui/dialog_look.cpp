#include "dialog_look.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace gui {

void useBoxFrame(QWidget* box) {
    box->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint |
                        (box->windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
    // These flags ask for no minimise or maximise box (in the window's Motif hints). Openbox
    // draws a minimise box on every dialog regardless and offers maximise to a window that can
    // be resized, so a box that needs no resizing is given a fixed size by its caller. Naming
    // another window type (a toolbar) would remove the minimise box there, but misnames the box
    // to every window manager, some of which then draw no frame or give it no keyboard.
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = nullptr;
    if (QWidget* owner = window->parentWidget()) screen = owner->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize outer = window->frameGeometry().size();
    if (!outer.isValid() || outer.isEmpty()) outer = window->size();
    window->move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

QFont templateFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // 8 points at the 96 dpi the layouts assume: 11 pixels, in a line 13 pixels high.
    font.setPixelSize(11);
    return font;
}

int captionWidth(const QString& title) {
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int button = fm.height() + 8;
    // Four buttons, and as much again for the frame and the room around the title.
    return fm.horizontalAdvance(title) + 5 * button;
}

QPixmap okPicture(const QSize& size) {
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    // The tick takes a square at the left, the word the rest.
    QPainterPath tick;
    tick.moveTo(0.15 * h, 0.55 * h);
    tick.lineTo(0.40 * h, 0.80 * h);
    tick.lineTo(0.85 * h, 0.20 * h);
    p.setPen(QPen(QColor(0, 128, 0), qMax<qreal>(2.0, h / 7), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(tick);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(8, int(h * 0.6)));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(h, 0, size.width() - h, h), Qt::AlignCenter, QStringLiteral("OK"));
    return pix;
}

}  // namespace gui
