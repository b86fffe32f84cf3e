#pragma once
// The launcher's button bar: picture buttons stacked from the top, docked at an edge of the main
// window (one column at the left or right, one row at the top or bottom), or floating as a
// small tool window owned by the main window with the buttons in two columns, whose right-click
// menu docks it again.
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
    // Docked at an edge (the main window places the dock; this arranges the buttons).
    void arrangeFor(Qt::DockWidgetArea area);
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
    void relayout(int columns, bool horizontal);

    QWidget* contents_;
    QGridLayout* grid_;
    QSize buttonSize_;
    QList<QToolButton*> buttons_;
    int columns_ = 1;
    bool horizontal_ = false;
};

}  // namespace gui
