#include "message_bar.h"

#include <QEvent>
#include <ctime>

#include "platform/runtime/clock.h"
#include "platform/runtime/date.h"

namespace gui {

namespace {
QLabel* item(QWidget* parent, const char* name, const QString& accessible) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(accessible);
    return label;
}
}  // namespace

MessageBar::MessageBar(QWidget* parent)
    : QStatusBar(parent),
      contact_(item(this, "contactLine", "Contato")),
      date_(item(this, "dateItem", "Data")),
      clock_(item(this, "clockItem", "Hora")),
      timer_(new QTimer(this)) {
    setObjectName("messageBar");
    setAccessibleName("Barra de mensagens");
    setSizeGripEnabled(false);
    contact_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addWidget(contact_, 1);
    for (QLabel* l : {date_, clock_}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        addPermanentWidget(l);
    }
    timer_->setObjectName("clockTimer");
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &MessageBar::refresh);
    timer_->start();
    refresh();
}

void MessageBar::setContactLine(const QString& text) {
    contact_->setText(text);
}

void MessageBar::refresh() {
    // Through the run's clock, so that the items show the time the rest of the launcher uses.
    const std::time_t now = rt::clock().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    const rt::Date today = rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    date_->setText(QString::fromStdString(today.toString()));
    clock_->setText(QString::asprintf("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec));
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == date_ || watched == clock_) && event->type() == QEvent::MouseButtonRelease)
        emit dateTimeClicked();
    return QStatusBar::eventFilter(watched, event);
}

}  // namespace gui
