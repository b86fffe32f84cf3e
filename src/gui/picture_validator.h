#pragma once
// The edit template of a picture, one character per position: "9" a digit, "!" any character
// with letters a-z turned to capitals, "X" (or any other template character) any character.
// A leading function "@!" turns every letter to capitals; the template follows after a blank.
// For numbers the positions take digits and a leading minus sign, and a decimal point only
// where the template has one, with no more places on either side of it than the template shows.
#include <QString>
#include <QValidator>

namespace gui {

class PictureValidator : public QValidator {
    Q_OBJECT
  public:
    PictureValidator(const QString& picture, bool number, QObject* parent = nullptr);

    const QString& templ() const { return template_; }
    State validate(QString& input, int& pos) const override;

  private:
    QString template_;
    bool upperAll_ = false;
    bool number_ = false;
};

}  // namespace gui
