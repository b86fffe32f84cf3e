#pragma once
// The caption a window draws itself where its template gives it a caption bar without a system
// menu, and so without a close box. Window managers such as openbox put a close box and a
// window menu on every caption they draw, whatever the window's hints ask; so such a window
// asks for no frame at all (which every manager honours) and gets this one: its title on the
// caption colours (cut with an ellipsis only when it cannot fit), a thin border, moving by the
// caption and, when the window can change size, resizing by its edges. The contents keep their
// size and places below the caption: the window grows by the frame, as a manager's frame adds
// to a window.
#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace gui {

class CaptionFrame : public QObject {
    Q_OBJECT
  public:
    // Gives `window`, a top-level widget not shown yet, the frame; the window owns it.
    static CaptionFrame* attach(QWidget* window);

    QWidget* captionBar() const { return caption_; }
    // The title as the caption shows it: whole, or its start and an ellipsis.
    QString shownTitle() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit CaptionFrame(QWidget* window);
    bool resizable() const;
    Qt::Edges edgesAt(QPoint pos) const;
    void layoutCaption();
    void paintCaption();
    void paintBorder();
    bool captionMouse(QEvent* event);
    bool windowMouse(QEvent* event);

    QWidget* window_;
    QWidget* caption_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

}  // namespace gui
