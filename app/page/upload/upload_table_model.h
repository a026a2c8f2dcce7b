#pragma once

#include "controller/upload/upload_item.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>
#include <vector>

namespace vantrel {

// The rows of one tab of the upload dialog. setItems() brings the rows in
// line with the queue in place: rows that left are removed, new ones
// inserted where they belong, and only rows whose shown values changed get
// dataChanged, so a refresh every second costs nothing when nothing moved.
class UploadTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Tab { Uploading = 0, Complete = 1, Error = 2 };
    enum Column { NameColumn, ProjectColumn, SizeColumn, StatusColumn, ActionColumn, ColumnCount };
    enum Role { StatusColorRole = Qt::UserRole + 1 };

    explicit UploadTableModel(Tab tab, QObject *parent = nullptr);

    Tab tab() const { return _tab; }
    void setItems(const QList<UploadItemPtr> &items);
    UploadItemPtr itemAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "婚纱/预告片": the owner's title and the kind's suffix.
    static QString projectText(const UploadItem &item);
    // The state's text; in the failure tab the error message when there is one.
    QString statusText(const UploadItem &item) const;
    // The row actions of the tab, left to right.
    QStringList actions() const;
    // Those of one row: a failed photo that can never pass is not retried.
    QStringList actionsAt(int row) const;
    static QString errorHelpHtml();
    // The failure tab's tooltip of a row: its own reason, whole, above the
    // list of the kinds of failure.
    QString errorToolTip(const UploadItem &item) const;

private:
    struct Shown
    {
        UploadStatus status;
        qint64 size;
        std::optional<QString> errorMsg;
        bool refusedForGood;
        bool operator==(const Shown &) const = default;
    };
    static Shown shownOf(const UploadItem &item);

    Tab _tab;
    QList<UploadItemPtr> _rows;
    std::vector<Shown> _shown;
};

} // namespace vantrel
