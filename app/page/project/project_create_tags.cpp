// The project creation dialog's columns: the chosen chips and the picker.

#include "page/project/project_create_dialog.h"

#include "page/project/project_create_parts.h"
#include "controller/project/project_create_controller.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/project_group_tag_item.h"
#include "utils/clock.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vantrel {

// ---- columns -----------------------------------------------------------------

QWidget *ProjectCreateDialog::_tagRow()
{
    // The row is made once. Later changes only replace the strip inside _chosenArea, so the add
    // chip stays in place as the anchor the picker opens from.
    _tagBox = new QWidget;
    auto *row = new QHBoxLayout(_tagBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(createRowLabel(QStringLiteral("栏目")));
    ProjectGroupTagItem::Options add;
    add.selected = true;
    add.borderColor = Theme::accent();
    // The add button is a column chip in other colours. Its tag stands for no real column, and
    // onTap ignores the tag it is handed.
    add.tag.id = -1;
    add.tag.title = QStringLiteral("添加");
    // The handlers hold a guarded pointer, so a tap that arrives after the dialog has ended does
    // nothing.
    QPointer<ProjectCreateDialog> self(this);
    add.onTap = [self](const ProjectGroupTag &) {
        if (self)
            self->addTag();
    };
    _addChip = new ProjectGroupTagItem(add);
    _addChip->setObjectName(QStringLiteral("addTagChip"));
    row->addWidget(_addChip, 0, Qt::AlignVCenter);

    _chosenArea = new QScrollArea;
    _chosenArea->setObjectName(QStringLiteral("chosenTags"));
    _chosenArea->setFrameShape(QFrame::NoFrame);
    _chosenArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars does not turn scrolling off: the horizontal bar still holds the offset that
    // _redrawTags restores and _scrollChosenToStart animates.
    _chosenArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chosenArea->setFixedHeight(36);
    _chosenArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _chosenArea->setFocusPolicy(Qt::NoFocus);
    // The dialog sees the viewport's events before the viewport does.
    _chosenArea->viewport()->installEventFilter(this);
    row->addWidget(_chosenArea, 1);
    row->addStretch(0);
    _tagBox->setMinimumHeight(36);
    _tagBox->setVisible(!_options.projectGroup);
    return _tagBox;
}

bool ProjectCreateDialog::isTagRowShown() const
{
    // Asks isHidden() and not isVisible(), which would also be false while the dialog itself has
    // not been shown yet.
    return !_tagBox->isHidden();
}

bool ProjectCreateDialog::isChosenRowShown() const
{
    return !_chosenArea->isHidden();
}

// Makes the strip of chosen chips anew from _chosen and tags(), then brings an open picker into
// line. Whatever alters _chosen has to come through here, or the strip and the picker would
// disagree about which columns are still free.
void ProjectCreateDialog::_redrawTags()
{
    const bool shown = !_chosen.isEmpty() && !tags().isEmpty();
    _chosenArea->setVisible(shown);
    // Read before the strip is taken out, since the bar's range follows the widget inside. It is
    // set again after the new strip is in, so removing a chip far to the right does not throw the
    // view back to the start.
    const int offset = _chosenArea->horizontalScrollBar()->value();
    // The old strip may hold the button being pressed: it goes later.
    if (QWidget *old = _chosenArea->takeWidget()) {
        // takeWidget() hands the strip over to this code, which must therefore delete it. Hiding
        // it first keeps it from showing until the event loop gets to the deletion.
        old->hide();
        old->deleteLater();
    }
    _chosenStrip = new QWidget;
    auto *strip = new QHBoxLayout(_chosenStrip);
    strip->setContentsMargins(0, 2, 0, 2);
    strip->setSpacing(6);
    QPointer<ProjectCreateDialog> self(this);
    // Chips follow the order of _chosen, not that of tags(). An id with no column in tags() gets
    // no chip but stays in _chosen, so its chip appears once a later list holds the column.
    for (qint64 id : std::as_const(_chosen)) {
        const auto tag = std::find_if(tags().cbegin(), tags().cend(), [id](const ProjectGroupTag &t) { return t.id == id; });
        if (tag == tags().cend())
            continue;
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("chosenTag"));
        holder->setProperty("tagId", id);
        ProjectGroupTagItem::Options chip;
        chip.light = true;
        chip.tag = *tag;
        auto *item = new ProjectGroupTagItem(chip, holder);
        item->move(0, 2);
        item->resize(item->sizeHint());
        auto *remove = new TagRemoveButton(holder);
        remove->setObjectName(QStringLiteral("removeTag"));
        // The button's right edge lands 7 past the chip's, which is also the holder's right edge.
        // For a chip 60 wide the holder is 67 wide and the button starts at 67 - kSide. The chip
        // itself sits 2 lower than the button, so the button overlaps its upper corner.
        remove->move(item->width() + 7 - TagRemoveButton::kSide, 0);
        holder->setFixedSize(item->width() + 7, item->height() + 2);
        holder->setContentsMargins(0, 0, 0, 0);
        // Captures the id and not the tag found above, as the list may have been read again by the
        // time of the click.
        connect(remove, &QAbstractButton::clicked, this, [self, id] {
            if (self)
                self->removeTag(id);
        });
        strip->addWidget(holder);
    }
    strip->addStretch(1);
    // The area does not resize its widget, so the strip keeps the width its chips ask for and may
    // be wider than the area, which is what makes it scroll. Only its height is tied to the
    // area's.
    _chosenStrip->adjustSize();
    _chosenStrip->setFixedHeight(_chosenArea->height());
    _chosenArea->setWidget(_chosenStrip);
    _chosenArea->horizontalScrollBar()->setValue(offset);
    // A chosen column leaves the picker and a removed one returns to it, so the two are always
    // redrawn together.
    _redrawPicker();
}

