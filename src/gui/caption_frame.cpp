#include "caption_frame.h"

#include <QEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "dialog_look.h"

namespace gui {

namespace {
constexpr int kBorder = 1;   // the thin border around the whole window
constexpr int kGrip = 4;     // how far inside the edge a press resizes
constexpr int kPadding = 4;  // between the caption's edge and its title

int captionHeight(const QWidget* caption) {
    return QFontMetrics(caption->font()).height() + 6;
}
}  // namespace

CaptionFrame* CaptionFrame::attach(QWidget* window) {
    return new CaptionFrame(window);
}

CaptionFrame::CaptionFrame(QWidget* window)
    : QObject(window), window_(window), caption_(new QWidget(window)) {
    setObjectName(QStringLiteral("captionFrame"));
    // No frame from the window manager; the window stays of its type (a dialog stays a dialog,
    // modal as before).
    const Qt::WindowModality modality = window->windowModality();
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint);
    window->setWindowModality(modality);

    nameWidget(caption_, QStringLiteral("caption"), window->windowTitle());
    caption_->setFocusPolicy(Qt::NoFocus);
    QFont bold = window->font();
    bold.setBold(true);
    caption_->setFont(bold);
    const int height = captionHeight(caption_);

    const QMargins frame(kBorder, kBorder + height, kBorder, kBorder);
    const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (window->layout()) {
        window->setContentsMargins(window->contentsMargins() + frame);
    } else {
        // Controls placed by their template's coordinates keep them, below the caption.
        for (QObject* o : window->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != caption_ && !w->isWindow())
                w->move(w->pos() + QPoint(frame.left(), frame.top()));
        }
    }
    const QSize size = window->size() + extra;
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(size);
    } else {
        if (!window->minimumSize().isNull()) window->setMinimumSize(window->minimumSize() + extra);
        window->resize(size);
    }
    window->setMouseTracking(true);
    window->installEventFilter(this);
    caption_->installEventFilter(this);
    layoutCaption();
}

QString CaptionFrame::shownTitle() const {
    return QFontMetrics(caption_->font())
        .elidedText(window_->windowTitle(), Qt::ElideRight, caption_->width() - 2 * kPadding);
}

bool CaptionFrame::resizable() const {
    return window_->minimumSize() != window_->maximumSize();
}

Qt::Edges CaptionFrame::edgesAt(QPoint pos) const {
    Qt::Edges edges;
    if (!resizable()) return edges;
    if (pos.x() < kGrip) edges |= Qt::LeftEdge;
    if (pos.x() >= window_->width() - kGrip) edges |= Qt::RightEdge;
    if (pos.y() < kGrip) edges |= Qt::TopEdge;
    if (pos.y() >= window_->height() - kGrip) edges |= Qt::BottomEdge;
    return edges;
}

void CaptionFrame::layoutCaption() {
    caption_->setGeometry(kBorder, kBorder, window_->width() - 2 * kBorder,
                          captionHeight(caption_));
    caption_->raise();
}

void CaptionFrame::paintCaption() {
    QPainter p(caption_);
    const QPalette& pal = window_->palette();
    const bool active = window_->isActiveWindow();
    const QColor base = active ? pal.color(QPalette::Active, QPalette::Highlight)
                               : pal.color(QPalette::Active, QPalette::Mid);
    QLinearGradient ground(0, 0, caption_->width(), 0);
    ground.setColorAt(0, base);
    ground.setColorAt(1, base.lighter(140));
    p.fillRect(caption_->rect(), ground);
    p.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                    : pal.color(QPalette::Active, QPalette::Window));
    p.drawText(caption_->rect().adjusted(kPadding, 0, -kPadding, 0),
               Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
}

void CaptionFrame::paintBorder() {
    QPainter p(window_);
    p.setPen(window_->palette().color(QPalette::Active, QPalette::Shadow));
    p.drawRect(window_->rect().adjusted(0, 0, -1, -1));
}

bool CaptionFrame::captionMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) return false;
            // The manager moves the window when it can; on a bare server the caption does.
            if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) return true;
            dragging_ = true;
            dragOffset_ = global - window_->pos();
            return true;
        case QEvent::MouseMove:
            if (dragging_) window_->move(global - dragOffset_);
            return dragging_;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            return true;
        default:
            return false;
    }
}

bool CaptionFrame::windowMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edgesAt(mouse->position().toPoint());
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        const bool diagonal =
            (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
        if (!edges) {
            window_->unsetCursor();
        } else if (diagonal) {
            const bool falling =
                edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            window_->setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else {
            window_->setCursor(edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor
                                                                      : Qt::SizeVerCursor);
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges &&
        window_->windowHandle())
        return window_->windowHandle()->startSystemResize(edges);
    return false;
}

bool CaptionFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == caption_) {
        switch (event->type()) {
            case QEvent::Paint:
                paintCaption();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                return captionMouse(event);
            default:
                return false;
        }
    }
    switch (event->type()) {
        case QEvent::Resize:
            layoutCaption();
            break;
        case QEvent::Paint:
            paintBorder();
            break;
        case QEvent::WindowTitleChange:
            caption_->setAccessibleName(window_->windowTitle());
            caption_->update();
            break;
        case QEvent::ActivationChange:
            caption_->update();
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            return windowMouse(event);
        default:
            break;
    }
    return false;
}

}  // namespace gui
