#pragma once
// The main window's message bar: the maker's contact line at the left, a date item and a clock
// item at the right, both refreshed every 400 ms. A click on either asks for the system's date
// and time settings (dateTimeClicked).
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace gui {

class MessageBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit MessageBar(QWidget* parent = nullptr);

    void setContactLine(const QString& text);
    QLabel* contactItem() const { return contact_; }
    QLabel* dateItem() const { return date_; }
    QLabel* clockItem() const { return clock_; }
    // Brings the date and the clock up to date (the timer calls it every 400 ms).
    void refresh();

  signals:
    void dateTimeClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* contact_;
    QLabel* date_;
    QLabel* clock_;
    QTimer* timer_;
};

}  // namespace gui
