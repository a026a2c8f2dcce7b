/*
 * Reads one customer's picks of a project and shows them as a grid of thumbnails that can be
 * handed to the filter tool. Building the dialog starts the first request; a full page asks for
 * the next one, and the last reply or a failure ends in _show. That method alone switches the
 * visible page, from _loading, _loadStatus and _photos, so changes to these three appear only once
 * it runs. The grid's model keeps no copy of the picks: it reads the dialog's _photos through a
 * pointer, and the delegate takes its texts and url from the model's roles.
 */
#include "page/photo/user_photos_dialog.h"

#include "widget/photo_thumb_cache.h"
#include "page/tools/filter_tool_dialog.h"
#include "service/photo_draft_service.h"
#include "utils/common_util.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

// Neither owns nor copies the list, so the list must stay at the same address as long as the model
// is in use. No row signals are sent: pages appended during a load reach the view only through
// reset().
class UserPhotosModel : public QAbstractListModel
{
public:
    explicit UserPhotosModel(const QList<PhotoDraft> *photos, QObject *parent) : QAbstractListModel(parent), _photos(photos) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_photos->size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The list can shrink before the view is told, so a row past its end gives an empty value
        // instead of an out of range read.
        if (!index.isValid() || index.row() >= _photos->size())
            return {};
        const PhotoDraft &d = _photos->at(index.row());
        if (role == Qt::DisplayRole)
            return d.originalName;
        // UserRole carries the url by which the delegate looks up the thumbnail, UserRole + 1 the
        // readable file size; paint() relies on these numbers.
        if (role == Qt::UserRole)
            return d.url;
        if (role == Qt::UserRole + 1)
            return CommonUtil::getFileSize(d.size);
        return {};
    }
    // Called after the list has changed, which is why nothing stands between begin and end: the
    // pair makes the view drop what it knew and ask for the row count again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QList<PhotoDraft> *_photos;
};

// A square cell: the photo cropped to fill with rounded corners; while
// hovered a 70 % black veil with the name (two lines at most) and the size.
class UserPhotosDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The dialog overwrites this before the grid is used: 800 - 16 - 15 * 6 = 694, and 694 / 5
    // gives 138 in integer division, with 4 pixels left over.
    int side = 140;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {side, side}; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cells share one painter, so the clip, font and pen set below must be undone by
        // restore() or they would carry over into the next cell.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF cell = QRectF(option.rect).adjusted(0, 0, -1, -1);
        QPainterPath round;
        round.addRoundedRect(cell, 6, 6);
        // The clip rounds the corners of everything drawn after it: the fill, the photo and the
        // veil.
        p->setClipPath(round);
        p->fillRect(cell, QColor(255, 255, 255, 15));
        const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        // The last argument follows the screen's scale: 300 at 1.0, 450 at 1.5. While the
        // thumbnail is null only the faint fill shows, until the cache's ready signal repaints the
        // grid.
        const QPixmap thumb = PhotoThumbCache::shared().thumbnail(index.data(Qt::UserRole).toString(), side,
                                                                  int(300 * ratio));
        if (!thumb.isNull()) {
            // Expanding fills the cell on its shorter side. A 300 x 200 thumbnail in a 137 x 137
            // cell becomes 205.5 x 137, centred, and the clip cuts 34.25 off the left and the
            // right.
            const QSizeF size = QSizeF(thumb.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
            p->drawPixmap(target, thumb, thumb.rect());
        }
        if (option.state & QStyle::State_MouseOver) {
            p->fillRect(cell, Theme::blackAt(0.7));
            p->setPen(Qt::white);
            p->setFont(Theme::font(12));
            const QRectF text = cell.adjusted(10, 0, -10, 0);
            const QFontMetricsF m(p->font());
            const QString name = index.data(Qt::DisplayRole).toString();
            // The box is two lines high and ends at the middle of the cell. Bottom alignment keeps
            // a one-line name next to the size, which starts 4 pixels below the middle.
            const QRectF nameBox(text.left(), cell.center().y() - m.height() * 2, text.width(), m.height() * 2);
            p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWrapAnywhere, name);
            p->setPen(QColor(255, 255, 255, 153));
            p->drawText(QRectF(text.left(), cell.center().y() + 4, text.width(), m.height()), Qt::AlignHCenter,
                        index.data(Qt::UserRole + 1).toString());
        }
        p->restore();
    }
};

} // namespace

