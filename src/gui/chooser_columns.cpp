#include "chooser_columns.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace gui {

namespace {
// The columns of QFileSystemModel.
enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3 };
}  // namespace

ChooserColumns::ChooserColumns(QObject* parent) : QIdentityProxyModel(parent) {}

QVariant ChooserColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
        case kSize: {
            if (files->isDir(source)) break;
            // As Windows lists files: whole kilobytes of 1024 bytes, rounded up (a file of a
            // few bytes is "1 KB", an empty one "0 KB"), thousands grouped: "1.234 KB".
            const qint64 kilobytes = (files->size(source) + 1023) / 1024;
            return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kilobytes) +
                   QStringLiteral(" KB");
        }
        case kType:
            if (!files->isDir(source)) break;
            return files->fileInfo(source).isRoot() ? QStringLiteral("Unidade")
                                                    : QStringLiteral("Pasta");
        case kModified:
            return files->lastModified(source).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        default:
            break;
    }
    return QIdentityProxyModel::data(index, role);
}

}  // namespace gui
