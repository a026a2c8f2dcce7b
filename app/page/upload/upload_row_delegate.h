#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

namespace vantrel {

// Paints the rows of the upload dialog (a band per row, 5 apart; the photo
// icon before the name; the state in its colour, with a question mark in
// the failure tab; the row actions as links that turn white under the
// pointer) and reports a click on an action.
class UploadRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kRowGap = 5;
    static constexpr int kCellPadding = 10; // half the 20 between columns

    explicit UploadRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The name, project and size cells can be selected and copied: the tab
    // page lays a read-only line over the cell under the pointer.
    static bool isSelectable(int column);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The lines a state is drawn on in a cell of `width` (its text area):
    // one, or in the failure tab up to kStatusLines, the last elided when
    // the reason is longer still (its tooltip holds the whole of it).
    static constexpr int kStatusLines = 2;
    static QStringList statusLines(const QString &text, int width, int maxLines);
    // The text area of a state's cell (the failure tab keeps room for its
    // question mark).
    static QRect statusTextRect(const QRect &cell, bool failureTab);

    // The action under a point of an action cell, or -1.
    int actionAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const;

signals:
    void actionTriggered(int row, const QString &action);

private:
    QList<QRect> _actionRects(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QPersistentModelIndex _hovered;
    int _hoveredAction = -1;
};

} // namespace vantrel
