#include "file_chooser.h"

#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "chooser_columns.h"

namespace gui {

FileChooser::FileChooser(QWidget* parent, const QString& title, const QString& directory)
    : QFileDialog(parent, title, directory) {
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(new ChooserColumns(this));
    // Qt sizes the columns for English texts; the Portuguese headers and type texts are longer.
    // The name column keeps its width (long names are elided) and can be dragged wider.
    for (QTreeView* view : findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // The columns follow the folder's contents as they are read in.
        connect(header, &QHeaderView::sectionResized, this,
                [this] { QTimer::singleShot(0, this, &FileChooser::makeRoom); });
    }
}

void FileChooser::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    makeRoom();
}

// Widens the places list to its longest name ("Computador") and then the dialog until the
// detail view holds every column, never past the screen.
void FileChooser::makeRoom() {
    if (!isVisible()) return;
    auto* splitter = findChild<QSplitter*>();
    auto* places = splitter ? qobject_cast<QListView*>(splitter->widget(0)) : nullptr;
    auto* view = findChild<QTreeView*>();
    if (!view || !view->isVisible()) return;
    int missing = 0;
    if (places && splitter->count() == 2) {
        const int needed =
            places->sizeHintForColumn(0) + 2 * places->frameWidth() +
            (places->verticalScrollBar()->isVisible() ? places->verticalScrollBar()->width() : 0);
        const int grow = needed - places->width();
        if (grow > 0) {
            QList<int> sizes = splitter->sizes();
            sizes[0] += grow;
            splitter->setSizes(sizes);
            missing += grow;
        }
    }
    missing += view->header()->length() - view->viewport()->width();
    if (missing <= 0) return;
    int widest = width() + missing;
    if (const QScreen* screen = this->screen())
        widest = std::min(
            widest, screen->availableGeometry().width() - (frameGeometry().width() - width()));
    if (widest <= width()) return;
    // Grown on both sides, so that it stays centred.
    move(x() - (widest - width()) / 2, y());
    resize(widest, height());
}

}  // namespace gui
