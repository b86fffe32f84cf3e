#pragma once
// DLGGET: one value edited under a prompt, in pixel coordinates: width (4 + N) x 7.9 and height
// 135, N the longer of the trimmed prompt and a text value (1 for a number); ":" appended to the
// prompt unless it ends with one; the edit takes the picture as its template, masks a password
// and right-aligns numbers. "&OK", Esc and the close box close it; Enter moves to the next
// control. Three measures give way to what the user must see: the edit is never narrower than
// the characters its picture takes nor lower than a line of its font in its frame (the button
// and the dialog's bottom move down by what it grows), and a prompt of several lines shows
// every line.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class PictureValidator;

class DlgGetDialog : public QDialog {
    Q_OBJECT
  public:
    DlgGetDialog(const QString& caption, const QString& prompt, const QString& value,
                 const QString& picture, bool password, QWidget* parent = nullptr);
    DlgGetDialog(const QString& caption, const QString& prompt, double value,
                 const QString& picture, bool password, QWidget* parent = nullptr);

    // The edited text, padded with blanks to the length of the edit's buffer (the caller's
    // value keeps its length, as a fixed-length field does).
    QString text() const;
    double number() const;  // 0 for an empty edit

    static int widthFor(int n) { return int((4 + n) * 7.9); }
    static QString promptWithColon(const QString& prompt);
    // The prompt as it is drawn: its lines (CR LF, CR or LF between them) one under the other.
    static QString promptLines(const QString& prompt);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build(const QString& caption, const QString& prompt, int valueLength,
               const QString& initialText, int formattedLength, bool password);
    int editWidth(int formattedLength) const;

    bool number_ = false;
    int bufferLength_ = 0;
    PictureValidator* validator_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace gui
