#pragma once
// The launcher's button bar: picture buttons stacked from the top, docked at an edge of the main
// window (one column at the left or right, one row at the top or bottom, and as many more as
// the buttons need to fit the edge), or floating as a small tool window owned by the main
// window with the buttons in two columns, whose right-click menu docks it again.
#include <QDockWidget>
#include <QGridLayout>
#include <QList>
#include <QMenu>
#include <QToolButton>
#include <functional>

#include "launcher/button_row.h"

namespace gui {

class ButtonBar : public QDockWidget {
    Q_OBJECT
  public:
    ButtonBar(QWidget* parent, QSize buttonSize);

    // A button for the row, below (or beside) the earlier ones; `clicked` runs on each press.
    QToolButton* addButton(const launcher::ButtonRow& row, std::function<void()> clicked);
    const QList<QToolButton*>& buttons() const { return buttons_; }

    // Floating: a tool window with two columns, its top-left at `topLeft` (global).
    void floatAt(QPoint topLeft);
    // Docked at an edge (the main window places the dock; this arranges the buttons). `room`
    // is what the window gives its docks: the height between the top of its client area and
    // the message bar for the left and right edges, its width for the top and bottom. Buttons
    // that do not fit it in one column (or row) go into the next, so the bar never asks the
    // window to grow past its size (a maximised window stays maximised).
    void arrangeFor(Qt::DockWidgetArea area, QSize room);
    int columns() const { return columns_; }

    // The floating window's dock menu (top, left, right, bottom), owned by `parent`.
    QMenu* makeDockMenu(QWidget* parent);

  signals:
    // The dock menu's choice.
    void dockRequested(Qt::DockWidgetArea area);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void hideTitle();
    // `perLine` buttons to a row (row by row) or to a column (column by column).
    void relayout(int perLine, bool columnByColumn);

    QWidget* contents_;
    QGridLayout* grid_;
    QSize buttonSize_;
    QList<QToolButton*> buttons_;
    int perLine_ = 1;
    bool columnByColumn_ = true;
    int columns_ = 1;
};

}  // namespace gui
