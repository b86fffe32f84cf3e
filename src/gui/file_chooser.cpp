#include "file_chooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "chooser_columns.h"
#include "launcher/drive_paths_port.h"

namespace gui {

namespace {

// The parts of Qt's file dialog that a chooser speaking drive letters works on, by the object
// names Qt gives them.
const QString kPlaces = QStringLiteral("sidebar");
const QString kLookIn = QStringLiteral("lookInCombo");
const QString kFileName = QStringLiteral("fileNameEdit");
const QString kList = QStringLiteral("listView");

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == QLatin1Char(':');
}

// The folder an entry of the places or of the folder list stands for: the one URL among its
// data ("file:" alone stands for the computer, no folder).
QString folderOf(const QMap<int, QVariant>& data) {
    for (const QVariant& value : data)
        if (value.typeId() == QMetaType::QUrl) return value.toUrl().toLocalFile();
    return QString();
}

}  // namespace

FileChooser::FileChooser(QWidget* parent, const QString& title, const QString& directory,
                         const launcher::DrivePathsPort* drives)
    : QFileDialog(parent, title, directory), drives_(drives) {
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
    if (drives_) speakDriveLetters();
}

// The clerk knows the drives by their letters, as every message of the program names them:
// the places are those letters (no home folder, no host root), the folder shown reads
// "E:\COPIAS", and a name typed that way is understood.
void FileChooser::speakDriveLetters() {
    if (auto* places = findChild<QListView*>(kPlaces)) spellEntries(places->model(), true);
    if (auto* lookIn = findChild<QComboBox*>(kLookIn)) spellEntries(lookIn->model(), false);
    QList<QUrl> drives;
    for (const launcher::DrivePlace& drive : drives_->drives())
        drives << QUrl::fromLocalFile(QString::fromStdString(drive.hostFolder));
    setSidebarUrls(drives);

    if (auto* name = findChild<QLineEdit*>(kFileName)) {
        name->installEventFilter(this);
        // Qt finds no such file under the folder shown and disables its button; the name is
        // checked when it is taken (accept()).
        connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!typedAsTheProgramSpells(text)) return;
            if (auto* box = findChild<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        button->setEnabled(true);
        });
    }
}

void FileChooser::spellEntries(QAbstractItemModel* model, bool lettersOnly) {
    if (!model) return;
    // Qt names each entry as it fills or refreshes it (with the host path); each time, the
    // name is put back as the program spells it. Setting an equal name again changes nothing,
    // so this settles at once.
    auto spell = [this, model, lettersOnly](int first, int last) {
        for (int row = std::max(first, 0); row <= last && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString folder = folderOf(model->itemData(index));
            if (folder.isEmpty()) continue;
            const QString name = spelled(folder, lettersOnly);
            if (name.isEmpty()) continue;
            if (index.data(Qt::DisplayRole).toString() != name)
                model->setData(index, name, Qt::DisplayRole);
            const QVariant tip = index.data(Qt::ToolTipRole);
            const QString fullName = spelled(folder, false);
            if (tip.isValid() && tip.toString() != fullName)
                model->setData(index, fullName, Qt::ToolTipRole);
        }
    };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [spell](const QModelIndex&, int first, int last) { spell(first, last); });
    connect(
        model, &QAbstractItemModel::dataChanged, this,
        [spell](const QModelIndex& from, const QModelIndex& to) { spell(from.row(), to.row()); });
    spell(0, model->rowCount() - 1);
}

QString FileChooser::spelled(const QString& hostPath, bool lettersOnly) const {
    const auto name = drives_->systemPath(hostPath.toStdString());
    if (!name) return QString();
    QString text = QString::fromStdString(*name);
    // A drive's own folder ("E:\") is the drive, named by its letter among the places.
    if (lettersOnly && text.size() == 3 && text.endsWith(QLatin1Char('\\'))) text.chop(1);
    return text;
}

bool FileChooser::typedAsTheProgramSpells(const QString& text) const {
    const QString name = text.trimmed();
    return drives_ && (startsWithDrive(name) || name.contains(QLatin1Char('\\')));
}

std::optional<QString> FileChooser::hostOfTyped(const QString& typed) const {
    QString name = typed.trimmed();
    if (!startsWithDrive(name)) {
        // "\PASTA" lies on the drive of the folder shown, "PASTA\ARQ" below that folder.
        const auto here = drives_->systemPath(directory().absolutePath().toStdString());
        if (!here) return std::nullopt;
        QString shown = QString::fromStdString(*here);
        if (name.startsWith(QLatin1Char('\\')))
            name = shown.left(2) + name;
        else
            name = (shown.endsWith(QLatin1Char('\\')) ? shown : shown + QLatin1Char('\\')) + name;
    }
    const auto host = drives_->hostPath(name.toStdString());
    if (!host) return std::nullopt;
    return QString::fromStdString(*host);
}

void FileChooser::accept() {
    auto* name = findChild<QLineEdit*>(kFileName);
    const QString typed = name ? name->text() : QString();
    if (!typedAsTheProgramSpells(typed)) {
        QFileDialog::accept();
        return;
    }
    const std::optional<QString> host = hostOfTyped(typed);
    const QFileInfo found(host.value_or(QString()));
    const bool folders = fileMode() == QFileDialog::Directory;
    if (!host || !found.exists() || (folders && !found.isDir())) {
        // Qt's own words for a name not found, from its Portuguese catalogue, naming the name
        // as it was typed.
        QString message =
            QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.");
        if (folders)
            message = QFileDialog::tr(
                "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
        QMessageBox::warning(this, windowTitle(), message.arg(typed.trimmed()));
        return;
    }
    if (!folders && found.isDir()) {
        // As with a folder opened from the list: the chooser goes into it and lists it.
        setDirectory(found.absoluteFilePath());
        name->clear();
        return;
    }
    // What was picked in the list before gives way to the name typed.
    if (auto* list = findChild<QListView*>(kList))
        if (list->selectionModel()) list->selectionModel()->clearSelection();
    name->setText(found.absoluteFilePath());
    QFileDialog::accept();
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a name typed with a drive letter takes it, even while Qt's button is disabled.
    if (watched->objectName() == kFileName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            typedAsTheProgramSpells(static_cast<QLineEdit*>(watched)->text())) {
            accept();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

void FileChooser::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    makeRoom();
}

// Widens the places list to its longest name and then the dialog until the detail view holds
// every column, never past the screen.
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