// Decides what a tap on the add chip leads to: a new read, the dialog for a new column, or the
// picker of free columns.
void ProjectCreateDialog::addTag()
{
    // Columns that could not be read are no columns all chosen: they are read
    // again, and the picker opens once they answer.
    if (_controller->tagsFailed() && tags().isEmpty())
        return _controller->loadTags([this] { addTag(); });
    // False for an empty list as well, so a project with no columns at all goes straight to the
    // dialog for making one.
    const bool anyFree = std::any_of(tags().cbegin(), tags().cend(),
                                     [this](const ProjectGroupTag &t) { return !_chosen.contains(t.id); });
    if (!anyFree) {
        ProjectGroupTagEditDialog::open(this, 0, 0);
        return;
    }
    // One picker at a time: a further tap leaves the open one as it is.
    if (_picker)
        return;
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.distance = 6;
    _picker = Flyout::show(_addChip, _pickerContent(), options);
}

QWidget *ProjectCreateDialog::_pickerContent()
{
    // The panel holds a single child, the inner widget. _redrawPicker swaps that child and relies
    // on the panel having this layout.
    auto *panel = new CreateFlyoutPanel;
    panel->setObjectName(QStringLiteral("tagPicker"));
    panel->setFixedWidth(320);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_pickerInner());
    return panel;
}

QWidget *ProjectCreateDialog::_pickerHeader()
{
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 8, 6);
    auto *title = new QLabel(QStringLiteral("选择栏目"));
    QFont titleFont = Theme::font(15);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    headerRow->addWidget(title, 1);
    QPushButton *close = createCloseButton(QStringLiteral("closePicker"), 11, 26);
    QPointer<ProjectCreateDialog> self(this);
    // _picker is looked up at the time of the click, so the button closes whichever picker is open
    // then.
    connect(close, &QPushButton::clicked, this, [self] {
        if (self && self->_picker)
            self->_picker->requestClose();
    });
    headerRow->addWidget(close);
    return header;
}