UserPhotosDialog::UserPhotosDialog(const Project &project, const UserProject &user, QWidget *parent)
    : QWidget(parent), _project(project), _user(user)
{
    setObjectName(QStringLiteral("userPhotosBody"));
    setFixedSize(kWidth, kContentHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 15);
    column->setSpacing(10);
    // The order in which pages are added is their meaning: 0 loading, 1 empty, 2 grid, 3 failed.
    // state() and _show() use these indexes, so a new page belongs at the end or needs both
    // changed.
    _states = new QStackedWidget(this);
    auto *ring = new QWidget;
    (new QVBoxLayout(ring))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _states->addWidget(ring);
    auto *none = new QLabel(QStringLiteral("该客户尚未选择照片"));
    none->setObjectName(QStringLiteral("userPhotosNone"));
    none->setAlignment(Qt::AlignCenter);
    Theme::styleLabel(none, 14, Theme::secondaryText());
    _states->addWidget(none);
    _grid = new QListView;
    _grid->setObjectName(QStringLiteral("userPhotosGrid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setUniformItemSizes(true);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setMouseTracking(true);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setSpacing(kGap); // between the cells and before the first
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto *delegate = new UserPhotosDelegate(_grid);
    // Five square cells and the gaps across the width, the scroll bar aside
    // (and a pixel to spare, so that the fifth never wraps).
    delegate->side = (kWidth - 16 - kGap * (kColumns + 1)) / kColumns;
    _grid->setItemDelegate(delegate);
    _grid->setModel(new UserPhotosModel(&_photos, _grid));
    // The cache is shared beyond this dialog, so the viewport is the connection's context: the
    // connection ends with it and the lambda never runs on a destroyed grid.
    connect(&PhotoThumbCache::shared(), &PhotoThumbCache::ready, _grid->viewport(), [this] { _grid->viewport()->update(); });
    _states->addWidget(_grid);
    _failed = new ReadFailedView([this] { _reload(); });
    _states->addWidget(_failed);
    column->addWidget(_states, 1);
    _extract = MessageDialog::makeButton(QStringLiteral("快速分片"), true, 40);
    _extract->setObjectName(QStringLiteral("userPhotosExtract"));
    _extract->setFixedWidth(200);
    _extract->hide();
    column->addWidget(_extract, 0, Qt::AlignHCenter);
    connect(_extract, &QPushButton::clicked, this, [this] {
        FilterToolDialog::openForProject(this, _project, _photos);
    });
    // Comes last because the reply leads to _show(), which needs the grid's model, the failed view
    // and the button to exist.
    _load(0);
}

UserPhotosDialog::~UserPhotosDialog() = default;

QString UserPhotosDialog::title(const UserProject &user)
{
    return QStringLiteral("「") + user.user.nickname + QStringLiteral("」选择的照片");
}

QString UserPhotosDialog::state() const
{
    static const char *const names[] = {"loading", "empty", "grid", "failed"};
    return QString::fromLatin1(names[_states->currentIndex()]);
}

// The offset is the number of picks already read. With 2300 picks the requests start at 0, 1000
// and 2000, and the third returns 300, which ends the load. With exactly 2000 a third request
// returns an empty page and ends it.
void UserPhotosDialog::_load(qint64 offset)
{
    // Page by page until a short page: a customer may have picked more than one page holds.
    PhotoDraftService().getListByUser(_project.id, _user.user.id, offset, kPageSize, this,
                                      [this, offset](QList<PhotoDraft> page, const CallStatus &status) {
                                          // The picks are shown whole or not at all: a page that
                                          // fails drops the pages before it.
                                          if (!status.ok()) {
                                              _loadStatus = status;
                                              _photos.clear();
                                              _loading = false;
                                              ReadFailedView::showErrorBar(status);
                                              _show();
                                              return;
                                          }
                                          const bool more = page.size() >= kPageSize;
                                          _photos.append(page);
                                          if (more) {
                                              // _show() is not called between pages, so the ring
                                              // stays and no partial list appears.
                                              _load(offset + page.size());
                                              return;
                                          }
                                          _loading = false;
                                          _show();
                                      });
}

void UserPhotosDialog::_reload()
{
    _loading = true;
    // _load() writes the status only on failure, so an old error left here would keep the failed
    // page up even after a successful read. The list is emptied as well because pages are
    // appended.
    _loadStatus = CallStatus::done();
    _photos.clear();
    _show();
    _load(0);
}

void UserPhotosDialog::_show()
{
    static_cast<UserPhotosModel *>(_grid->model())->reset();
    _failed->setStatus(_loadStatus);
    // The order of the tests matters: a failed load also leaves _photos empty, so failure must be
    // tested before emptiness or it would pass for a customer without picks.
    _states->setCurrentIndex(_loading ? 0 : !_loadStatus.ok() ? 3 : _photos.isEmpty() ? 1 : 2);
    _extract->setVisible(!_loading && _loadStatus.ok() && !_photos.isEmpty());
}

// The body's height is the window's less 120, kept within 300 to 700: a window of 600 gives 480,
// one of 900 gives 700, one of 350 gives 300.
DialogHandle UserPhotosDialog::open(QWidget *context, const Project &project, const UserProject &user)
{
    auto *body = new UserPhotosDialog(project, user);
    // A low window keeps the whole dialog, "快速分片" included, on screen:
    // the grid scrolls in less height (room for the title and the margins).
    if (context && context->window())
        body->setFixedHeight(std::clamp(context->window()->height() - 120, 300, kContentHeight));
    CommonDialogOptions options;
    options.title = title(user);
    options.maxWidth = kWidth;
    options.maxHeight = kWidth;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("userPhotosDialog"));
    return ViewUtil::showMyDialog(context, dialog);
}

} // namespace vantrel
