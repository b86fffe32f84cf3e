#include "button_bar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>
#include <algorithm>

#include "button_picture.h"

namespace gui {

ButtonBar::ButtonBar(QWidget* parent, QSize buttonSize)
    : QDockWidget(parent),
      contents_(new QWidget(this)),
      grid_(new QGridLayout(contents_)),
      buttonSize_(buttonSize) {
    setObjectName("buttonBar");
    setAccessibleName("Barra de botões");
    setWindowTitle("Sistemas");
    contents_->setObjectName("buttonBarContents");
    contents_->setAccessibleName("Botões");
    // The bar's own gradient ground, lit from the left, behind the raised buttons.
    contents_->setAttribute(Qt::WA_StyledBackground);
    contents_->setStyleSheet(
        "#buttonBarContents { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #f4f4f8, stop:1 #a8b0c0); }");
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(contents_);
    setCursor(Qt::PointingHandCursor);
    // Docked, the bar is fixed to its edge like a frame part: no title, no dragging; only the
    // floating tool window can be moved, and its menu docks it again.
    hideTitle();
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

QToolButton* ButtonBar::addButton(const launcher::ButtonRow& row, std::function<void()> clicked) {
    auto* button = new QToolButton(contents_);
    button->setObjectName(QString::fromStdString("button" + row.picture));
    const QString name = QString::fromStdString(row.paintedName);
    button->setAccessibleName(name);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(QPixmap::fromImage(drawButtonPicture(name))));
    button->setIconSize(QSize(kPictureWidth, kPictureHeight));
    button->setFixedSize(buttonSize_);
    button->setAutoRaise(false);
    if (!row.tooltip.empty()) button->setToolTip(QString::fromStdString(row.tooltip));
    connect(button, &QToolButton::clicked, this, [clicked = std::move(clicked)] { clicked(); });
    buttons_.append(button);
    relayout(perLine_, columnByColumn_);
    return button;
}

void ButtonBar::relayout(int perLine, bool columnByColumn) {
    perLine_ = std::max(1, perLine);
    columnByColumn_ = columnByColumn;
    const int n = int(buttons_.size());
    for (QToolButton* b : buttons_) grid_->removeWidget(b);
    for (int i = 0; i < n; ++i) {
        if (columnByColumn)
            grid_->addWidget(buttons_[i], i % perLine_, i / perLine_);
        else
            grid_->addWidget(buttons_[i], i / perLine_, i % perLine_);
    }
    columns_ = columnByColumn ? std::max(1, (n + perLine_ - 1) / perLine_)
                              : std::max(1, std::min(n, perLine_));
    contents_->adjustSize();
}

void ButtonBar::hideTitle() {
    // An empty title widget of no size: the docked bar shows no title line.
    auto* none = new QWidget(this);
    none->setObjectName("buttonBarNoTitle");
    none->setAccessibleName("Sem título");
    none->setFixedSize(0, 0);
    QWidget* old = titleBarWidget();
    setTitleBarWidget(none);
    delete old;
}

void ButtonBar::floatAt(QPoint topLeft) {
    QWidget* old = titleBarWidget();
    setTitleBarWidget(nullptr);
    delete old;
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setFloating(true);
    relayout(2, false);  // two columns, row by row
    adjustSize();
    move(topLeft);
    show();
}

void ButtonBar::arrangeFor(Qt::DockWidgetArea area, QSize room) {
    if (isFloating()) setFloating(false);
    if (features() != QDockWidget::NoDockWidgetFeatures) {
        hideTitle();
        setFeatures(QDockWidget::NoDockWidgetFeatures);
    }
    const bool row = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    const int length = row ? room.width() : room.height();
    const int step = row ? buttonSize_.width() : buttonSize_.height();
    // Without a size yet, one line; the window arranges the bar again once it has one.
    const int perLine = length >= step ? length / step : int(buttons_.size());
    if (perLine == perLine_ && columnByColumn_ == !row) return;
    relayout(perLine, !row);
}

QMenu* ButtonBar::makeDockMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("dockMenu");
    menu->setAccessibleName("Posição da barra");
    struct Choice {
        const char* text;
        const char* name;
        Qt::DockWidgetArea area;
    };
    const Choice choices[] = {
        {"Acoplar acima", "dockTop", Qt::TopDockWidgetArea},
        {"Acoplar à esquerda", "dockLeft", Qt::LeftDockWidgetArea},
        {"Acoplar à direita", "dockRight", Qt::RightDockWidgetArea},
        {"Acoplar abaixo", "dockBottom", Qt::BottomDockWidgetArea},
    };
    for (const Choice& c : choices) {
        QAction* a = menu->addAction(QString::fromUtf8(c.text));
        a->setObjectName(c.name);
        connect(a, &QAction::triggered, this, [this, area = c.area] { emit dockRequested(area); });
    }
    return menu;
}

void ButtonBar::contextMenuEvent(QContextMenuEvent* event) {
    if (!isFloating()) return;
    QMenu* menu = makeDockMenu(this);
    menu->exec(event->globalPos());
    delete menu;
}

}  // namespace gui
