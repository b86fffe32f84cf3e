#pragma once
// The columns of the file choosers in Portuguese whatever the workstation's locale: Qt's file
// system model writes dates and sizes in the locale of the workstation (so "14 Dec 2026
// 22:47:55" under LANG=C) and takes the folder's type text from a translation context that
// Qt's Portuguese catalogue lacks ("Folder"). This proxy shows dates as dd/mm/yyyy hh:mm, sizes
// in kilobytes as Windows lists them ("1.234 KB") and "Pasta" / "Unidade" for folders and
// drives; the file types come from the MIME database, which already follows the run's
// Portuguese locale. Sorting stays the model's own, by the real values.
#include <QIdentityProxyModel>

namespace gui {

class ChooserColumns : public QIdentityProxyModel {
    Q_OBJECT
  public:
    explicit ChooserColumns(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace gui
