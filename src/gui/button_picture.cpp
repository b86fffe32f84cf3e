#include "button_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace gui {

namespace {

const QColor kGround(192, 192, 192);
const QColor kOvalDark(0, 32, 128);
const QColor kOvalLight(64, 112, 224);
const QColor kLetters(255, 255, 160);

// Splits a name into at most two lines of nearly equal length at a blank.
QStringList twoLines(const QString& name) {
    int best = -1;
    for (int i = 0; i < name.size(); ++i) {
        if (name[i] != ' ') continue;
        if (best < 0 || qAbs(name.size() - 2 * i) < qAbs(name.size() - 2 * best)) best = i;
    }
    if (best < 0) return {name};
    return {name.left(best), name.mid(best + 1)};
}

}  // namespace

QImage drawButtonPicture(const QString& paintedName) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    image.fill(kGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF oval(3, 2, kPictureWidth - 6, kPictureHeight - 4);
    QLinearGradient shade(oval.topLeft(), oval.bottomLeft());
    shade.setColorAt(0, kOvalLight);
    shade.setColorAt(0.55, kOvalDark.lighter(130));
    shade.setColorAt(1, kOvalDark);
    p.setPen(QPen(QColor(0, 0, 64), 1.5));
    p.setBrush(shade);
    p.drawEllipse(oval);

    // The letters stay inside the oval's inner box; the font shrinks until the name fits.
    const QRectF box = oval.adjusted(14, 3, -14, -3);
    QFont font("Arial");
    font.setItalic(true);
    font.setBold(true);
    for (int size = 13; size >= 6; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        const QStringList lines = fm.horizontalAdvance(paintedName) <= box.width()
                                      ? QStringList{paintedName}
                                      : twoLines(paintedName);
        int widest = 0;
        for (const QString& l : lines) widest = qMax(widest, fm.horizontalAdvance(l));
        const bool fits = widest <= box.width() && fm.height() * lines.size() <= box.height() + 2;
        if (!fits && size > 6) continue;
        p.setFont(font);
        p.setPen(kLetters);
        p.drawText(box, Qt::AlignCenter, lines.join('\n'));
        break;
    }
    return image;
}

QIcon drawWindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(size * 0.35, size * 0.35, size * 0.7);
        g.setColorAt(0, kOvalLight);
        g.setColorAt(1, kOvalDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont font("Arial");
        font.setBold(true);
        font.setItalic(true);
        font.setPixelSize(size / 2);
        p.setFont(font);
        p.setPen(kLetters);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "VD");
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace gui
