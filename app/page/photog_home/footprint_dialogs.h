#pragma once

#include "model/user.h"
#include "widget/dialog_handle.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QStackedLayout;

namespace vantrel {

class FootprintList;
class ProgressRing;
class ReadFailedView;

// The rows of a footprint list: in the card form a day label or two cards
// side by side, in the timeline form one footprint per row with its day's
// label on the day's first row. Avatars arrive through the picture cache.
class FootprintRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        LabelRole = Qt::UserRole + 1, // the day label of the row, or ""
        PrintsRole,                   // the row's footprint indexes (QList<int>)
    };

    FootprintRowsModel(FootprintList *list, bool timeline, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    FootprintList *list() const { return _list; }
    bool isTimeline() const { return _timeline; }
    // The avatar picture, asked for on first use.
    QImage avatar(const QString &url) const;
    void rebuild();
    // The footprint whose sharer's name is under the pointer (its name is
    // drawn underlined), or -1.
    int hoveredSharer() const { return _hoveredSharer; }
    void setHoveredSharer(int print) { _hoveredSharer = print; }

private:
    struct Row
    {
        QString label;
        QList<int> prints;
    };

    FootprintList *_list;
    bool _timeline;
    QList<Row> _rows;
    int _hoveredSharer = -1;
    mutable QHash<QString, QImage> _avatars;
};

// "访客足迹": every footprint of the studio by day, two cards a row.
class UserFootprintDialog : public QWidget
{
    Q_OBJECT
public:
    explicit UserFootprintDialog(QWidget *parent = nullptr);
    ~UserFootprintDialog() override;
    static DialogHandle open(QWidget *context);

    FootprintList *list() const { return _list; }
    QListView *view() const { return _view; }
    // A press on a card (or on its sharer's name) of the list.
    void pressAt(const QPoint &viewPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What lies under a point of the list: a footprint's card, or the
    // sharer's name on it.
    struct Hit
    {
        int print = -1;
        bool sharer = false;
    };
    Hit _hitAt(const QPoint &viewPos) const;
    // The pointer moved to `viewPos` (none: it left the list): the hand
    // over a card, the sharer's name underlined under it.
    void _pointerAt(std::optional<QPoint> viewPos);
    void _refresh();

    FootprintList *_list = nullptr;
    FootprintRowsModel *_model = nullptr;
    QListView *_view = nullptr;
    QStackedLayout *_stack = nullptr;
    ReadFailedView *_failedView = nullptr;
};

// "<nickname>的访问足迹": one user's footprints as a timeline.
class UserFootprintDetailDialog : public QWidget
{
    Q_OBJECT
public:
    explicit UserFootprintDetailDialog(const User &user, QWidget *parent = nullptr);
    ~UserFootprintDetailDialog() override;
    static DialogHandle open(QWidget *context, const User &user);

    FootprintList *list() const { return _list; }
    QListView *view() const { return _view; }

private:
    void _refresh();

    FootprintList *_list = nullptr;
    FootprintRowsModel *_model = nullptr;
    QListView *_view = nullptr;
    QStackedLayout *_stack = nullptr;
    ReadFailedView *_failedView = nullptr;
};

// Pages on when a list view stands at its end (not at its start).
void watchFootprintEnd(QListView *view, FootprintList *list);

} // namespace vantrel