QWidget *ProjectCreateDialog::_pickerList()
{
    QPointer<ProjectCreateDialog> self(this);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pickerList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 4, 16, 10);
    listColumn->setSpacing(8);
    QList<ProjectGroupTag> common;
    QList<ProjectGroupTag> rest;
    // The split goes by place in the full list, before chosen columns are left out. With seven
    // columns and the second one chosen, the common group holds the 1st, 3rd, 4th and 5th and the
    // rest holds the 6th and 7th: nothing moves up to fill the gap.
    for (qsizetype i = 0; i < tags().size(); ++i) {
        if (_chosen.contains(tags()[i].id))
            continue;
        (i < kCreateCommonCount ? common : rest) << tags()[i];
    }
    // The parameter hides the tags() method inside this lambda, so the loop runs over the group
    // passed in and not over all columns.
    const auto addChips = [&](const QList<ProjectGroupTag> &tags, const QString &name) {
        auto *box = new QWidget;
        box->setObjectName(name);
        auto *flow = new FlowLayout(8, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ProjectGroupTag &tag : tags) {
            ProjectGroupTagItem::Options chip;
            chip.tag = tag;
            // The tap leads through chooseTag and _redrawTags to _redrawPicker, which replaces
            // this very chip while its handler is running. That is why the old content has to end
            // later and not at once.
            chip.onTap = [self](const ProjectGroupTag &t) {
                if (self)
                    self->chooseTag(t);
            };
            flow->addWidget(new ProjectGroupTagItem(chip));
        }
        listColumn->addWidget(box);
    };
    if (!common.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("常用"));
        Theme::styleLabel(caption, 12, Theme::faintText());
        listColumn->addWidget(caption);
        addChips(common, QStringLiteral("commonTags"));
    }
    // The line only separates: with one group empty there is nothing to part.
    if (!common.isEmpty() && !rest.isEmpty()) {
        auto *divider = new QFrame;
        divider->setObjectName(QStringLiteral("pickerDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
        listColumn->addWidget(divider);
    }
    if (!rest.isEmpty())
        addChips(rest, QStringLiteral("otherTags"));
    listColumn->addStretch(1);
    scroll->setWidget(list);
    const int listWidth = 320;
    // Chips wrap, so the height depends on the width and a plain size hint could be wrong. The
    // list is as tall as its content up to kCreatePickerHeight: 120 wanted gives 120, while 420
    // gives 300 and scrolls.
    const int wanted = listColumn->hasHeightForWidth() ? listColumn->totalHeightForWidth(listWidth)
                                                       : list->sizeHint().height();
    scroll->setFixedHeight(qMin(wanted, kCreatePickerHeight));
    return scroll;
}

QWidget *ProjectCreateDialog::_pickerInner()
{
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("tagPickerInner"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(_pickerHeader());
    column->addWidget(_pickerList());
    QPointer<ProjectCreateDialog> self(this);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    column->addWidget(divider);
    auto *footText = new QLabel(QStringLiteral("+  新增栏目"));
    footText->setStyleSheet(QStringLiteral("color: %1;").arg(createAccent()));
    footText->setFont(Theme::font(14));
    auto *foot = new CreateListRow(footText, 42);
    foot->setObjectName(QStringLiteral("newTag"));
    connect(foot, &QAbstractButton::clicked, this, [self] {
        if (self)
            ProjectGroupTagEditDialog::open(self, 0, 0);
    });
    column->addWidget(foot);
    return inner;
}

// Brings an open picker up to date with the free columns, and does nothing when none is open.
void ProjectCreateDialog::_redrawPicker()
{
    if (!_picker)
        return;
    const bool anyFree = std::any_of(tags().cbegin(), tags().cend(),
                                     [this](const ProjectGroupTag &t) { return !_chosen.contains(t.id); });
    // The last free column has been chosen, so there is nothing left to offer and the picker
    // closes.
    if (!anyFree) {
        _picker->requestClose();
        return;
    }
    QWidget *panel = _picker->content();
    QLayout *layout = panel ? panel->layout() : nullptr;
    if (!layout)
        return;
    // The panel keeps its place; its inside is made anew (the chip being
    // tapped goes later).
    clearLayout(layout, WidgetLifetime::endsLater);
    QWidget *fresh = _pickerInner();
    layout->addWidget(fresh);
    // A layout passes over hidden widgets, and a child put into a visible parent is not shown at
    // once. Without this, adjustSize() would measure the panel as if it were empty.
    fresh->show();
    panel->adjustSize();
}

// Puts the newest choice first: with 4 and 9 chosen, choosing 2 gives 2, 4, 9. A column chosen
// already keeps its place. The strip is redrawn before the scroll starts, because the redraw sets
// the old offset again and the animation has to begin from there.
void ProjectCreateDialog::chooseTag(const ProjectGroupTag &tag)
{
    if (!_chosen.contains(tag.id))
        _chosen.prepend(tag.id);
    _redrawTags();
    _scrollChosenToStart();
}

// Leaves the view where it is, unlike chooseTag, so several chips in a row can be removed without
// scrolling back to them.
void ProjectCreateDialog::removeTag(qint64 id)
{
    _chosen.removeAll(id);
    _redrawTags();
}

void ProjectCreateDialog::_scrollChosenToStart()
{
    QScrollBar *bar = _chosenArea->horizontalScrollBar();
    // The bar belongs to the area and outlives each strip, so a redraw halfway does not leave the
    // animation without its target. The animation deletes itself when it stops.
    auto *back = new QPropertyAnimation(bar, "value", this);
    back->setDuration(kCreateScrollBackMs);
    back->setEasingCurve(QEasingCurve::OutCubic);
    back->setStartValue(bar->value());
    back->setEndValue(0);
    back->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vantrel
