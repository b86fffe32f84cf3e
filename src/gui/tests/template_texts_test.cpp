// The dialogs drawn from Windows templates place their controls in dialog units of the 8-point
// sans-serif dialog font, and those built in code in pixels meant for it; their texts must fit
// the boxes they are given, whatever font the desktop uses for other windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <functional>
#include <memory>

#include "gui/dlg_get_dialog.h"
#include "gui/menu_trans_boff_dialog.h"
#include "gui/pay_win_dos_dialog.h"
#include "gui/periodo_dialog.h"
#include "gui/tipo_midia_dialog.h"
#include "qt_test_app.h"

namespace {

// The width a control's text needs, its decorations included.
int neededWidth(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->fontMetrics().horizontalAdvance(label->text());
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        int indicator =
            radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, radio) +
            radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, radio);
        return indicator + radio->fontMetrics().horizontalAdvance(radio->text());
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return button->fontMetrics().horizontalAdvance(text);
}

TEST(TemplateTexts, FitTheirControlsWhateverTheDesktopFont) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"PERIODO", [] { return std::make_unique<gui::PeriodoDialog>(rt::Date(), rt::Date()); }},
        {"MENUTRANBOFF", [] { return std::make_unique<gui::MenuTransBoffDialog>(); }},
        {"TIPOMIDIA", [] { return std::make_unique<gui::TipoMidiaDialog>(1); }},
        // Built in code, in pixels, for the same font.
        {"PAYWINDOS", [] { return std::make_unique<gui::PayWinDosDialog>(); }},
        {"DLGGET pen-drive",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Confirme"), QStringLiteral("Letra do Pen-Drive (USB)"),
                 QStringLiteral("D"), QStringLiteral("!"), false);
         }},
        {"DLGGET e-mail",
         [] {
             return std::make_unique<gui::DlgGetDialog>(
                 QStringLiteral("Informe"), QStringLiteral("E-mail do escritório contábil:"),
                 QString(50, QLatin1Char(' ')), QString(50, QLatin1Char('X')), false);
         }},
    };
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);  // a desktop set up with a large font
    for (const QFont& font : {desktop, large}) {
        QApplication::setFont(font);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(font.pointSize()) + "pt");
            auto dialog = c.make();
            dialog->show();
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
                SCOPED_TRACE(w->objectName().toStdString());
                EXPECT_LE(neededWidth(w), w->width());
                EXPECT_LE(w->fontMetrics().height(), w->height());
            }
        }
    }
    QApplication::setFont(desktop);
}

}  // namespace
