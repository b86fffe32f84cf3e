// The caption a window without a system menu draws itself: no frame asked of the window
// manager, the contents below the caption at their template places and sizes, the whole title
// shown while it fits (and cut with an ellipsis when the window is too narrow), no button.
#include "gui/caption_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/tipo_midia_dialog.h"
#include "qt_test_app.h"

namespace {

TEST(CaptionFrame, KeepsTheContentsBelowItsCaption) {
    gui::TipoMidiaDialog dialog(1);
    const QSize client = dialog.size();
    auto* ok = gui_test::child<QPushButton>(&dialog, "button210");
    auto* radio = gui_test::child<QRadioButton>(&dialog, "radio101");
    const QPoint okAt = ok->pos(), radioAt = radio->pos();

    gui::CaptionFrame* frame = gui::CaptionFrame::attach(&dialog);
    dialog.show();
    QWidget* caption = frame->captionBar();
    EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    const QPoint offset = radio->pos() - radioAt;
    EXPECT_EQ(ok->pos() - okAt, offset) << "controls moved apart";
    EXPECT_GE(offset.y(), caption->geometry().bottom() + 1) << "under the caption";
    EXPECT_EQ(dialog.size() - client, QSize(2 * offset.x(), offset.y() + offset.x()));
    EXPECT_EQ(frame->shownTitle(), QStringLiteral("Unidade de Armazenamento"));
    EXPECT_TRUE(caption->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(dialog.isModal());

    // Too narrow for its title, the caption cuts it as a caption bar does.
    dialog.resize(80, dialog.height());
    EXPECT_TRUE(frame->shownTitle().endsWith(QChar(0x2026)));
}

TEST(CaptionFrame, GivesALaidOutWindowItsMarginsAndKeepsItsModality) {
    QWidget window(nullptr, Qt::Dialog);
    window.setWindowTitle(QStringLiteral("Aguarde"));
    window.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("Gerando arquivo..."), &window);
    layout->addWidget(text);
    gui::CaptionFrame* frame = gui::CaptionFrame::attach(&window);
    window.show();
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_GT(text->y(), frame->captionBar()->geometry().bottom());
    EXPECT_EQ(frame->shownTitle(), QStringLiteral("Aguarde"));
}

}  // namespace
