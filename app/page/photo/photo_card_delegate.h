#pragma once

#include "controller/photo/photo_record.h"

#include <QStyledItemDelegate>

namespace vantrel {

class PhotoGridView;

// Paints the cells of a PhotoGridView: the add cell, and each photo as a
// card (no widget per photo): the image square, the caption beneath, the
// selection and hover frames and, on hover, the "more" button. The kind's
// own marks come from the subclasses.
class PhotoCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PhotoCardDelegate(PhotoGridView *view);
    ~PhotoCardDelegate() override;

    // The delegate of a card kind (owned by the view).
    static PhotoCardDelegate *create(int kind, PhotoGridView *view);

    // The "more" button's rectangle in a cell of this side at the origin.
    static QRect moreButtonRect(int side);
    // The tooltip of a photo: name, size, and the camera data when the upload read it.
    virtual QString tooltipOf(const PhotoRecord &record) const;
    // The caption under the image (the file name by default).
    virtual QString captionOf(const PhotoRecord &record) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    // The kind's marks over the image square (state badges, stars).
    virtual void paintMarks(QPainter *painter, const QRect &image, const PhotoRecord &record) const;
    PhotoGridView *view() const { return _view; }

private:
    void _paintAdd(QPainter *painter, const QRect &cell) const;
    void _paintImage(QPainter *painter, const QRect &image, const PhotoRecord &record) const;

    PhotoGridView *_view;
};

// A draft card (drafts and picks tabs): picked, must-pick and recommended
// marks, the customer's tags and remark; the aperture in the tooltip as f/.
class PhotoDraftItem : public PhotoCardDelegate
{
    Q_OBJECT
public:
    using PhotoCardDelegate::PhotoCardDelegate;
    QString tooltipOf(const PhotoRecord &record) const override;
    QString captionOf(const PhotoRecord &record) const override;
    // The pick badge's rectangle in the cell at this corner.
    static QRect pickBadgeRect(const QPoint &cellTopLeft, int side);

protected:
    void paintMarks(QPainter *painter, const QRect &image, const PhotoRecord &record) const override;
};

// A final (retouched) card: the file name alone, on at most two lines.
class PhotoFinalItem : public PhotoCardDelegate
{
    Q_OBJECT
public:
    using PhotoCardDelegate::PhotoCardDelegate;
    QString captionOf(const PhotoRecord &record) const override;
};

// A trailer card: the file name and its star rating beneath.
class PhotoTrailerItem : public PhotoCardDelegate
{
    Q_OBJECT
public:
    using PhotoCardDelegate::PhotoCardDelegate;

protected:
    void paintMarks(QPainter *painter, const QRect &image, const PhotoRecord &record) const override;
};

} // namespace vantrel
