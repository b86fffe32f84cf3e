#pragma once
// The main window's client area behind the bars: the tiled brush, or the wallpaper drawn from
// the window's top-left corner at the screen's size (the bars cover their share of it).
#include <QPixmap>
#include <QWidget>

namespace gui {

class WallpaperArea : public QWidget {
  public:
    explicit WallpaperArea(QWidget* parent);
    // An unreadable file gives false and leaves the area as it was.
    bool setWallpaper(const QString& file, QSize size);
    bool hasWallpaper() const { return !wallpaper_.isNull(); }
    const QPixmap& wallpaper() const { return wallpaper_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap wallpaper_;  // already stretched to the screen's size
};

}  // namespace gui
