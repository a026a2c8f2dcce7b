/*
 * Presents a tab controller's photos to a view as a flat list, with one extra cell for adding when
 * that is switched on. It keeps no copy of the photos: rows are read from the controller on
 * demand, and the controller's signals are turned into resets, insertions and single-cell updates.
 * Rows and photo indexes are different numbers, converted by rowOf and photoIndexOf.
 */
#include "page/photo/photo_grid_model.h"

#include "controller/photo/photo_tab_controller.h"

namespace vantrel {

PhotoGridModel::PhotoGridModel(QObject *parent) : QAbstractListModel(parent) {}

PhotoTabController *PhotoGridModel::controller() const
{
    return _controller;
}

void PhotoGridModel::setController(PhotoTabController *controller)
{
    beginResetModel();
    // Cuts the previous controller off, so its later signals cannot alter rows that now belong to
    // another.
    for (const QMetaObject::Connection &c : std::as_const(_connections))
        disconnect(c);
    _connections.clear();
    _controller = controller;
    if (controller) {
        _connections << connect(controller, &PhotoTabController::listReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        _connections << connect(controller, &PhotoTabController::listAppended, this, [this](int first) {
            // With 60 photos and first at 40, photos 40 to 59 are announced. An empty append stops
            // here, since an insertion range may not end before it starts.
            const int last = _controller->count() - 1;
            if (last < first)
                return;
            // The rows are already in the controller's list: announce them as inserted.
            beginInsertRows({}, rowOf(first), rowOf(last));
            endInsertRows();
        });
        _connections << connect(controller, &PhotoTabController::recordReplaced, this, [this](int index) {
            const QModelIndex cell = this->index(rowOf(index));
            emit dataChanged(cell, cell);
        });
        _connections << connect(controller, &QObject::destroyed, this, [this] {
            beginResetModel();
            _controller = nullptr;
            endResetModel();
        });
    }
    endResetModel();
}

void PhotoGridModel::setAddCell(bool shown)
{
    // An unchanged value must not cause a reset, which would clear the view's selection.
    if (_addCell == shown)
        return;
    beginResetModel();
    _addCell = shown;
    endResetModel();
}

int PhotoGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return (_controller ? _controller->count() : 0) + (_addCell ? 1 : 0);
}

QVariant PhotoGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int photo = photoIndexOf(index.row());
    // False for the add cell, which answers -1 for its photo index and nothing for the other
    // roles.
    const bool isPhoto = _controller && photo >= 0 && photo < _controller->count();
    switch (role) {
    case PhotoIndexRole:
        return isPhoto ? photo : -1;
    case RecordRole:
        if (!isPhoto)
            return {};
        // Hands out the address of the list's element, not a copy. Readers must cast it back to
        // the exact element type and not keep it once the list changes.
        return QVariant::fromValue(static_cast<const void *>(&_controller->photos().at(photo)));
    case UrlRole:
    case Qt::DisplayRole:
        if (!isPhoto)
            return {};
        return role == UrlRole ? photoOf(*_controller->photos().at(photo)).url
                               : photoOf(*_controller->photos().at(photo)).originalName;
    default:
        return {};
    }
}

} // namespace vantrel
