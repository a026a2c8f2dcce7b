/*
 * Paints the cells of the upload table, reports clicks on the action words and provides read-only
 * editors for copying text. Painting, hit testing and editor placement share the same rectangle
 * helpers and the same font size, so what is clicked or selected lies where it was drawn. Pointer
 * events in the action column go through actionAt() to the hover state or to actionTriggered.
 * Painting and actions need the index to come straight from an UploadTableModel; with another
 * model nothing is painted and no action is hit.
 */
#include "page/upload/upload_row_delegate.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "page/upload/upload_table_model.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace vantrel {

namespace {

constexpr int kRowIconSize = 16;
constexpr int kActionSpacing = 12;

// The cell without the gap at its bottom. sizeHint() adds that same gap to the row height, and as
// it is never filled here, the rows look like separate strips.
QRect band(const QRect &cell)
{
    return cell.adjusted(0, 0, 0, -UploadRowDelegate::kRowGap);
}

// The padding applies left and right only, so the result keeps the full height of the band.
QRect inner(const QRect &cell)
{
    return band(cell).adjusted(UploadRowDelegate::kCellPadding, 0, -UploadRowDelegate::kCellPadding, 0);
}

// Where a cell's text is drawn: after the photo icon in the name column.
QRect textArea(const QRect &cell, int column)
{
    const QRect area = inner(cell);
    return column == UploadTableModel::NameColumn ? area.adjusted(kRowIconSize + 8, 0, 0, 0) : area;
}

QColor textColor(int column)
{
    return column == UploadTableModel::NameColumn ? Theme::text() : Theme::secondaryText();
}

} // namespace

UploadRowDelegate::UploadRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Splits a text into at most maxLines lines. All but the last come from a text layout, and
// whatever is left goes into the last, shortened with an ellipsis if it is still too wide. If 30
// characters are split over 2 lines and the first takes 18, the second gets the other 12. A text
// that fits, or a limit of 1, gives a single line.
QStringList UploadRowDelegate::statusLines(const QString &text, int width, int maxLines)
{
    const QFont font = Theme::font(13);
    const QFontMetrics metrics(font);
    if (maxLines <= 1 || metrics.horizontalAdvance(text) <= width)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaking anywhere is allowed as a fallback, so a long run without spaces, such as a path,
    // still wraps at the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < maxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // The lines follow each other from the start of the text without gaps, so the sum of their
    // lengths is the offset of the rest.
    qsizetype used = 0;
    for (const QString &line : std::as_const(lines))
        used += line.size();
    if (used < text.size())
        lines << metrics.elidedText(text.mid(used), Qt::ElideRight, width);
    return lines;
}

// On the failure tab 20 px are held back on the right for the question icon and its spacing.
// paint() puts the icon 4 px after the widest line, so even a full line leaves it room inside the
// cell.
QRect UploadRowDelegate::statusTextRect(const QRect &cell, bool failureTab)
{
    const QRect area = inner(cell);
    return failureTab ? area.adjusted(0, 0, -(kRowIconSize + 4), 0) : area;
}

QSize UploadRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    return {80, kRowHeight + kRowGap};
}

// Lays the row's actions out from left to right, one rectangle per entry of actionsAt() and in the
// same order; paint() and editorEvent() use the position in one list to index the other. Two words
// 26 wide start at 0 and 38 from the left of the area. The font must be the one paint() sets, or
// the rectangles would drift from the words.
QList<QRect> UploadRowDelegate::_actionRects(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const UploadTableModel *>(index.model());
    QList<QRect> rects;
    if (!model)
        return rects;
    const QFontMetrics metrics(Theme::font(13));
    const QRect area = inner(option.rect);
    int x = area.left();
    for (const QString &action : model->actionsAt(index.row())) {
        const int width = metrics.horizontalAdvance(action);
        rects.append(QRect(x, area.top(), width, area.height()));
        x += width + kActionSpacing;
    }
    return rects;
}

// Gives the position of the action under pos, or -1. The 12 px between two words belong to
// neither, while the full height of the band counts as a hit.
int UploadRowDelegate::actionAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const
{
    const QList<QRect> rects = _actionRects(option, index);
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(pos))
            return i;
    return -1;
}

void UploadRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const UploadTableModel *>(index.model());
    if (!model)
        return;
    // The painter is shared with the other cells of the view, so font, pen and render hints are
    // put back by the restore() at the end. The check above returns before this point to keep the
    // two paired.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(band(option.rect), Theme::surfaceRaised());
    painter->setFont(Theme::font(13));
    const QRect area = inner(option.rect);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(painter->font());

    switch (index.column()) {
    case UploadTableModel::NameColumn: {
        const QRect icon(area.left(), area.center().y() - kRowIconSize / 2, kRowIconSize, kRowIconSize);
        // The pixmap is requested at the device's pixel ratio so that it stays sharp on scaled
        // screens.
        painter->drawPixmap(icon, IconFont::pixmap(IconNames::zhaopian, kRowIconSize, QStringLiteral("#8E8E93"),
                                                   painter->device()->devicePixelRatioF()));
        const QRect textRect = textArea(option.rect, index.column());
        painter->setPen(textColor(index.column()));
        // Cut in the middle, which keeps both the start of a file name and its extension readable.
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(text, Qt::ElideMiddle, textRect.width()));
        break;
    }
    case UploadTableModel::StatusColumn: {
        const QColor color = index.data(UploadTableModel::StatusColorRole).value<QColor>();
        const bool failed = model->tab() == UploadTableModel::Error;
        const QRect textRect = statusTextRect(option.rect, failed);
        // A failure's reason wraps onto a second line before it is cut.
        const QStringList lines = statusLines(text, textRect.width(), failed ? kStatusLines : 1);
        painter->setPen(color);
        const int lineHeight = metrics.height();
        int y = textRect.center().y() - int(lines.size()) * lineHeight / 2;
        int widest = 0;
        for (const QString &line : lines) {
            painter->drawText(QRect(textRect.left(), y, textRect.width(), lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                              line);
            widest = std::max(widest, metrics.horizontalAdvance(line));
            y += lineHeight;
        }
        if (failed) {
            const int x = area.left() + widest + 4;
            const QRect icon(x, area.center().y() - kRowIconSize / 2, kRowIconSize, kRowIconSize);
            painter->drawPixmap(icon, IconFont::pixmap(IconNames::icon_question, kRowIconSize, QStringLiteral("#FF3600"),
                                                       painter->device()->devicePixelRatioF()));
        }
        break;
    }
    case UploadTableModel::ActionColumn: {
        const QStringList actions = model->actionsAt(index.row());
        const QList<QRect> rects = _actionRects(option, index);
        for (int i = 0; i < actions.size(); ++i) {
            const bool hovered = _hovered == index && _hoveredAction == i;
            painter->setPen(hovered ? Theme::text() : Theme::accent());
            painter->drawText(rects.at(i), Qt::AlignVCenter | Qt::AlignLeft, actions.at(i));
        }
        break;
    }
    default:
        painter->setPen(textColor(index.column()));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
    }
    painter->restore();
}

// Handles hovering and clicking in the action column and leaves the other columns to the base
// class. While no button is held, Qt sends moves only if the view's viewport has mouse tracking
// on.
bool UploadRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    Q_UNUSED(model);
    if (index.column() != UploadTableModel::ActionColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget));
    if (event->type() == QEvent::MouseMove) {
        const int action = actionAt(option, index, static_cast<QMouseEvent *>(event)->position().toPoint());
        // Repaints only when the hovered action changes, not on each move. The whole viewport is
        // updated because the word left behind may be in another row.
        if (_hovered != index || _hoveredAction != action) {
            _hovered = index;
            _hoveredAction = action;
            if (view)
                view->viewport()->update();
        }
        // Not consumed, so the view goes on with its own handling of the move.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int action = actionAt(option, index, mouse->position().toPoint());
        // A hit also proves that the model is an UploadTableModel, since actionAt() gives -1 for
        // any other; the cast below can therefore be used without a check.
        if (mouse->button() == Qt::LeftButton && action >= 0) {
            const auto *upload = qobject_cast<const UploadTableModel *>(index.model());
            emit actionTriggered(index.row(), upload->actionsAt(index.row()).at(action));
            return true;
        }
    }
    return false;
}

bool UploadRowDelegate::isSelectable(int column)
{
    return column == UploadTableModel::NameColumn || column == UploadTableModel::ProjectColumn
        || column == UploadTableModel::SizeColumn;
}

QWidget *UploadRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    Q_UNUSED(option);
    // Without an editor the cell cannot be opened for selection; this holds for the status and
    // action columns.
    if (!isSelectable(index.column()))
        return nullptr;
    // Read-only: the text can be selected (by mouse or Ctrl+A) and copied,
    // never changed. It covers the painted text on the row's own colour.
    auto *line = new QLineEdit(parent);
    line->setReadOnly(true);
    line->setFrame(false);
    // Font and margins follow the painted text, so that it does not jump when the editor opens
    // over it.
    line->setFont(Theme::font(13));
    line->setTextMargins(0, 0, 0, 0);
    line->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The background has to cover the text painted beneath, which may be shortened while the
    // editor holds it in full.
    line->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; padding: 0;"
                                       " selection-background-color: %3; selection-color: white; }")
                            .arg(Theme::surfaceRaised().name(QColor::HexArgb),
                                 textColor(index.column()).name(QColor::HexArgb),
                                 Theme::accent().darker(160).name(QColor::HexArgb)));
    return line;
}

void UploadRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A refresh of the row leaves a selection alone unless the text changed.
    if (line && line->text() != text) {
        // setText() drops the selection and moves the cursor to the end; position 0 brings the
        // start of a long text back into view.
        line->setText(text);
        line->setCursorPosition(0);
    }
}

// Overridden because the base class would write the editor's text to the model on commit.
void UploadRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Nothing is ever written back.
}

// Takes the area from textArea(), as the name column's painting does, so the editor ends above the
// row gap.
void UploadRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The line edit keeps 2 px of its own before the text: start it that much
    // earlier so the text stays where it is painted.
    editor->setGeometry(textArea(option.rect, index.column()).adjusted(-2, 0, 0, 0));
}

} // namespace vantrel
