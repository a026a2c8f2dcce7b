#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace vantrel {

class PhotoTabController;

// The cells of a photo grid over a PhotoTabController: the add cell first
// when there is one, then one row per loaded photo. Resets, appends and
// replaced records of the controller reach the view as model changes.
class PhotoGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        RecordRole = Qt::UserRole + 1, // the photo's PhotoRecordPtr (as a pointer to it)
        PhotoIndexRole,                // the index in the controller's list, -1 for the add cell
        UrlRole,                       // the photo's address
    };

    explicit PhotoGridModel(QObject *parent = nullptr);

    void setController(PhotoTabController *controller);
    PhotoTabController *controller() const;
    void setAddCell(bool shown);
    bool hasAddCell() const { return _addCell; }
    // The row of a photo index and back (-1 for the add cell or out of range).
    int rowOf(int photoIndex) const { return photoIndex + (_addCell ? 1 : 0); }
    int photoIndexOf(int row) const { return row - (_addCell ? 1 : 0); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<PhotoTabController> _controller;
    QList<QMetaObject::Connection> _connections;
    bool _addCell = false;
};

} // namespace vantrel
