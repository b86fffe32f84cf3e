#include "wallpaper_area.h"

#include <QImageReader>
#include <QPainter>

namespace gui {

WallpaperArea::WallpaperArea(QWidget* parent) : QWidget(parent) {
    setObjectName("wallpaperArea");
    setAccessibleName("Área de trabalho");
}

bool WallpaperArea::setWallpaper(const QString& file, QSize size) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    // Stretched once: the screen's size is fixed for the run.
    wallpaper_ =
        QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
    return true;
}

void WallpaperArea::paintEvent(QPaintEvent*) {
    if (wallpaper_.isNull()) return;  // the window's own background shows
    QPainter p(this);
    // The picture's corner is the window's client corner, not this area's.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    p.drawPixmap(-origin, wallpaper_);
}

}  // namespace gui
