#pragma once
// The wait window: a small modal window with a title and a centred one-line text, centred on
// the screen; a text too long for a line of the screen is broken into lines (a path longer than
// a line shortened in its middle), so the window stays within the screen. run() shows it, lets
// it paint, runs the action on this thread and closes it when the action ends; an exception
// from the action goes on after the window has closed. Windows keep painting while the action
// calls Ui::processEvents (the program waits do).
#include <QDialog>
#include <functional>

class QLabel;

namespace gui {

class WaitWindow : public QDialog {
    Q_OBJECT
  public:
    WaitWindow(const QString& text, const QString& title, QWidget* parent = nullptr);
    void run(const std::function<void()>& action);

  protected:
    void closeEvent(QCloseEvent* event) override;   // the user cannot close it
    void keyPressEvent(QKeyEvent* event) override;  // nor Esc

  private:
    QLabel* label_ = nullptr;
    bool running_ = false;
};

}  // namespace gui
